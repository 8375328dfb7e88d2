#include "platform/core/scheduler.h"

#include <algorithm>
#include <cmath>

#include "platform/core/component.h"
#include "platform/core/world.h"

namespace bs {

namespace {
struct After {
  bool operator()(const auto& a, const auto& b) const {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
  }
};
}  // namespace

bool Scheduler::Schedule(Component& c, uint32_t op, double due) {
  if (std::isnan(due)) return false;
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[slot];
  s.comp = &c;
  s.op = op;
  s.seq = nextSeq_++;
  s.due = due;
  s.alive = true;
  s.pos = static_cast<uint32_t>(c.pendingCalls_.size());
  c.pendingCalls_.push_back(slot);
  if (op < 64) c.pendingOps_ |= uint64_t{1} << op;
  Push({due, s.seq, slot});
  ++live_;
  ++scheduledTotal;
  return true;
}

// The lane whose last call is latest among those not after this one keeps the others free for
// calls of other delays; an entry's order is always the largest yet, so it may follow any call
// due no later.
void Scheduler::Push(const Entry& e) {
  Lane* best = nullptr;
  Lane* empty = nullptr;
  for (Lane& lane : lanes_) {
    if (lane.Empty()) {
      if (!empty) empty = &lane;
      continue;
    }
    const double last = lane.entries.back().due;
    if (last <= e.due && (!best || last > best->entries.back().due)) best = &lane;
  }
  if (!best) best = empty;
  if (!best && lanes_.size() < kMaxLanes) best = &lanes_.emplace_back();
  if (!best) return PushHeap(e);
  if (best->Empty()) best->entries.clear(), best->head = 0;
  best->entries.push_back(e);
}

void Scheduler::PopLane(Lane& lane) {
  ++lane.head;
  if (lane.Empty()) {
    lane.entries.clear();
    lane.head = 0;
  } else if (lane.head >= 256 && lane.head * 2 >= lane.entries.size()) {
    lane.entries.erase(lane.entries.begin(), lane.entries.begin() + static_cast<long>(lane.head));
    lane.head = 0;
  }
}

void Scheduler::PushHeap(const Entry& e) {
  heap_.push_back(e);
  std::push_heap(heap_.begin(), heap_.end(), After{});
}

void Scheduler::PopHeap() {
  std::pop_heap(heap_.begin(), heap_.end(), After{});
  heap_.pop_back();
}

void Scheduler::Release(uint32_t slot) {
  Slot& s = slots_[slot];
  s.alive = false;
  s.comp = nullptr;
  free_.push_back(slot);
  --live_;
}

void Scheduler::Cancel(Component& c, uint32_t op) {
  const uint64_t bit = op < 64 ? uint64_t{1} << op : 0;
  if (bit && !(c.pendingOps_ & bit)) return;
  auto& pending = c.pendingCalls_;
  size_t keep = 0;
  for (size_t i = 0; i < pending.size(); ++i) {
    uint32_t slot = pending[i];
    if (slots_[slot].op == op) {
      // Its entry stays where it is and is skipped when it comes up (its seq no longer matches).
      Release(slot);
      ++cancelledTotal;
    } else {
      slots_[slot].pos = static_cast<uint32_t>(keep);
      pending[keep++] = slot;
    }
  }
  pending.resize(keep);
  c.pendingOps_ &= ~bit;
}

void Scheduler::CancelAll(Component& c) {
  for (uint32_t slot : c.pendingCalls_) Release(slot);
  c.pendingCalls_.clear();
  c.pendingOps_ = 0;
}

int Scheduler::Pending(const Component& c, uint32_t op) const {
  int n = 0;
  for (uint32_t slot : c.pendingCalls_)
    if (slots_[slot].op == op) ++n;
  return n;
}

void Scheduler::RunDue(double now) {
  const uint64_t limit = nextSeq_;
  // Due times are sums of float steps; a hair of tolerance keeps "1 s later" on its frame.
  const double cutoff = now + 1e-7;
  std::vector<Entry> later;  // heap entries scheduled during this pass
  for (;;) {
    // The earliest call that may run now: each lane's front is its earliest, and a lane whose
    // front was scheduled during this pass holds nothing older behind it.
    Lane* from = nullptr;
    const Entry* best = nullptr;
    for (Lane& lane : lanes_) {
      while (!lane.Empty() && Stale(lane.entries[lane.head])) PopLane(lane);
      if (lane.Empty()) continue;
      const Entry& e = lane.entries[lane.head];
      if (e.seq >= limit || e.due > cutoff) continue;
      if (!best || Before(e, *best)) best = &e, from = &lane;
    }
    while (!heap_.empty()) {
      const Entry& top = heap_.front();
      if (Stale(top)) {
        PopHeap();
      } else if (top.due <= cutoff && top.seq >= limit) {
        later.push_back(top);
        PopHeap();
      } else {
        break;
      }
    }
    Entry e;
    if (!heap_.empty() && heap_.front().due <= cutoff && (!best || Before(heap_.front(), *best))) {
      e = heap_.front();
      PopHeap();
    } else if (best) {
      e = *best;
      PopLane(*from);
    } else {
      break;
    }
    Slot& s = slots_[e.slot];
    Component* c = s.comp;
    uint32_t op = s.op;
    // Out of its component's list the way the list always did it: the last one fills the hole.
    auto& pending = c->pendingCalls_;
    const uint32_t pos = s.pos;
    pending[pos] = pending.back();
    slots_[pending[pos]].pos = pos;
    pending.pop_back();
    Release(e.slot);
    ++runTotal;
    c->world().RunOperation(*c, op);
  }
  for (const Entry& e : later) PushHeap(e);
}

void Scheduler::Clear() {
  for (auto& s : slots_)
    if (s.alive && s.comp) s.comp->pendingCalls_.clear(), s.comp->pendingOps_ = 0;
  slots_.clear();
  free_.clear();
  lanes_.clear();
  heap_.clear();
  live_ = 0;
}

}  // namespace bs

#include "platform/core/scheduler.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/world.h"

namespace bs {

void Scheduler::Schedule(Component& c, uint32_t op, double due) {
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
  heap_.push({due, s.seq, slot});
  ++live_;
  ++scheduledTotal;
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
      // The heap entry stays and is skipped when it surfaces (its seq no longer matches).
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
  std::vector<Entry> later;
  while (!heap_.empty()) {
    Entry e = heap_.top();
    Slot& s = slots_[e.slot];
    if (!s.alive || s.seq != e.seq) {
      heap_.pop();
      continue;
    }
    if (e.due > cutoff) break;
    heap_.pop();
    if (e.seq >= limit) {
      later.push_back(e);
      continue;
    }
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
  for (const Entry& e : later) heap_.push(e);
}

void Scheduler::Clear() {
  for (auto& s : slots_)
    if (s.alive && s.comp) s.comp->pendingCalls_.clear(), s.comp->pendingOps_ = 0;
  slots_.clear();
  free_.clear();
  heap_ = {};
  live_ = 0;
}

}  // namespace bs

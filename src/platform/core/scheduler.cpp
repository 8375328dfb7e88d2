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
  c.pendingCalls_.push_back(slot);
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
  auto& pending = c.pendingCalls_;
  size_t keep = 0;
  for (size_t i = 0; i < pending.size(); ++i) {
    uint32_t slot = pending[i];
    if (slots_[slot].op == op) {
      // The heap entry stays and is skipped when it surfaces (its seq no longer matches).
      Release(slot);
      ++cancelledTotal;
    } else {
      pending[keep++] = slot;
    }
  }
  pending.resize(keep);
}

void Scheduler::CancelAll(Component& c) {
  for (uint32_t slot : c.pendingCalls_) Release(slot);
  c.pendingCalls_.clear();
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
    auto& pending = c->pendingCalls_;
    auto it = std::find(pending.begin(), pending.end(), e.slot);
    if (it != pending.end()) {
      *it = pending.back();
      pending.pop_back();
    }
    Release(e.slot);
    ++runTotal;
    c->world().RunOperation(*c, op);
  }
  for (const Entry& e : later) heap_.push(e);
}

void Scheduler::Clear() {
  for (auto& s : slots_)
    if (s.alive && s.comp) s.comp->pendingCalls_.clear();
  slots_.clear();
  free_.clear();
  heap_ = {};
  live_ = 0;
}

}  // namespace bs

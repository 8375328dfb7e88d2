#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bs {

class Component;

// Pending delayed calls. Each scheduling is its own entry; cancelling walks only the
// component's own entries, so enemies cancelling every step never touch each other's calls.
//
// Calls run by due time, then by scheduling order. Most calls are scheduled with one of a few
// delays, so their due times mostly grow in scheduling order: they are kept in a few lanes,
// each sorted by (due, order) because a call only joins a lane it comes last in, and a pass
// merges the lanes' fronts. Calls that fit no lane wait in a heap beside them.
class Scheduler {
 public:
  // False, scheduling nothing, for a due time that is not a number: it has no place in the
  // order. A due time in the past runs at the next pass; an infinite one never does.
  bool Schedule(Component& c, uint32_t op, double due);
  void Cancel(Component& c, uint32_t op);
  void CancelAll(Component& c);
  int Pending(const Component& c, uint32_t op) const;
  size_t Size() const { return live_; }
  // Runs calls due at or before `now`, by due time then scheduling order. Calls scheduled
  // while running wait for the next pass.
  void RunDue(double now);
  void Clear();

  uint64_t scheduledTotal = 0, runTotal = 0, cancelledTotal = 0;

 private:
  struct Slot {
    Component* comp = nullptr;
    uint32_t op = 0;
    uint32_t pos = 0;  // index in its component's pendingCalls_
    uint64_t seq = 0;
    double due = 0;
    bool alive = false;
  };
  struct Entry {
    double due;
    uint64_t seq;
    uint32_t slot;
  };
  static bool Before(const Entry& a, const Entry& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  }
  struct Lane {
    std::vector<Entry> entries;
    size_t head = 0;
    bool Empty() const { return head == entries.size(); }
  };
  static constexpr size_t kMaxLanes = 8;
  bool Stale(const Entry& e) const {
    const Slot& s = slots_[e.slot];
    return !s.alive || s.seq != e.seq;
  }
  void Push(const Entry& e);
  void PopLane(Lane& lane);
  void PushHeap(const Entry& e);
  void PopHeap();
  void Release(uint32_t slot);
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  std::vector<Lane> lanes_;
  std::vector<Entry> heap_;  // min-heap by Before
  uint64_t nextSeq_ = 1;
  size_t live_ = 0;
};

}  // namespace bs

#pragma once
#include <cstdint>
#include <queue>
#include <string>
#include <vector>

namespace bs {

class Component;

// Pending delayed calls. Each scheduling is its own entry; cancelling walks only the
// component's own entries, so enemies cancelling every step never touch each other's calls.
class Scheduler {
 public:
  void Schedule(Component& c, uint32_t op, double due);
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
    bool operator>(const Entry& o) const { return due != o.due ? due > o.due : seq > o.seq; }
  };
  void Release(uint32_t slot);
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap_;
  uint64_t nextSeq_ = 1;
  size_t live_ = 0;
};

}  // namespace bs

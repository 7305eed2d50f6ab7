// Per-flow-step state of which a thread may work on a private copy of one slot.
#pragma once

#include <cstddef>

#include "netlist/tables/flow_step.h"

// One entry per flow step, as per_flow_step, for state that trials run side by side work on (the
// orders of a legaliser): while a private_slot lives on a thread, that thread's [slot] is the
// copy it was given; the other threads, and the other slots, see the shared entries.
template <class T>
class per_flow_step_private {
 public:
  T& operator[](size_t slot) { return slot == ownslot && owner == this ? *own : steps_[slot]; }
  const T& operator[](size_t slot) const { return slot == ownslot && owner == this ? *own : steps_[slot]; }
  // The shared entries.
  auto begin() { return steps_.begin(); }
  auto end() { return steps_.end(); }

  class private_slot {
   public:
    private_slot(per_flow_step_private& table, size_t slot, T& copy)
        : previous_(own), previousslot_(ownslot), previousowner_(owner) {
      own = &copy;
      ownslot = slot;
      owner = &table;
    }
    ~private_slot() {
      own = previous_;
      ownslot = previousslot_;
      owner = previousowner_;
    }
    private_slot(const private_slot&) = delete;
    private_slot& operator=(const private_slot&) = delete;

   private:
    T* previous_;
    size_t previousslot_;
    const per_flow_step_private* previousowner_;
  };

 private:
  per_flow_step<T> steps_{};
  static inline thread_local T* own = nullptr;
  static inline thread_local size_t ownslot = FLOWSTEPNUM;
  static inline thread_local const per_flow_step_private* owner = nullptr;
};

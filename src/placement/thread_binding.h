// State records reached through a per-thread pointer (the serial record unless a worker bound its
// own): a binding points the calling thread's pointer at a record for the binding's life.
#pragma once

template <class T>
class thread_binding {
 public:
  thread_binding(T*& slot, T& own) : slot_(slot), saved_(slot) { slot = &own; }
  ~thread_binding() { slot_ = saved_; }
  thread_binding(const thread_binding&) = delete;
  thread_binding& operator=(const thread_binding&) = delete;

 private:
  T*& slot_;
  T* saved_;
};

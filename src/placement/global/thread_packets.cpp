#include "placement/global/thread_packets.h"

#include <algorithm>
#include <utility>

#include "shell/messages.h"
#include "shell/shell_state.h"

GMutex* numthreadsmutex = nullptr;
GMutex* runconditionmutex = nullptr;
GCond* threadstartcond = nullptr;
GCond* threadruncond = nullptr;
GCond* threadexitcond = nullptr;
int numthreads = 0;
int runcond = 0;
uint64_t dispatchindex = 0;

namespace {

// Entries of the running packet that have finished (under numthreadsmutex): the dispatcher starts
// entry k only while fewer than maxthreads of entries 0..k-1 are unfinished, so no more than
// maxthreads entries ever run, however the wake-ups fall.
uint64_t finishedthreads = 0;
// Entries whose function has returned and that the dispatcher has not joined yet (under
// numthreadsmutex). Joining them as they finish hands their stacks back to the C library's cache
// for the next entry; joined only at the packet's end, every entry mapped and faulted in a fresh
// stack and the packet's end unmapped them all.
std::vector<uint64_t> unjoinedthreads;

struct threadpacket_entry_record {
  uint64_t dispatch = 0;
  uint64_t index = 0;
  threadpacket_function function = nullptr;
  void* argument = nullptr;
};

GMutex* new_mutex() {
  GMutex* m = new GMutex;
  g_mutex_init(m);
  return m;
}

GCond* new_cond() {
  GCond* c = new GCond;
  g_cond_init(c);
  return c;
}

void free_mutex(GMutex*& m) {
  if (!m) return;
  g_mutex_clear(m);
  delete m;
  m = nullptr;
}

void free_cond(GCond*& c) {
  if (!c) return;
  g_cond_clear(c);
  delete c;
  c = nullptr;
}

gpointer run_thread_wrapper(gpointer data) {
  const threadpacket_entry_record& e = *static_cast<const threadpacket_entry_record*>(data);
  print_plain("DEBUG: Thread Index %lu is starting (running thread index %lu)...\n", (unsigned long)e.dispatch,
              (unsigned long)e.index);
  g_mutex_lock(numthreadsmutex);
  ++numthreads;
  g_cond_signal(threadstartcond);
  g_mutex_unlock(numthreadsmutex);
  print_plain("DEBUG: Thread Index %lu (running thread index %lu) Waiting...\n", (unsigned long)e.dispatch,
              (unsigned long)e.index);
  g_mutex_lock(runconditionmutex);
  while (runcond == 0) g_cond_wait(threadruncond, runconditionmutex);
  g_mutex_unlock(runconditionmutex);
  if (e.function) e.function(e.argument);
  g_mutex_lock(numthreadsmutex);
  --numthreads;
  ++finishedthreads;
  unjoinedthreads.push_back(e.index);
  g_cond_signal(threadexitcond);
  g_mutex_unlock(numthreadsmutex);
  print_plain("DEBUG: Thread Index %lu (running thread index %lu) is Complete...\n", (unsigned long)e.dispatch,
              (unsigned long)e.index);
  return nullptr;
}

void set_gate(int open) {
  g_mutex_lock(runconditionmutex);
  runcond = open;
  if (open) g_cond_broadcast(threadruncond);
  g_mutex_unlock(runconditionmutex);
}

}  // namespace

void create_threadpacket_sync() {
  numthreadsmutex = new_mutex();
  runconditionmutex = new_mutex();
  threadstartcond = new_cond();
  threadruncond = new_cond();
  threadexitcond = new_cond();
  print_plain("DEBUG: Maximum Number of Threads: %d\n", maxthreads);
}

void free_threadpacket_sync() {
  free_cond(threadstartcond);
  free_cond(threadruncond);
  free_cond(threadexitcond);
  free_mutex(numthreadsmutex);
  free_mutex(runconditionmutex);
}

uint64_t pack_functionpointers(std::vector<threadpacket_function>& functions, threadpacket_function f, uint64_t i) {
  if (functions.size() < i + 1) functions.resize(i + 1);
  functions[i] = f;
  return i + 1;
}

uint64_t pack_functionpointers_arguments(std::vector<void*>& arguments, void* argument, uint64_t i) {
  if (arguments.size() < i + 1) arguments.resize(i + 1);
  arguments[i] = argument;
  return i + 1;
}

void insert_function_and_arguments_to_threadpacket(threadpacket_record& packet, threadpacket_function f,
                                                   void* argument) {
  size_t count = 0;
  while (count < packet.functions.size() && packet.functions[count]) ++count;
  packet.functions.resize(count + 2);
  packet.arguments.resize(count + 2);
  packet.functions[count] = f;
  packet.arguments[count] = argument;
  packet.functions[count + 1] = nullptr;
  packet.arguments[count + 1] = nullptr;
}

void dispatcher_run_threadpacket(const threadpacket_record& packet, uint64_t n) {
  print_plain("DEBUG: Dispatcher Run Thread Packet Called, with Index %lu, Thread Packet Size is %lu\n",
              (unsigned long)dispatchindex, (unsigned long)n);
  const uint64_t limit = uint64_t(std::max(1, maxthreads));
  std::vector<threadpacket_entry_record> entries(n);
  std::vector<GThread*> handles(n, nullptr);
  for (uint64_t k = 0; k < n; ++k) {
    threadpacket_entry_record& e = entries[k];
    e = threadpacket_entry_record{dispatchindex, k, nullptr, nullptr};
    if (k < packet.functions.size()) e.function = packet.functions[k];
    if (k < packet.arguments.size()) e.argument = packet.arguments[k];
  }
  auto start = [&](uint64_t k) {
    print_plain("DEBUG: Dispatcher Starting Thread %lu of Thread Packet.\n", (unsigned long)k);
    handles[k] = g_thread_new("threadpacket", run_thread_wrapper, &entries[k]);
    print_plain("DEBUG: Dispatcher Issuing Thread %lu Complete.\n", (unsigned long)k);
  };
  g_mutex_lock(numthreadsmutex);
  finishedthreads = 0;
  unjoinedthreads.clear();
  g_mutex_unlock(numthreadsmutex);
  std::vector<uint64_t> joining;
  // Called with numthreadsmutex held; an exiting entry needs no lock after its last signal.
  auto join_finished = [&]() {
    joining.swap(unjoinedthreads);
    g_mutex_unlock(numthreadsmutex);
    for (uint64_t k : joining) {
      g_thread_join(handles[k]);
      handles[k] = nullptr;
    }
    joining.clear();
    g_mutex_lock(numthreadsmutex);
  };
  // The first batch checks in behind the closed gate and starts together.
  const uint64_t batch = std::min(n, limit);
  for (uint64_t k = 0; k < batch; ++k) start(k);
  if (n <= limit)
    print_plain("DEBUG: Dispatcher Issuing of Thread Packet Complete.\n");
  else
    print_plain("DEBUG: Dispatcher Issuing of maxthreads of Thread Packet Complete.\n");
  g_mutex_lock(numthreadsmutex);
  while (uint64_t(numthreads) != batch) {
    g_cond_wait(threadstartcond, numthreadsmutex);
    print_plain("DEBUG: numthreads = %d\n", numthreads);
  }
  g_mutex_unlock(numthreadsmutex);
  set_gate(1);
  // Late entries in index order, each as soon as fewer than maxthreads are unfinished; the gate
  // stays open for them.
  uint64_t next = batch, t = 0;
  g_mutex_lock(numthreadsmutex);
  while (finishedthreads < n) {
    if (!unjoinedthreads.empty()) {
      join_finished();
      continue;  // entries may have finished while the lock was released
    }
    if (next < n && next - finishedthreads < limit) {
      start(next++);
      continue;
    }
    g_cond_wait(threadexitcond, numthreadsmutex);
    print_plain("DEBUG: numthreads = %d, t = %lu\n", numthreads, (unsigned long)t++);
  }
  g_mutex_unlock(numthreadsmutex);
  print_plain("DEBUG: Received Termination Signal\n");
  for (uint64_t k = 0; k < n; ++k)
    if (handles[k]) g_thread_join(handles[k]);
  print_plain("DEBUG: Dispatcher Thread Packet Complete.\n");
  ++dispatchindex;
  set_gate(0);
}

void dispatcher_sample_test_function(void* arguments) {
  const uint64_t* words = static_cast<const uint64_t*>(arguments);
  const int64_t value = unpack_function_argument<int64_t>(words, 0);
  const char c = unpack_function_argument<char>(words, 1);
  print_plain("HELLO, my arguments are: %ld, %c\n", (long)value, c);
  print_plain("my result = %ld\n", (long)(value + c));
}

int dispatcher_sample_main() {
  create_threadpacket_sync();
  const std::pair<int64_t, char> samples[] = {{-25, '!'}, {-72, '#'}, {-11, 'X'}, {18, 'M'}};
  std::vector<std::vector<uint64_t>> blocks(4);
  threadpacket_record packet;
  uint64_t k = 0;
  for (const auto& s : samples) {
    std::vector<uint64_t>& words = blocks[k];
    pack_function_argument(words, s.second, pack_function_argument(words, s.first, 0));
    pack_functionpointers(packet.functions, dispatcher_sample_test_function, k);
    k = pack_functionpointers_arguments(packet.arguments, words.data(), k);
  }
  dispatcher_run_threadpacket(packet, k);
  free_threadpacket_sync();
  return 0;
}

#include "placement/global/thread_packets.h"

#include <algorithm>
#include <utility>
#include <vector>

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

// GLib's mutexes wait on futexes of their own, which the thread sanitiser does not see: it would
// take every entry's work as racing with the dispatcher's. These wrappers tell it what each lock
// orders; elsewhere they are the plain calls.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
void acquired(void* m) { __tsan_acquire(m); }
void released(void* m) { __tsan_release(m); }
#else
void acquired(void*) {}
void released(void*) {}
#endif

void lock(GMutex* m) {
  g_mutex_lock(m);
  acquired(m);
}

void unlock(GMutex* m) {
  released(m);
  g_mutex_unlock(m);
}

void wait(GCond* c, GMutex* m) {
  released(m);
  g_cond_wait(c, m);
  acquired(m);
}

struct threadpacket_entry_record {
  uint64_t dispatch = 0;
  uint64_t index = 0;
  threadpacket_function function = nullptr;
  void* argument = nullptr;
};

// The worker threads and the packet they serve (all under numthreadsmutex). Creating a thread per
// entry cost hundreds of microseconds a time on a loaded machine; the workers live from their
// first packet until free_threadpacket_sync and take the entries in index order, the next one
// while fewer than `limit` run. An idle worker waits on threadruncond.
struct threadpacket_pool {
  std::vector<GThread*> workers;
  const threadpacket_entry_record* entries = nullptr;
  uint64_t n = 0, next = 0, finished = 0, limit = 1;
  uint64_t alive = 0;  // workers that have checked in
  bool quit = false;
};
threadpacket_pool pool;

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

// runcond is written holding both mutexes (in lock order), so a holder of either reads it safely.
void set_gate(int open) {
  lock(runconditionmutex);
  runcond = open;
  unlock(runconditionmutex);
}

bool entry_available() {
  return runcond == 1 && pool.next < pool.n && uint64_t(numthreads) < pool.limit;
}

void run_entry(const threadpacket_entry_record& e) {
  print_plain("DEBUG: Thread Index %lu is starting (running thread index %lu)...\n", (unsigned long)e.dispatch,
              (unsigned long)e.index);
  if (e.function) e.function(e.argument);
  print_plain("DEBUG: Thread Index %lu (running thread index %lu) is Complete...\n", (unsigned long)e.dispatch,
              (unsigned long)e.index);
}

gpointer run_thread_wrapper(gpointer) {
  lock(numthreadsmutex);
  ++pool.alive;
  g_cond_signal(threadstartcond);
  for (;;) {
    while (!pool.quit && !entry_available()) wait(threadruncond, numthreadsmutex);
    if (pool.quit) break;
    const threadpacket_entry_record e = pool.entries[pool.next++];
    ++numthreads;
    unlock(numthreadsmutex);
    run_entry(e);
    lock(numthreadsmutex);
    --numthreads;
    // The worker itself takes the next entry, if any, on its way round.
    if (++pool.finished == pool.n) g_cond_signal(threadexitcond);
  }
  unlock(numthreadsmutex);
  return nullptr;
}

// Enough workers for `count` entries at once; the dispatcher is the only thread that adds them.
void grow_pool(uint64_t count) {
  while (pool.workers.size() < count) {
    print_plain("DEBUG: Dispatcher Starting Thread %lu of Thread Packet.\n", (unsigned long)pool.workers.size());
    pool.workers.push_back(g_thread_new("threadpacket", run_thread_wrapper, nullptr));
  }
  lock(numthreadsmutex);
  while (pool.alive < pool.workers.size()) wait(threadstartcond, numthreadsmutex);
  unlock(numthreadsmutex);
}

void stop_pool() {
  if (pool.workers.empty()) return;
  lock(numthreadsmutex);
  pool.quit = true;
  g_cond_broadcast(threadruncond);
  unlock(numthreadsmutex);
  for (GThread* t : pool.workers) g_thread_join(t);
  pool.workers.clear();
  pool.alive = 0;
  pool.quit = false;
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
  stop_pool();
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
  for (uint64_t k = 0; k < n; ++k) {
    threadpacket_entry_record& e = entries[k];
    e = threadpacket_entry_record{dispatchindex, k, nullptr, nullptr};
    if (k < packet.functions.size()) e.function = packet.functions[k];
    if (k < packet.arguments.size()) e.argument = packet.arguments[k];
  }
  grow_pool(std::min(n, limit));
  if (n <= limit)
    print_plain("DEBUG: Dispatcher Issuing of Thread Packet Complete.\n");
  else
    print_plain("DEBUG: Dispatcher Issuing of maxthreads of Thread Packet Complete.\n");
  lock(numthreadsmutex);
  pool.entries = entries.data();
  pool.n = n;
  pool.next = 0;
  pool.finished = 0;
  pool.limit = limit;
  set_gate(1);
  g_cond_broadcast(threadruncond);
  while (pool.finished < n) wait(threadexitcond, numthreadsmutex);
  set_gate(0);
  pool.entries = nullptr;
  pool.n = pool.next = pool.finished = 0;
  unlock(numthreadsmutex);
  print_plain("DEBUG: Received Termination Signal\n");
  print_plain("DEBUG: Dispatcher Thread Packet Complete.\n");
  ++dispatchindex;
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

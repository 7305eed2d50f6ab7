#include "placement/global/thread_packets.h"

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "shell/messages.h"
#include "shell/shell_state.h"

std::mutex* numthreadsmutex = nullptr;
std::mutex* runconditionmutex = nullptr;
std::condition_variable* threadstartcond = nullptr;
std::condition_variable* threadruncond = nullptr;
std::condition_variable* threadexitcond = nullptr;
int numthreads = 0;
int runcond = 0;
uint64_t dispatchindex = 0;

namespace {

using held = std::unique_lock<std::mutex>;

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
  std::vector<std::thread> workers;
  const threadpacket_entry_record* entries = nullptr;
  uint64_t n = 0, next = 0, finished = 0, limit = 1;
  uint64_t alive = 0;  // workers that have checked in
  bool quit = false;
};
threadpacket_pool pool;

template <class T>
void release(T*& p) {
  delete p;
  p = nullptr;
}

// runcond is written holding both mutexes (in lock order), so a holder of either reads it safely.
void set_gate(int open) {
  std::lock_guard<std::mutex> gate(*runconditionmutex);
  runcond = open;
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

void run_thread_wrapper() {
  held lock(*numthreadsmutex);
  ++pool.alive;
  threadstartcond->notify_one();
  for (;;) {
    threadruncond->wait(lock, [] { return pool.quit || entry_available(); });
    if (pool.quit) break;
    const threadpacket_entry_record e = pool.entries[pool.next++];
    ++numthreads;
    lock.unlock();
    run_entry(e);
    lock.lock();
    --numthreads;
    // The worker itself takes the next entry, if any, on its way round.
    if (++pool.finished == pool.n) threadexitcond->notify_one();
  }
}

// Enough workers for `count` entries at once; the dispatcher is the only thread that adds them.
void grow_pool(uint64_t count) {
  while (pool.workers.size() < count) {
    print_plain("DEBUG: Dispatcher Starting Thread %lu of Thread Packet.\n", (unsigned long)pool.workers.size());
    pool.workers.emplace_back(run_thread_wrapper);
  }
  held lock(*numthreadsmutex);
  threadstartcond->wait(lock, [] { return pool.alive >= pool.workers.size(); });
}

void stop_pool() {
  if (pool.workers.empty()) return;
  {
    std::lock_guard<std::mutex> lock(*numthreadsmutex);
    pool.quit = true;
    threadruncond->notify_all();
  }
  for (std::thread& t : pool.workers) t.join();
  pool.workers.clear();
  pool.alive = 0;
  pool.quit = false;
}

}  // namespace

void create_threadpacket_sync() {
  numthreadsmutex = new std::mutex;
  runconditionmutex = new std::mutex;
  threadstartcond = new std::condition_variable;
  threadruncond = new std::condition_variable;
  threadexitcond = new std::condition_variable;
  print_plain("DEBUG: Maximum Number of Threads: %d\n", maxthreads);
}

void free_threadpacket_sync() {
  stop_pool();
  release(threadstartcond);
  release(threadruncond);
  release(threadexitcond);
  release(numthreadsmutex);
  release(runconditionmutex);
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
  held lock(*numthreadsmutex);
  pool.entries = entries.data();
  pool.n = n;
  pool.next = 0;
  pool.finished = 0;
  pool.limit = limit;
  set_gate(1);
  threadruncond->notify_all();
  threadexitcond->wait(lock, [n] { return pool.finished >= n; });
  set_gate(0);
  pool.entries = nullptr;
  pool.n = pool.next = pool.finished = 0;
  lock.unlock();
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

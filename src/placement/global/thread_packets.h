// Thread packets: lists of (function, argument block) entries run by the dispatcher on its worker
// threads, at most maxthreads at a time, started in index order; the run returns when
// every entry has finished. The workers are made by the first packet and joined by
// free_threadpacket_sync; each entry must leave the thread's own state as it found it, so that
// the next entry starts as on a fresh thread. Argument blocks are arrays of 64-bit words whose
// layout the caller and its worker agree on.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <vector>

using threadpacket_function = void (*)(void*);

struct threadpacket_record {
  std::vector<threadpacket_function> functions;
  std::vector<void*> arguments;
};

// The dispatcher's synchronisation objects, made by the caller before its first packet and freed
// after its last (create/free_threadpacket_sync); null outside. numthreads: entries started and not yet
// finished (under numthreadsmutex); runcond: the run gate, 1 while a packet runs (written under
// both mutexes, numthreadsmutex first); dispatchindex: packets run so far.
extern std::mutex* numthreadsmutex;
extern std::mutex* runconditionmutex;
extern std::condition_variable* threadstartcond;
extern std::condition_variable* threadruncond;
extern std::condition_variable* threadexitcond;
extern int numthreads;
extern int runcond;
extern uint64_t dispatchindex;

// Makes the two mutexes and three conditions (on the heap) and prints
// "DEBUG: Maximum Number of Threads: %d"; joins the workers, frees them and clears the pointers.
void create_threadpacket_sync();
void free_threadpacket_sync();

// Grows `words` to i + 1 words and stores the 8 bytes of the value at i; returns i + 1. A double
// travels as its own bits, so every double (slacks of unconstrained paths, infinities) arrives
// as it was sent.
template <class T>
uint64_t pack_function_argument(std::vector<uint64_t>& words, T value, uint64_t i) {
  static_assert(sizeof(T) <= 8 && std::is_trivially_copyable<T>::value, "one word per argument");
  uint64_t word = 0;
  std::memcpy(&word, &value, sizeof(T));
  if (words.size() < i + 1) words.resize(i + 1);
  words[i] = word;
  return i + 1;
}
// The value packed at word i of a block.
template <class T>
T unpack_function_argument(const uint64_t* words, uint64_t i) {
  static_assert(sizeof(T) <= 8 && std::is_trivially_copyable<T>::value, "one word per argument");
  T value;
  std::memcpy(&value, &words[i], sizeof(T));
  return value;
}

// The packet's two arrays, filled with one running index: each stores at i and returns i + 1.
uint64_t pack_functionpointers(std::vector<threadpacket_function>& functions, threadpacket_function f, uint64_t i);
uint64_t pack_functionpointers_arguments(std::vector<void*>& arguments, void* argument, uint64_t i);
// Appends a pair to a packet whose arrays end in a null entry (an empty packet counts as none).
void insert_function_and_arguments_to_threadpacket(threadpacket_record& packet, threadpacket_function f,
                                                   void* argument);

// Runs entries 0..n-1 of the packet. Needs the synchronisation objects; one packet at a time.
void dispatcher_run_threadpacket(const threadpacket_record& packet, uint64_t n);

// The self-test: four entries that print their two arguments and a sum; returns 0.
int dispatcher_sample_main();
void dispatcher_sample_test_function(void* arguments);

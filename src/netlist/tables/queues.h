// Growable arrays ("queues") and the small numeric helpers every subsystem shares.
//
// A queue is a std::vector owned by the caller; the vector's size is the count. The
// functions below keep the historical names and messages so that callers read the same
// everywhere, while the storage grows geometrically (amortised O(1) appends).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "shell/messages.h"

// Appends one value.
template <class T>
void queue_insert(std::vector<T>& q, const T& value) {
  q.push_back(value);
}

// Appends a whole source queue. An empty source is refused with the message.
template <class T>
void queue_append(std::vector<T>& q, const std::vector<T>& source) {
  if (source.empty()) {
    print_plain("ERROR: Append Queue is Empty - Cannot Append.\n");
    return;
  }
  q.insert(q.end(), source.begin(), source.end());
}

// Copies source into an empty destination. Returns 0 on success, -1 when refused.
template <class T>
int queue_copy(const std::vector<T>& source, std::vector<T>& destination) {
  if (source.empty()) {
    print_plain("ERROR: Queue is Empty - Cannot Copy.\n");
    return -1;
  }
  if (!destination.empty()) {
    print_plain("ERROR: New Queue is not Empty - Cannot Copy.\n");
    return -1;
  }
  destination = source;
  return 0;
}

// Removes and returns the first element; T{} with the message on an empty queue.
template <class T>
T queue_remove(std::vector<T>& q) {
  if (q.empty()) {
    print_plain("ERROR: Queue is Empty - Cannot remove item.\n");
    return T{};
  }
  T v = q.front();
  q.erase(q.begin());
  if (q.empty()) std::vector<T>().swap(q);
  return v;
}

// Drops the last element.
template <class T>
void queue_remove_end(std::vector<T>& q) {
  if (q.empty()) {
    print_plain("ERROR: Queue is Empty - Cannot remove item.\n");
    return;
  }
  q.pop_back();
  if (q.empty()) std::vector<T>().swap(q);
}

// The element-typed names used across the code base.
inline void ul_queue_insert(std::vector<uint64_t>& q, uint64_t v) { queue_insert(q, v); }
inline void ld_queue_insert(std::vector<int64_t>& q, int64_t v) { queue_insert(q, v); }
inline void int_queue_insert(std::vector<int>& q, int v) { queue_insert(q, v); }
inline void double_queue_insert(std::vector<double>& q, double v) { queue_insert(q, v); }
inline void char_queue_insert(std::vector<char>& q, char v) { queue_insert(q, v); }
inline void string_queue_insert(std::vector<std::string>& q, const std::string& v) { queue_insert(q, v); }
inline void ul_queue_append(std::vector<uint64_t>& q, const std::vector<uint64_t>& s) { queue_append(q, s); }
inline void int_queue_append(std::vector<int>& q, const std::vector<int>& s) { queue_append(q, s); }
inline void char_queue_append(std::vector<char>& q, const std::vector<char>& s) { queue_append(q, s); }
inline int ul_queue_copy(const std::vector<uint64_t>& s, std::vector<uint64_t>& d) { return queue_copy(s, d); }
inline int int_queue_copy(const std::vector<int>& s, std::vector<int>& d) { return queue_copy(s, d); }
inline int char_queue_copy(const std::vector<char>& s, std::vector<char>& d) { return queue_copy(s, d); }
inline uint64_t ul_queue_remove(std::vector<uint64_t>& q) { return queue_remove(q); }
inline int int_queue_remove(std::vector<int>& q) { return queue_remove(q); }
inline char char_queue_remove(std::vector<char>& q) { return queue_remove(q); }
inline void ul_queue_remove_end(std::vector<uint64_t>& q) { queue_remove_end(q); }
inline void clear_string_queue(std::vector<std::string>& q) { std::vector<std::string>().swap(q); }

// "Dumping Queue:" then the elements separated by ", " ("-" when empty).
void dump_ul_queue(const std::vector<uint64_t>& q);
void dump_int_queue(const std::vector<int>& q);
void dump_char_queue(const std::vector<char>& q);
void dump_string_queue(const std::vector<std::string>& q);

// Inserts (key, index) keeping keys in descending order; an equal key goes after the
// keys already stored. Both queues must have the same length: -1 with the message if not.
int double_queue_insert_sort(std::vector<double>& keys, std::vector<uint64_t>& indices, uint64_t index, double key);

inline int imin(int a, int b) { return a < b ? a : b; }
inline int imax(int a, int b) { return a > b ? a : b; }
// a >= b, or within the (strict) tolerance. NaN gives 0.
int fgte(double a, double b, double tolerance);
// a == b, or within the (strict) tolerance. NaN gives 0.
int feq(double a, double b, double tolerance);
// a when a > b, else b (so b when either is NaN).
inline double max(double a, double b) { return a > b ? a : b; }
// a when a < b, else b.
inline double min(double a, double b) { return a < b ? a : b; }

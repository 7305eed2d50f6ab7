// Runs body(part) for part = 0..parts-1, each on its own thread, and waits for all of
// them. One part runs on the calling thread. Callers split their work into disjoint
// ranges, so no part needs a lock.
#pragma once

#include <cstdint>
#include <thread>
#include <vector>

template <class Body>
void run_parts(int parts, Body&& body) {
  if (parts <= 1) {
    body(0);
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(size_t(parts));
  for (int t = 0; t < parts; ++t) pool.emplace_back([&body, t] { body(t); });
  for (auto& th : pool) th.join();
}

// The first and one-past-last of `total` items that part `part` of `parts` takes.
inline uint64_t part_begin(uint64_t total, int part, int parts) {
  return total * uint64_t(part) / uint64_t(parts);
}

// Where the memory of a run goes: each subsystem that holds large tables registers an account
// once (a name and a function that counts its bytes for a flow step, part by part), and the
// memory report prints one line per account with its parts below it: the same design gives the
// same report.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The bytes of one account, by part (records, index, names, lists, ...), in print order.
class MemoryParts {
 public:
  void add(const char* part, size_t bytes) { parts_.emplace_back(part, bytes); }
  size_t total() const {
    size_t sum = 0;
    for (const auto& p : parts_) sum += p.second;
    return sum;
  }
  const std::vector<std::pair<const char*, size_t>>& parts() const { return parts_; }

 private:
  std::vector<std::pair<const char*, size_t>> parts_;
};

// Adds the parts of what flow step `step` holds (nothing when the structure does not exist).
using MemoryAccount = void (*)(int step, MemoryParts& parts);

// Accounts are printed by increasing `order`, then name (registration order across files is
// not fixed). Returns true, for registration by a static initialiser.
bool add_memory_account(int order, const char* name, MemoryAccount bytes);

// One "INFO: Memory: ..." line per account, followed by one line per part when it has several,
// then their sum, and a divider line.
void print_memory_accounts(int step);

// Heap bytes a string owns beyond its own object (none while it fits in place).
inline size_t owned_bytes(const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; }

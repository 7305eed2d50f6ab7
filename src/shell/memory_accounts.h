// Where the memory of a run goes: each subsystem that holds large tables registers an account
// once (a name and a function that counts its bytes for a flow step), and the memory report
// prints one line per account: the same design gives the same report.
#pragma once

#include <cstddef>
#include <string>

// Bytes held for flow step `step` (0 when the structure does not exist).
using MemoryAccount = size_t (*)(int step);

// Accounts are printed by increasing `order`, then name (registration order across files is
// not fixed). Returns true, for registration by a static initialiser.
bool add_memory_account(int order, const char* name, MemoryAccount bytes);

// One "INFO: Memory: ..." line per account, then their sum, and a divider line.
void print_memory_accounts(int step);

// Heap bytes a string owns beyond its own object (none while it fits in place).
inline size_t owned_bytes(const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; }

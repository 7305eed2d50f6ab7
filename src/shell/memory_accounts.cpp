#include "shell/memory_accounts.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "shell/messages.h"

namespace {

struct Account {
  int order;
  const char* name;
  MemoryAccount bytes;
};

std::vector<Account>& accounts() {
  static std::vector<Account> list;
  return list;
}

double megabytes(size_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

}  // namespace

bool add_memory_account(int order, const char* name, MemoryAccount bytes) {
  accounts().push_back({order, name, bytes});
  return true;
}

void print_memory_accounts(int step) {
  std::vector<Account> list = accounts();
  std::sort(list.begin(), list.end(), [](const Account& a, const Account& b) {
    return std::make_tuple(a.order, std::string(a.name)) < std::make_tuple(b.order, std::string(b.name));
  });
  size_t total = 0;
  for (const Account& a : list) {
    MemoryParts parts;
    a.bytes(step, parts);
    const size_t bytes = parts.total();
    total += bytes;
    print_info("INFO: Memory: %s = %lu bytes (%.2f MB)\n", a.name, (unsigned long)bytes, megabytes(bytes));
    if (parts.parts().size() < 2) continue;
    for (const auto& [part, partbytes] : parts.parts())
      print_info("INFO: Memory:   %s: %s = %lu bytes (%.2f MB)\n", a.name, part, (unsigned long)partbytes,
                 megabytes(partbytes));
  }
  print_info("INFO: Memory: all tables above = %lu bytes (%.2f MB)\n", (unsigned long)total, megabytes(total));
  print_divider_line();
}

#include "shell/table_limits.h"

#include "shell/messages.h"

bool user_table_fits(uint64_t x, uint64_t y, const char* what) {
  // Each side alone first, so that the product cannot wrap.
  if (x <= largest_user_table && y <= largest_user_table && x * y <= largest_user_table) return true;
  print_error("ERROR: %s (%lu x %lu) exceeds the largest table of %lu entries.\n", what, (unsigned long)x,
              (unsigned long)y, (unsigned long)largest_user_table);
  return false;
}

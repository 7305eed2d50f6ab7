#include "netlist/tables/keyed_table.h"

#include <sys/mman.h>
#include <unistd.h>

#include "shell/messages.h"

void hasherror(int depth) {
  print_error("ERROR: Unable to allocate hash memory space at depth %d.\n"
              "Please contact the EDA Tool developers for fixing this problem.\n",
              depth);
}

void map_pages(uintptr_t lo, uintptr_t hi) {
  if (hi <= lo) return;
#ifdef MADV_POPULATE_WRITE
  const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
  lo &= ~(page - 1);
  hi = (hi + page - 1) & ~(page - 1);
  // Older kernels refuse the advice; the pages are then mapped by their first write.
  madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_POPULATE_WRITE);
#else
  (void)lo;
#endif
}

#include "timing/reports/path_walk.h"

#include "netlist/crossreferencing.h"
#include "timing/library/timing_library.h"

int storage_pin_clock_edge(hashref g, int step) {
  hashref cell;
  const int pin = get_gatepin_libindices(g, cell, step);
  if (pin < 0) return -1;
  const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
  if (!t || t->celltype != CELLTYPE_SEQUENTIAL) return -1;
  const timinghash_pin_record* p = timing_pin(cell.bucket, cell.slot, 0, pin);
  if (!p) return -1;
  for (const timinghash_arccontainer_record& c : p->containers) {
    if (c.timingtype == 100) return 1;  // rising_edge
    if (c.timingtype == 101) return 0;  // falling_edge
  }
  return -1;
}

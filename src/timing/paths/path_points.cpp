#include "timing/paths/path_points.h"

#include "netlist/crossreferencing.h"
#include "netlist/design_tables.h"
#include "netlist/library_tables.h"
#include "shell/messages.h"
#include "timing/library/timing_library.h"

namespace path_points {

namespace {
// The library pin direction of a component pin, or -1 for a gatepin that is none.
int libpin_direction_of(hashref g, hashref& cell, int step) {
  const int pin = get_gatepin_libindices(g, cell, step);
  hashref component;
  if (pin < 0 || get_component_from_gatepin(g, component, step) != 1) return -1;
  const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
  return lc && size_t(pin) < lc->pins.size() ? lc->pins[size_t(pin)].direction : LIBPIN_UNKNOWN;
}

// The direction of a top-level port, or -1 (after the yellow line) for an unknown gatepin.
int port_direction(hashref g, int step) {
  if (get_topmoduleport_index_from_gatepin(g, step) < 0) {
    print_warning("ERROR: Cannot Find Gatepin!\n");
    return -1;
  }
  return toplevel_port_direction(g, step);
}
}  // namespace

int startpoint(const TimingTable* table, hashref g, int step) {
  if (!table || !table->exists() || table->step() != step) return -1;
  hashref cell;
  if (libpin_direction_of(g, cell, step) >= 0) return is_clocktree_flag((*table)[g].constraint_flag) ? 1 : -1;
  return port_direction(g, step) == PORT_INPUT ? 1 : -1;
}

int endpoint(hashref g, int step) {
  hashref cell;
  const int direction = libpin_direction_of(g, cell, step);
  if (direction >= 0) {
    const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
    return t && t->celltype == CELLTYPE_SEQUENTIAL && direction == LIBPIN_INPUT ? 1 : -1;
  }
  return port_direction(g, step) == PORT_OUTPUT ? 1 : -1;
}

bool cell_is_flipflop(hashref libcell) {
  if (timinghash_exists()) {
    const timinghash_slot* t = timing_cell(libcell.bucket, libcell.slot);
    return t && t->celltype == CELLTYPE_SEQUENTIAL;
  }
  return libcell_is_flipflop(libcell);
}

bool cell_is_flipflop_group(hashref libcell) {
  if (timinghash_exists()) {
    const timinghash_slot* t = timing_cell(libcell.bucket, libcell.slot);
    return t && t->celltype == CELLTYPE_SEQUENTIAL && (t->seqgroup.type == SEQ_FF || t->seqgroup.type == SEQ_FF_BANK || t->seqgroup.type == SEQ_NONE);
  }
  return libcell_is_flipflop(libcell);
}

}  // namespace path_points

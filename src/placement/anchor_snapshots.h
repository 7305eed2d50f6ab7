// Taking and restoring the anchor snapshot of a multi-level placement level (the snapshot and
// the readers' view of it are in netlist/design/placement_positions.h).
#pragma once

#include "netlist/design/placement_positions.h"

// Takes the positions of the components, multi-level clusters and cell groups of `step`; restore puts them
// back (a parallel run that fails leaves the placement as it found it).
void take_anchor_snapshot(anchor_snapshot& s, int step);
void restore_anchor_snapshot(const anchor_snapshot& s);

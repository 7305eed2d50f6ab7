// The initial quadratic systems of a run (point-to-point and clique models) and the numbering
// that the bound-to-bound runs build alone before their rebuilds. Each numbers the connected
// components of the step into componentindexhash (an unconnected one is warned about and put at
// (0, 0); an unconnected fixed component is flagged), sets totalindexedcomponents (and
// totalindexedgroups to 0) and, but for the numbering-only form, allocates and stamps both
// systems for the solver type. The step must be the current one.
#pragma once

#include "netlist/tables/side_table.h"

// Point-to-point: every CC connection weighs 1 (CC mode 5). 1 built, 0 after its ERROR line.
int QP_setup(int type, int step);
// Clique: a net of p objects becomes a clique of weight 2/p (CC mode 4). 1 or 0.
int QP_setup_clique_weights(int type, int, int, int, int, int step);
// Numbering only (CC mode 4); nothing allocated but the index table. 1 numbered, 0 refused.
int QP_setup_globals_only(int type, int step);

// Numbers the marked components (those `skip` leaves) into componentindexhash in table order;
// an unmarked one is warned about and put at (0, 0), an unmarked fixed component flagged.
// Returns the number of rows.
int64_t number_marked_components(int step, SideTable<char>& marks, bool (*skip)(hashref));

// The number of ports of the step's port tables (0 without them).
unsigned long QP_port_count(int step);

// Rows for the step (every tier in 2.5D/3D mode) when it has none, with blockages and fixed
// cells; then the CC table in `mode` with its placed states cleared, or extracted anew.
void prepare_placement_rows_and_ccs(int mode, int step);

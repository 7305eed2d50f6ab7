// The detailed placement driver: passes of the chain move until a pass gains nothing, the gains
// stay small for several passes in a row, or the pass limit is reached. Mode 0 shortens the
// wirelength; mode 1 reduces the setup analysis's negative slack summed over every constrained
// pin, legalising and re-timing after every pass and keeping the best-timed placement.
#pragma once

#include "netlist/tables/keyed_table.h"

// 1 after the run; 0 when the timing mode could not time the design (nothing moved).
int detail_place_components_2D(int mode, int step);

// The wirelength mode's closing check: the start less the gains counted against the measure
// taken afterwards, within rounding (one part in 10^9 of the wirelength).
bool dp_hpwl_bookkeeping_agrees(double expected, double measured);

// The first movable cell that the row contents do not hold where it stands (at its x, in the
// row of its y); none when all are there. The chain moves take cells out of their rows by
// that place, so a missing one would leave its old place occupied and overlap.
hashref first_component_outside_rows(int step);

// The detailed placement driver: passes of the chain move until a pass gains nothing, the gains
// stay small for several passes in a row, or the pass limit is reached. Mode 0 shortens the
// wirelength; mode 1 reduces the total negative slack of the setup checks, legalising and
// re-timing after every pass and keeping the best-timed placement.
#pragma once

// 1 after the run; 0 when the timing mode could not time the design (nothing moved).
int detail_place_components_2D(int mode, int step);

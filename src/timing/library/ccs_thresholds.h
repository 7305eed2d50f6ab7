// Current-source threshold points: the fractions of the supply at which the delay
// calculation records the crossing times of every output-current vector.
#pragma once

#include <vector>

extern std::vector<double> CCSthresholds;          // 80 fractions once initialised
extern std::vector<double> CCSdriverthresholds;    // the driver-waveform points, same fractions

// Fills the 80 fractions 0, 0.0125, 0.025, ... with the last one set to 1; with flag 1 the
// driver-waveform table gets the same points.
void init_CCSthresholds(int flag);

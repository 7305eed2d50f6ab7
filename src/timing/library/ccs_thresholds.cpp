#include "timing/library/ccs_thresholds.h"

#include "timing/library/timing_library.h"

std::vector<double> CCSthresholds;
std::vector<double> CCSdriverthresholds;

void init_CCSthresholds(int flag) {
  CCSthresholds.assign(CCSTHRESHOLDNUM, 0.0);
  for (int i = 0; i < CCSTHRESHOLDNUM; ++i) CCSthresholds[i] = 0.0125 * i;
  CCSthresholds[CCSTHRESHOLDNUM - 1] = 1.0;
  if (flag == 1) CCSdriverthresholds = CCSthresholds;
}

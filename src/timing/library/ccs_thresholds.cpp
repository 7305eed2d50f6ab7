#include "timing/library/ccs_thresholds.h"

#include "timing/library/timing_library.h"

int timingmodel = TIMINGMODEL_NLDM;
std::vector<double> CCSthresholds;
std::vector<double> FWPthresholds(CCSTHRESHOLDNUM, 0.0);
int FWPpointsnum = 5;
double ccstol = 1e-7;
int maxccsiterations = 100;

void init_CCSthresholds(int flag) {
  CCSthresholds.assign(CCSTHRESHOLDNUM, 0.0);
  double v = 0.0;
  for (int i = 0; i < CCSTHRESHOLDNUM; ++i, v += 0.0125) CCSthresholds[size_t(i)] = v;
  CCSthresholds[CCSTHRESHOLDNUM - 1] = 1.0;
  if (flag == 1) {
    FWPthresholds = CCSthresholds;
    FWPpointsnum = CCSTHRESHOLDNUM;
  }
}

void init_FWPthresholds() {
  if (timingmodel == TIMINGMODEL_CCS) {
    init_CCSthresholds(1);
    return;
  }
  if (FWPthresholds.size() < size_t(CCSTHRESHOLDNUM)) FWPthresholds.resize(CCSTHRESHOLDNUM, 0.0);
  FWPpointsnum = 5;
  FWPthresholds[0] = 0.0;
  FWPthresholds[1] = slewlowerthresholdpctrise;
  FWPthresholds[2] = outputthresholdpctrise;
  FWPthresholds[3] = slewupperthresholdpctrise;
  FWPthresholds[4] = 1.0;
}

#include "timing/library/ceff_thresholds.h"

#include "timing/library/timing_library.h"

std::vector<double> ceffvoltagethresholdsrise;
std::vector<double> ceffvoltagethresholdsfall;

static const double ceffdefaults[4] = {0.0, 0.1, 0.5, 0.9};

void init_ceff_default_thresholds() {
  if (!ceffvoltagethresholdsrise.empty() || !ceffvoltagethresholdsfall.empty()) return;
  ceffvoltagethresholdsrise.assign(ceffdefaults, ceffdefaults + 4);
  ceffvoltagethresholdsfall.assign(ceffdefaults, ceffdefaults + 4);
}

static bool at_defaults(const std::vector<double>& v) {
  return v.size() == 4 && v[1] == ceffdefaults[1] && v[2] == ceffdefaults[2] && v[3] == ceffdefaults[3];
}

int lib_override_effective_capacitance_default_voltage_thresholds() {
  if (!at_defaults(ceffvoltagethresholdsrise) || !at_defaults(ceffvoltagethresholdsfall)) return -1;
  ceffvoltagethresholdsrise[1] = slewlowerthresholdpctrise;
  ceffvoltagethresholdsrise[2] = outputthresholdpctrise;
  ceffvoltagethresholdsrise[3] = slewupperthresholdpctrise;
  ceffvoltagethresholdsfall[1] = slewlowerthresholdpctfall;
  ceffvoltagethresholdsfall[2] = outputthresholdpctfall;
  ceffvoltagethresholdsfall[3] = slewupperthresholdpctfall;
  return 1;
}

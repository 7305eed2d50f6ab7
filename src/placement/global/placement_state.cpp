#include "placement/global/placement_state.h"

#include <cstdio>

per_flow_step<int> placementstate{};

void dump_placementstate(int step) {
  static const char* const names[14] = {
      "nodata - no placement data available",
      "manual - Manual, Other Placement Manupulation",
      nullptr,
      "phaseI - Initial Clustered Placement",
      "phaseII - Clustered Placement Optimisation",
      "phaseIpostGP - Initial Clustered Placement post Global Clustered Placement",
      "phaseIIpostGP - Optimised Clustered Placement post Global Clustered Placement",
      "phaseQPflat - QP Flat Placement",
      "phaseMLQPflat - Multi-Level QP Flat Placement",
      "phaseGPflat - Global Flat Placement",
      "phaseQP - QP Clustered Placement",
      "phaseMLQP - Multi-Level QP Clustered Placement",
      "phaseGP - Global Clustered Placement",
      "finalised - Finalised Placement"};
  if (step < 0 || step >= FLOWSTEPNUM) return;
  const int s = placementstate[step];
  if (s >= 0 && s < 14 && names[s]) fputs(names[s], stdout);
}

#include "netlist/design/placement_state.h"

#include <cstdio>

#include "netlist/design/core_sides.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "shell/messages.h"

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
  if (s >= 0 && s < 14 && names[s]) print_plain("%s", names[s]);
}

placement_state_vector get_placement_state_vector(int step) {
  placement_state_vector v{};
  v[0] = coresides_hold_pins(step) ? 1 : 0;
  v[1] = plmodulecellgroups[step];
  v[2] = plmodulecellgroupspreplacementBBs[step];
  // No module keeps cell-group placement constraints yet: the flag stays 0.
  v[3] = 0;
  if (rownum(step) > 0)
    for (const rows_record& r : rows[step])
      if (!r.elements.empty()) {
        v[4] = 1;
        break;
      }
  return v;
}

bool placement_state_vector_valid(int state, const placement_state_vector& v) {
  const bool groups = v[1] == 1 && v[2] == 1 && v[3] == 1;
  switch (state) {
    case 0: return v[4] == 0;
    case 3:
    case 4: return groups && v[4] == 1;
    case 5:
    case 6:
    case 13: return v[0] == 1 && groups && v[4] == 1;
    case 9: return v[0] == 1 && v[1] == 0 && v[2] == 0 && v[3] == 0;
    case 12: return v[0] == 1 && groups;
    default: return false;
  }
}

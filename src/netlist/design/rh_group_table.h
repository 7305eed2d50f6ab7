// The radiation-hardened (RADHARD) groups as records: named sets of components with their
// spacing rules, one list for the whole program in creation order. What is done with them (the
// commands, the spacing checks, the fixing) is in placement/detailed/rh_groups.h.
#pragma once

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "netlist/tables/keyed_table.h"

struct RHgroups_record {
  std::string name;
  hashref_list components;  // members in `componenthash` of the step they were made on
  uint32_t groupid = 0;     // 1-based position at creation; travels with the record when sorted
  double minspacing = 0;    // 0: no minimum rule
  double maxspacing = DBL_MAX;  // DBL_MAX: no maximum rule ("inf")
};

// RHgroupsnumber = RHgroups.size(); no groups = empty.
extern std::vector<RHgroups_record> RHgroups;
// Bumped by every change of the groups' membership or order, so that the component-to-group
// mapping built from them can tell that it is stale.
extern uint64_t RHgroupsgeneration;

void clear_RHgroups();

// Radiation-hardened groups: named sets of components that the legaliser keeps together. One set
// for the whole program, not per flow step; empty until groups are made.
#pragma once

#include <string>
#include <vector>

#include "netlist/tables/keyed_table.h"

struct RHgroups_record {
  std::string name;
  hashref_list components;  // members in `componenthash` of the step they were made on
};

// RHgroupsnumber = RHgroups.size(); no groups = empty.
extern std::vector<RHgroups_record> RHgroups;

void clear_RHgroups();

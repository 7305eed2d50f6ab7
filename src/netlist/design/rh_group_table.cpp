#include "netlist/design/rh_group_table.h"

std::vector<RHgroups_record> RHgroups;
uint64_t RHgroupsgeneration = 0;

void clear_RHgroups() {
  std::vector<RHgroups_record>().swap(RHgroups);
  ++RHgroupsgeneration;
}

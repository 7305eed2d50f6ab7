#include "placement/detailed/rh_groups.h"

std::vector<RHgroups_record> RHgroups;

void clear_RHgroups() { std::vector<RHgroups_record>().swap(RHgroups); }

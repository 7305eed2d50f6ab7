// The switches that name one cell group of a command: -module with -groupname or -groupid, or a
// flat sorted group ID (after -flatsortedgroupid, or the first word).
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

class CommandArgs;

// True when the words name the group in an accepted way (-module with -groupname or -groupid
// and no -flatsortedgroupid, or none of the three module switches) and it exists: module and
// group set. False after the reason (no words are read past the command's).
bool get_pmhash_pmhashdepth_cellgroup_from_module_groupname_groupid_flatsortedgroupid_parameters(
    const CommandArgs& args, hashref& module, uint64_t& group, int step);

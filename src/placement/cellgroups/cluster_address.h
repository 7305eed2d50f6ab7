// The switches that name one cell group of a command: -module with -groupname or -groupid, or a
// flat sorted group ID (after -flatsortedgroupid, or the first word).
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

class CommandArgs;

// True when the words name an existing group in an accepted way (-module with -groupname or
// -groupid and no -flatsortedgroupid, or -flatsortedgroupid alone; with `flatfirstword` also none
// of them, the first word then being the flat sorted group ID): module and group set. False
// after the reason (a message, and the usage where the form is wrong).
bool get_pmhash_pmhashdepth_cellgroup_from_module_groupname_groupid_flatsortedgroupid_parameters(
    const CommandArgs& args, hashref& module, uint64_t& group, int step, bool flatfirstword);

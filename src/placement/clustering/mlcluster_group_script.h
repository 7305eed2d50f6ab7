// The script that makes the top-level multi-level clusters instance groups of the outside
// place-and-route tool, optionally with a placement constraint per group and a logical
// hierarchy per cluster.
#pragma once

#include <string>

// Group type -1 none, 0 guide, 1 fence, 2 region, 3 soft guide; hierarchy flag 1: a logical
// hierarchy per cluster and the netlist saved as `netlist`.v. Every name is one Tcl word. The file
// is written whole or not at all: 0, or -1 after its WARNING or ERROR line.
int saveInnovusgroupinstancestoplevelmlclusterstcl(int grouptype, int hierarchy, const std::string& file,
                                                   const std::string& netlist, int fs);

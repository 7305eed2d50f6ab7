// The top-level multi-level clusters as instance groups of an outside place-and-route tool,
// with their boxes, or as logic hierarchies of the netlist it saves. Instances are named by their
// netlist paths, every name one Tcl word.
#pragma once

#include <string>

// grouptype -1 (none) or 0 to 3 (guide, fence, region, soft guide); createhierarchy 1 adds the
// logic hierarchy of every cluster and the netlist save. 0, or -1 after its WARNING or ERROR line
// (a box type over more than one level of clusters without the hierarchy writes nothing).
int saveInnovusgroupinstancestoplevelmlclusterstcl(int grouptype, int createhierarchy, const std::string& path,
                                                   const std::string& netlistname, int step);

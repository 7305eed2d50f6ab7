// Scripts for an outside place-and-route tool made from the cell groups and the floorplan
// modules: the bounds of every cluster, the grouped cells soft-fixed where they stand, and the
// instances of every toggled-on floorplan module as an instance group with its box. None of these
// commands is the system's own; every instance is named by its path in the netlist, one Tcl word.
#pragma once

#include <string>

// create_bounds per cluster, largest first. 0, or -1 after its WARNING or ERROR line.
int savecellgroupsfloorplantcl(const std::string& path, int step);
// ecoChangeCell and dbSetInstPlacementStatus per grouped cell, module and group order.
int saveInnovuscellgroupscomponentssoftfixedtcl(const std::string& path, int step);
// Group types of the instance-group boxes.
enum innovus_group_type { INNOVUS_GUIDE = 0, INNOVUS_FENCE = 1, INNOVUS_REGION = 2, INNOVUS_SOFTGUIDE = 3 };
// The box command of a group type ("createGuide", ...), null outside them.
const char* innovus_group_box_command(int grouptype);
// An instance group per toggled-on module with its components and box.
int saveInnovusgroupinstancestoggledonmodulestcl(int grouptype, const std::string& path, int step);

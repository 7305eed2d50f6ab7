// Scripts for an outside place-and-route tool's two-tier flow: the cell changes and the
// pre-placed flags of every instance by its partition, and the cell changes of the second tier.
// Instances are named by their netlist paths, each one braced Tcl word.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "netlist/tables/keyed_table.h"

// The base cell of a library cell: its name up to its first "_".
std::string base_cell_name(const std::string& libcell);

// Three files, base + ".ecochangecells", ".tiereco0", ".tiereco1", all written or none: a
// component of partition 1 is pre-placed in the second tier's script only, any other one gets
// its base cell and is pre-placed in the first. `partition` gives each component's partition.
// 0, or -1 after its WARNING (naming the file that failed) or ERROR line.
int save3DInnovuspartitioningtcl(const std::string& base, int step, const std::function<int(hashref)>& partition);
// The same for a writer that has named the components already: every used component in table
// order with its instance path and partition.
int save3DInnovuspartitioningtcl(const std::string& base, int step, const std::vector<hashref>& components,
                                 const std::vector<std::string>& names, const std::vector<uint8_t>& partition);
// ecoChangeCell to the base cell for every component of tier 1. 0, or -1 after its ERROR line.
int save3DInnovustierassignmenttcl(const std::string& path, int step);

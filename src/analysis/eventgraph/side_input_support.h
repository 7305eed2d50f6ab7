// Which top-level ports support the side inputs of the paths that leave a gatepin: the other
// inputs of every cell reached downstream must hold values that let a transition through, and
// those values come from the ports that drive them.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

// Fills `gatepins` with the supporting top-level port gatepins (the start port never). With
// `iosuccessors` each port is replaced by the component pins it drives, and `ports` gets,
// parallel to them, the driving port's index in the top module. `allios` lets every netlist
// walk report every top-level port it meets. Returns the number of entries, or -1 after an
// ERROR line when a component pin has no gatepin.
int get_gatepin_side_input_support(hashref gatepin, std::vector<hashref>& gatepins, std::vector<uint64_t>& ports,
                                   bool allios, bool iosuccessors, int step);

// Printouts of a driver's RC net: the whole net (nodes with levels and capacitances,
// capacitors, resistors, tree orders and the driver node's AWE model), and the connections of
// one of its nodes. Nothing is printed for a gatepin that is not in use or has no net.
#pragma once

#include <string>

#include "netlist/tables/keyed_table.h"

void dump_gatepin_spefnet(int analysis, hashref driver, int step);
void dump_gatepin_spefnet_spefnode_connections(int analysis, hashref driver, const std::string& nodename, int step);

// Incremental updates of the CC tables after a netlist edit: the lists of the components and
// top-level ports whose nets the edit changed are rebuilt from the netlist as it stands, in
// the mode each table holds, exactly as a new extraction would build them. Placement states,
// modes and the recorded module are left as they are.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

// Rebuilds the component's lists in the modes the step's tables hold (nothing at a level
// whose table is absent or holds no netlist mode).
void update_component_componenthash_and_componenthashp_connected_components(hashref component, int step);
void extract_component_componenthash_connected_components(hashref component, int mode, int step);
void extract_component_componenthashp_connected_components(hashref component, int mode, int step);
// When the gatepin is a port of the module recorded for the port tables: rebuilds that
// port's lists and brings the reverse table into line.
void update_moduleport_moduleports_and_moduleportsp_connected_components(hashref gatepin, int step);

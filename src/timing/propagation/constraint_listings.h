// Case-analysis constants on top-level inputs named by the user, and the listings of the
// constraints the timing commands stored.
#pragma once

#include <string>

#include "netlist/tables/keyed_table.h"

class TimingTable;

// Records (or replaces) the constant of a top-level input: `name` is the port's name, or the
// top module's name, "/" and the port name. 0 after its INFO line, -1 after its ERROR line (a
// name with another hierarchy, or no such gatepin); the constants are unchanged then.
int insert_constant_PI_to_case_analysis(const std::string& name, char value, int step);
// The constants of the flow step, numbered from 0.
void dump_case_analysis_constants(int step);
// Every gatepin of the table that has a constraint record, with its annotated mark.
void dump_gatepins_sdcinfo(const TimingTable& table, int step);
// One gatepin's constraint record; nothing without one.
void dump_gatepin_sdcinfo(const TimingTable& table, hashref g, int step);

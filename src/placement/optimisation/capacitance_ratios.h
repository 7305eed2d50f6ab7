// Output-to-input capacitance ratios (Cout/Cin) of component output pins, and the cell pools of
// the timing optimiser: the output pins of the worst setup path or of the critical cycle with
// their ratio as cost, the heaviest-loaded first candidates for upsizing.
#pragma once

#include <optional>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "placement/edits/cell_resizing.h"

class TimingTable;

// cellpool_status
enum cellpool_status { CELLPOOL_AVAILABLE = 0, CELLPOOL_NO_OPTIONS = 1, CELLPOOL_BLOCKED = 2 };

// A pool of the optimiser: entries hold a component output gatepin (in `component`), its ratio
// as cost and its cellpool_status. It grows with what is appended.
using cellpool = std::vector<cellpool_record>;

// One ratio per listed gatepin, in order. The table (setup or hold) chooses the bound of a
// capacitance range and the load function, whose loads it stores. A cell without input pins
// has no input capacitance: its ratio is 0. Nothing after the ERROR line of the first gatepin
// that is unknown, no component pin or no output (also for an empty list).
std::optional<std::vector<double>> get_gatepins_list_capacitance_ratios(TimingTable& table,
                                                                         const std::vector<hashref>& gatepins,
                                                                         int corner, int step);
// Cin of a component's cell: the mean input pin capacitance (from the rise and fall values when
// the plain ones sum to 0); 0 for a cell without inputs. False after an ERROR line.
bool get_component_input_capacitance(const TimingTable& table, hashref component, int corner, int step, double& cin);

// True for a used gatepin that is an output pin of a component.
bool gatepin_is_component_output(hashref g, int step);

// Appends the component output pins of the worst setup path, then refreshes every entry's cost.
void init_cellpool_critical_path(cellpool& pool, int step);
// Appends the component output pins bound to the critical cycle's events, node by node, each pin once, then
// refreshes every entry's cost.
void init_cellpool_critical_cycle(cellpool& pool, int step);
// Every entry's cost becomes its corner-0 setup ratio; an entry whose ratio changed is
// available again. Costs stay as they are when the ratios cannot be computed.
void refresh_cellpool_costs(cellpool& pool, int step);
// "Pins for optimisation are:" and one line per entry.
void dump_cellpool_opt(const cellpool& pool, int step);

// Netlist edits and the incremental timing of their flow step: every edit (a buffer inserted
// or removed, a component added, replicated or triplicated, pins swapped, a cell resized or
// moved, a net repaired for fanout) queues what it changed in the setup and hold queues, so
// that the next incremental update gives the figures of a full timing of the edited netlist.
// The netlist edits report the gatepins they touched through their listener; commands that
// change a cell's place without touching its connections call queue_edited_gatepins.
#pragma once

#include <vector>

#include "netlist/tables/keyed_table.h"

// Queues, in both timing tables of `step` (those that exist), each given gatepin that is a
// component pin or a top-level port, and every flat driver of it: a driver for the delay update
// (its load and wires changed), a cell input for the outputs of its cell (their arcs), and both
// for the required-time update (a driver's cell inputs see another delay, a receiver another
// wire).
void queue_edited_gatepins(int step, const std::vector<hashref>& gatepins);
// The gatepins of every pin of a component, for queue_edited_gatepins.
std::vector<hashref> component_gatepins(hashref component, int step);

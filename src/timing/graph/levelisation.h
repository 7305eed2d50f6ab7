// Stand-alone levelisation of a flow step's netlist: every gatepin reached from a timing start
// point (a top-level input, an output of a flip-flop cell, one whose library cell name contains
// `libffname`) gets the number of stages from a start point, the largest for the setup
// analysis and the smallest for the hold analysis, with the gatepin it was reached through.
#pragma once

#include <cstdint>
#include <string>

#include "netlist/tables/keyed_table.h"

// Largest level found, or -1 after an error (then no level table is left). The level table
// (llgatepinhash / lsgatepinhash) stays for the reports and the incremental queues.
int64_t levelise_longest_path(int step);
int64_t levelise_shortest_path(int step);

// Gives every top-level output the level of the cell output that drives it, and that driver as
// its previous gatepin; the port becomes the deepest gatepin when the deepest one is the
// driver's previous gatepin. 0, or -1 after its error line (levels copied so far stay).
int insert_toplevel_POs_to_llgatepinhash(int step, hashref& deepest);
int insert_toplevel_POs_to_lsgatepinhash(int step, hashref& deepest);

// Releases both level tables, the heap and its lookup.
void clear_levelisation_data();


// Console listings of the library tables (the session's `library`).
#pragma once

#include "netlist/tables/keyed_table.h"

// The output, input and common library pin-name lists.
void dump_pinnames();
// Grid, sites and every cell with its pins (direction letters I, O, U, IO).
void dump_libhash();
// The same with every pin's shapes per layer.
void dump_libhash_pinshapes();
// Every layer with all its values and capacitance table.
void dump_liblayerhash();
// Every site in file order between divider lines.
void dump_lefsites();
// One layer between divider lines.
void print_liblayer(hashref layer);
// A layer's capacitance-table alias and rows, when it has them.
void print_liblayer_captable(hashref layer);
// One cell with its pins, their shapes and the smallest shape coordinates of each pin.
void print_libcell_info(hashref cell);

// The marks set_false_path leaves on the pins it names: candidate bits that the false-path walks
// of the next timing run turn into false rise / fall bits. On the setup side a start or end pin
// must be able to start or end a timing path, and a start pin's net receivers are marked too.
#pragma once

#include "netlist/tables/keyed_table.h"

class TimingTable;

// ORs `bits` (false_path_bit candidates) into the pin's word, building the table of the step when
// absent: 1, or -1 after the ERROR line of a pin that is no component pin or top-level port, or
// that cannot start (from bits) or end (to bits) a path; the bits stay on the pin and are
// dropped by the next run's masking. The same on the setup and the hold table.
int insert_false_path_gatepin(TimingTable& table, hashref g, int bits, int step);
int insert_false_path_gatepin_longest(hashref g, int bits, int step);
int insert_false_path_gatepin_shortest(hashref g, int bits, int step);

// Turns the candidate marks of the active requests of the table's analysis (the setup requests
// on the setup table, the hold ones on the hold table) into false rise / fall bits before a
// timing run: a request with only one kind of list marks its own pins; a request with two kinds
// or more takes out of timing the pins all of whose paths are its paths (with edge lists, it
// walks forward from its start pins instead). Every candidate bit is then dropped. 0, or -1
// after the error exit of the table.
int propagate_false_paths_info(TimingTable& table, int step);

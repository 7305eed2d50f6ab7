// Console listings of the CC net model of one flow step. They print and change nothing.
#pragma once

#include <cstdint>

// The name of the step's component (pin-level) extraction mode, without a line end; nothing
// for a value outside 0..5.
void dump_ccstate(int step);
void dump_ccstatep(int step);
// "INFO: Design is in CC State: <mode>." (or the pin-level table's "CC Pins State"), in blue.
void print_cc_state_line(bool pinlevel, int step);
// "UNKNOWN", "INPUT", "OUTPUT" or "INOUT", without a line end.
void dump_iopintypes(int direction);

void dump_cccomponenthash(int step);
void dump_cccomponenthashp(int step);
void dump_moduleportscc(int step);
void dump_moduleportsccp(int step);
void dump_topmodulecomponentshash(int step);
// One port of the recorded module (the blocks of dump_moduleportscc / dump_moduleportsccp).
void dump_moduleportcc(int step, uint64_t port);
void dump_moduleportccp(int step, uint64_t port);

// Every net of the pin-level model (mode 4) with its pins: the list_nets listing.
void dump_ccnets(int step);

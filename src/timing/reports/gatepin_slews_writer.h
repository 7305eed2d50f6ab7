// A Tcl script that sets the annotated rise and fall slew of every gatepin, from a timing table:
// a later run reads it back to time the design with the same slews.
#pragma once

#include <string>

class TimingTable;

// Two "set_annotated_transition -rise|-fall %.7lf <name>" lines per used gatepin (constants
// excepted), the name in user hierarchical form, after the banner of generated scripts.
// 0 when written; -1 after a yellow WARNING when the file cannot be created, or after
// "ERROR: Unable to find Module of Gatepin %s" (the file then holds the lines before it).
int savegatepinslewstcl(const std::string& file, const TimingTable& table, int step);

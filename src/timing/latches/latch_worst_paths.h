// The worst incoming path of every latch that another latch reaches, for a rising and for a
// falling data edge, with its required time, arrival and slack, after the latch iteration has
// settled the departures.
#pragma once

// Prints the report; 0, or -1 when it ended at an unresolvable latch, cell or pin, or missing
// clocks (the sections before stay printed). ICVactive is 0 and the overwrite mode 3 afterwards.
int dump_latch_worst_path_analysis(int corner, int step);

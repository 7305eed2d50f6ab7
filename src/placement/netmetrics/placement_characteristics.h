// The design and placement characteristics block at the head of the placement analytics file:
// counts of modules, gatepins, components, ports and nets, component areas, net fanouts, and the
// core, site and density-bin geometry.
#pragma once

#include <cstdio>

// Writes both sections to `out`. Extracts the CC tables it needs (the component table again in
// mode 4 when it holds another mode, without placement states) and leaves a borrowed port
// module as it found it.
void dump_placement_characteristics(FILE* out, int step);

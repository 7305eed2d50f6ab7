// The per-pulse lists of a SET case. Nearly every case holds a single pulse, and an analysis
// keeps millions of cases: nine std::vectors of one element each cost 216 bytes of headers plus
// nine heap blocks (about 500 bytes for 65 bytes of data). This list keeps its first element
// inline and needs the heap only from the second on: 16 bytes for a one-pulse list.
#pragma once

#include "netlist/tables/inline_list.h"

template <class T>
using pulse_list = inline_list<T, 1>;

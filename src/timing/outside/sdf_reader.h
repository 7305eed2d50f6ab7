// The SDF reader: the interconnect delays of a Standard Delay Format file onto the gatepin
// table of a flow step. It reads a line-oriented subset: the TIMESCALE and the INTERCONNECT
// entries of the file's first interconnect block. Every entry names a driver and a receiver
// gatepin (both created by name when absent) and the connection between them (appended when
// absent); the connection's rise delay entry receives the largest of the entry's values, in
// the unit of the TIMESCALE (scaled by its 10 or 100).
//
// Two calls read a file: the counting pass tells how large a gatepin table the file needs,
// the annotation pass stores onto a table of that size. A file with a syntax error stores
// nothing; so does a file cut short (parentheses left open), an entry without a value, or a
// value that is not a finite number ("nan", "inf", 1e400).
#pragma once

#include <cstdint>
#include <string>

// pass 1: the number of gatepin annotations (two per INTERCONNECT entry counted);
// pass 2: N, the bucket count of the step's gatepin table, which must be built with it;
// other passes: the maximum line only, 0. OUTSIDE_READ_FAILED after the ERROR line.
uint64_t processSDF(const std::string& path, int step, int pass, uint64_t N);

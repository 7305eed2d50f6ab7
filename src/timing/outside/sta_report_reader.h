// The STA text report reader: the full-path timing report of an outside analyser, as text, into
// the path records (`paths`, `numpaths`) of one flow step. Three table layouts are understood:
//   - the "Point Incr Path" layout (point name first, then the stage and path delays),
//   - the "Delay Time Description" layout of the reference analyser's full report (the two
//     delays first, then the transition and the point),
//   - the bordered "Instance | Arc | Cell | Delay | Arrival | Required" layout, whose path
//     header gives the required, arrival and slack times.
// Every point becomes a gatepin of the step (created by name when absent); the stage delay and
// the path delay are stored on the connection between consecutive points (first and second
// delay entry). A record counts only once its path is complete.
//
// Two calls read a file: the counting pass sizes the gatepin table, the annotation pass fills
// it. A file with a syntax error stores nothing.
#pragma once

#include <cstdint>
#include <string>

// pass 1: the estimated number of gatepin annotations; pass 2: N, the bucket count of the
// step's gatepin table (which must be built with it), the step's records replaced by the
// report's; other passes: the maximum line only, 0. OUTSIDE_READ_FAILED after the ERROR line.
uint64_t processSTAreport(const std::string& path, int step, int pass, uint64_t N);

// The SDF writer: the wire delays of every driver-to-receiver connection, the cell delays of
// every component per timing arc, and the timing checks of sequential cells at the current
// slews, as the timing analysis left them in a timing table. Times in ns.
#pragma once

#include <string>

// Writes `file` from the setup table (longest 1) or the hold table. 0 when written, -1 after
// its ERROR or WARNING line (a file started is left as far as it got).
int saveSDF(const std::string& file, int corner, int longest, int step);

// Capacitance-table files: per metal layer its process data (minimum width and spacing,
// thickness, sheet resistance) and a table of per-length capacitances by wire width and
// spacing, read into the LEF layers of the library.
#pragma once

#include <cstdint>
#include <string>

// One pass over a capacitance-table file. Pass 1 reads and checks the file and maps table
// layers onto LEF layers (by name, or by height, recording the table's name as the layer's
// alias); pass 2 stores the process data and the table rows. Returns -1 after a fatal error
// (printed with its line), else 1 when the file names layers unknown to LEF, else 0; `layers`
// receives the number of LAYER blocks of the process-variation section.
int processcaptable(const std::string& path, int pass, uint64_t* layers);

// The load_captable command's work: both passes, all or nothing. Without LEF data, or when a
// pass fails, the layers are left as they were and false is returned after the error line.
bool load_captable_file(const std::string& path);

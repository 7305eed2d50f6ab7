// The design binary snapshot: the netlist tables of one flow step (components, gatepins,
// nets, special nets, modules) in one file, every record at its saved (bucket, slot) so
// that every stored reference stays valid. The library is not in the file: its cell
// references name the same cells only under the same LEF data.
#pragma once

#include <string>

// 0 written; -1 after its message (nothing, or no partial file, left behind).
int savedesignbinary(const std::string& path, int step);
// 0 read; -1 after its message, with the step's design tables cleared. The step must be
// empty.
int processdesignbinary(const std::string& path, int step);

// The design binary snapshot: the netlist tables of one flow step (components, gatepins,
// nets, special nets, modules) in one file, every record at its saved (bucket, slot) so
// that every stored reference stays valid. The library is not in the file: its cell
// references name the same cells only under the same LEF data. The header holds a format
// version and a checksum of the body: another version, or a body that does not match, is
// refused before anything is read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// 0 written; -1 after its message (nothing, or no partial file, left behind).
int savedesignbinary(const std::string& path, int step);
// 0 read, with the module port tables rebuilt and the step's instance and pin totals
// restored; -1 after its message, with the step's design tables cleared. The step must be
// empty. Lists that the Verilog reader could not have built (a loop of submodules, a record
// listed twice, counts that disagree with the lists) are refused.
int processdesignbinary(const std::string& path, int step);

// The checksum that a snapshot's header holds over the body that follows it; `sum` carries
// the value of the bytes before `bytes` when the body comes in pieces.
uint64_t designbinary_checksum(std::string_view bytes, uint64_t sum = 0xcbf29ce484222325ull);

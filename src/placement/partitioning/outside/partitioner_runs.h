// What is passed to the outside partitioners and what is read back: each tool's argument vector
// (run without a shell), the TritonPart script, the result file's name, and the reader of a
// result file that checks every line before anything is taken.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class outside_tool { hmetis, tritonpart, khmetis, patoh, kahypar, mtkahypar };

// The environment variable naming the tool and the tool's name in its messages.
const char* tool_variable(outside_tool t);
const char* tool_name(outside_tool t);

// The argument vector of one run with k partitions (the program first); `fixfile` only for
// hMETIS and khMETIS, when not empty. TritonPart reads "triton_part.tcl".
std::vector<std::string> tool_arguments(outside_tool t, const std::string& program, const std::string& hypergraph,
                                        int k, const std::string& fixfile = "");
// The TritonPart script's text.
std::string triton_part_script(const std::string& hypergraph, int k);
// "<hypergraph>.part.<k>", or for both KaHyPar tools "<hypergraph>.part<k>.epsilon<e>.seed0.KaHyPar"
// with the ratio passed.
std::string result_file_name(outside_tool t, const std::string& hypergraph, int k);
// The argument vector joined for the "system: " line.
std::string joined_arguments(const std::vector<std::string>& argv);

// Reads one partition number (0..k-1) per node from a result file: exactly `nodes` lines, each
// one integer token, the last line with or without its line end. False after the red ERROR line
// that names the file and the line; `parts` is then left empty.
bool read_partition_result(const std::string& path, uint64_t nodes, int k, std::vector<int>& parts);

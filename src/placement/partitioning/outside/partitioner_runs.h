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
// hMETIS and khMETIS, when not empty. `input` is the hypergraph file, or for TritonPart its
// script ("triton_part.tcl").
std::vector<std::string> tool_arguments(outside_tool t, const std::string& program, const std::string& input, int k,
                                        const std::string& fixfile = "");
// The TritonPart script's text: the hypergraph file name is one word of the command whatever
// it holds, quoted as a Tcl list element.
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
// Reads "<node> <cluster>" lines (node 0..nodes-1 at most once, cluster 0..k-1), the last line
// with or without its line end; every node marked in `named` must have its line, the others
// may, and get -1 without one. False after the red ERROR line that names the file and the line
// (or the first node without its line); `parts` is then left empty.
bool read_membership_result(const std::string& path, uint64_t nodes, int k, const std::vector<bool>& named,
                            std::vector<int>& parts);

// The program the environment variable names; empty after the red ERROR line when the variable
// is unset or empty ("Environment variable ... is not set") or names no regular file
// ("Unable to locate <name> executable").
std::string outside_program(const char* variable, const char* name);

// A folder of one run inside the temporary output directory (mode 0700, a name of its own), for
// the tools' input and result files: no file of the user's has their names there, and the
// folder goes with everything the tools left in it when the run ends, however it ends.
class run_folder {
 public:
  // Makes the folder; `made()` false after the red ERROR line when it cannot be made.
  run_folder();
  run_folder(const run_folder&) = delete;
  run_folder& operator=(const run_folder&) = delete;
  ~run_folder();
  bool made() const { return !path_.empty(); }
  // The path of a file of the folder.
  std::string file(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;  // with its trailing "/"
};

// True when the program left a regular file at `path`; else false after "ERROR: <name> wrote
// no result file <path>".
bool written_by_program(const std::string& path, const char* name);

// Runs a program for `name`: prints "system: " with the words joined, runs them (no shell) and
// prints "INFO: <timename> Execution time" with its wall-clock seconds. False after the red
// ERROR line when it could not be started or exited with another status than 0.
bool run_outside_program(const std::vector<std::string>& argv, const char* name, const char* timename);

// The runs of the outside partitioners with the step's component graph: the tool's input is
// written in a run_folder from a numbering made for this run, the tool is run, its
// result checked whole and each part made one level-0 mlcluster of the step in place of its
// mlclusters, and the folder is removed. TCL_OK, or TCL_ERROR after the red ERROR line with the
// old mlclusters kept. The partition counts are the tools' parameters.
int call_hmetis(int fs);
int call_triton_part(int fs);
int call_kmetis(int fs);
int call_patoh(int fs);
int call_kahypar(int fs);
int call_mtkahypar(int fs);
// Node2Vec embeds the graph of the cells and their successors, K-means clusters the embedding
// into Kmeansclustersnumber groups; the same ending as the runs above.
int call_Node2Vec(int fs);

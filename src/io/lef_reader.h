// LEF reader: technology layers, vias, sites and library cells with their pins and pin
// shapes. Each file is read twice: pass 1 counts what the tables need, pass 2 fills tables
// that the caller has built from the sums over all files of the load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netlist/tables/library_tables.h"

// What pass 1 counts in one file.
struct lef_counts {
  uint64_t cells = 0;
  uint64_t sites = 0;
  uint64_t layers = 0;
  uint64_t vias = 0;
};

// State kept across the files of one load (sites of a later file follow those of an earlier one).
struct lef_load_state {
  uint64_t sitecnt = 0;
};

// One pass over one file into `lib`. Pass 1 adds the file's counts to `counts` and returns its
// cell count; pass 2 fills lib's tables (built by the caller) and returns the cell bucket
// count. -1 after the error line(s) when the file cannot be read or is malformed.
int64_t processLEF(const std::string& path, int pass, library_data& lib, lef_counts& counts, lef_load_state& state);

// Both passes over a list of files into an empty `lib`. 0 on success. -1 when a file could not
// be read, is malformed, or (pass 1) declares no cell, site or layer, after its error lines;
// `lib` is then unusable and should be discarded. `emptyfiletext`: the error line for a file
// that declares nothing (null: "ERROR: LEF File Error! No Library Elements, Sites or Layers
// Declared.").
int load_lef_files(const std::vector<std::string>& files, library_data& lib, const char* emptyfiletext = nullptr);

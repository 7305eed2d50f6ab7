// The hierarchical gate-level Verilog of a multi-level hierarchy: a module per cluster with
// members, instantiating its cells (a structural cluster's cells among them) and its member
// clusters, and a top module named like the design's with the top clusters and the cells no
// cluster holds. Wires, ports and connections come from the multi-level port hierarchy.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Every name the file will use, checked before anything is written: two objects whose names
// become one identifier (a "/" of a key made "_", an escaped name equal to a plain one) would
// be connected together. False after the ERROR line naming the first such identifier.
bool check_multilevel_verilog_names(int fs);
// The module of cluster `index` (nothing for an empty record), and the top module. The table of
// multi-level pins must exist.
void write_mlcluster_verilog(FILE* f, uint64_t index, int fs);
void write_topmodule_verilog(FILE* f, int fs);

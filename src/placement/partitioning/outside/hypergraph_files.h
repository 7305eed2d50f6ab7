// The input files of the outside hypergraph partitioners: one node per used component, numbered
// as component_numbering does and written as number + 1. A hyperedge is a top-level port net's
// distinct cells, or a cell with its distinct successors, each written when it joins two or more
// nodes. Headers are written in-process once the counts are known.
#pragma once

#include <cstdint>
#include <string>

#include "placement/partitioning/component_numbering.h"

enum class hypergraph_format { hmetis, khmetis, mtkahypar, kahypar, patoh };

struct hypergraph_counts {
  uint64_t edges = 0, nodes = 0, pins = 0;
};

// The base of a run's file names: the top module's name, with "_" for each "/" an escaped name
// may hold, so that every name is a file of the run's own folder.
std::string run_file_base(int step);
// "<base>.hgr" (hMETIS, khMETIS) or "<base>.txt" (the others).
std::string hypergraph_file_name(hypergraph_format f, int step);

// Writes the file from the step's successor CCs and pin-level port table; the port nets only
// when `ionets` (and the table exists, else its ERROR line and none). Prints "Weighted Nodes
// Assigned", "hyperedges Created". False after the tool's ERROR line when it cannot be written.
bool write_hypergraph_file(const std::string& path, hypergraph_format f, bool ionets, const component_numbering& n,
                           int step, hypergraph_counts& counts);

// A fix file that leaves every node free: "-1" per node. False after `errorline`.
bool write_fix_components_file(const std::string& path, uint64_t nodes, const char* errorline);

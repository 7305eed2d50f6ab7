// Flat bipartition of the used components of one flow step into partitions 0 and 1 by
// Fiduccia-Mattheyses passes: fewer cut nets while the area ratio 0/1 stays inside
// [areabalance, 1/areabalance]. The nets are the top-level port nets (their I/O pins a fixed
// member of partition 0) and the output-pin nets of the pin-level model, a net that also reaches
// a top-level output counted once, with its port. The same engine runs over bins of the core:
// only a bin's components move, with the bin's area balance, and the cut is that of the whole
// design (or, greedy, of the nets cut down to the bin).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netlist/tables/keyed_table.h"

extern double areabalance;      // 0.8
extern int randombalancetype;   // 1: even component areas
extern uint64_t partbinsx, partbinsy;
// Recount the bins' cut and gains over the whole design at every step, as a check of the
// incremental recount (same output).
extern bool partitionfullrecount;
// Keep the gain heap's records as two fields even where they would pack into one word (designs
// of 2^20 - 1 cells or more take them so), as a check of the packed records (same output).
extern bool partitionwideheaprecords;
// Run every pass until no node is left to move, as a check of the passes ended once no later
// move can cut fewer nets (same output).
extern bool partitionwholepasses;

// The result of a run: the partition of every used component, in table order.
struct flat_partition_result {
  std::vector<hashref> components;
  std::vector<uint8_t> side;
  uint64_t cutsize = 0;
};

enum class flat_partition_kind { whole, bins, greedy_bins };

// Needs the step's pin-level successor model, component CCs and pin-level port table (the
// command extracts them). False after its ERROR line when a table is missing.
bool run_flat_partition(int step, flat_partition_kind kind, flat_partition_result& out);

// The result file: banner, design, format line, then "<instance path> <partition>" per used
// component. False after its WARNING or ERROR line. With `names`, the instance paths it wrote,
// in the result's order.
bool dump_component_partitions(const std::string& path, const flat_partition_result& r, int step,
                               std::vector<std::string>* names = nullptr);

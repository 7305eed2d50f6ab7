// The two breadth-first frontiers that level-by-level traversals share (constant propagation,
// false paths, required times): the current frontier is read from its read position, the next
// one is appended to; when the current one is exhausted the next one takes its place.
//
//   while (replace_current_with_successors_BFS_arrays() > 0)  // after seeding the next one
//     while (get_currentoutputgatepin(b, s) == 1) ... insert_successoroutputgatepin(...);
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

struct bfs_frontiers {
  std::vector<hashref> current;  // entry count = current.size()
  uint64_t currentindex = 0;     // read position
  std::vector<hashref> next;     // write position = next.size()
};
extern bfs_frontiers bfsfrontiers;

// Both frontiers released and empty.
void init_BFS_arrays();
// Appends a gatepin to the next frontier.
void insert_successoroutputgatepin(uint64_t bucket, int slot);
// 1 and the gatepin at the read position (advancing it); -1 with bucket 0 when exhausted.
int get_currentoutputgatepin(uint64_t& bucket, int& slot);
// The next frontier becomes the current one (read from its start), the next one empty;
// returns the new entry count.
uint64_t replace_current_with_successors_BFS_arrays();
void clear_currentoutputgatepins_BFS_arrays();
void clear_successoroutputgatepins_BFS_arrays();
// Both, the next frontier first.
void clear_BFS_arrays();
// "Successor: %s, Level %lu" for every entry of the next frontier (its longest-path level).
void dump_successors_array();

// What the timing walks need to know of a library cell, looked up once per cell and corner
// during a walk.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "netlist/tables/keyed_table.h"

struct cell_facts {
  int celltype = 2;           // timinghash_cell_type; combinational without timing data
  int seqtype = 0;            // liberty_seqgroup_type
  bool risingflipflop = false;  // a flip-flop group whose clocked_on has no "!"
  int datapin = -1;           // a flip-flop group's next_state pin (a longer next_state: D); -1 none
  std::vector<int> inputs;    // library input pins with timing data at the corner
  std::vector<int> outputs;   // library output pins
  std::vector<int> pins;      // library input and output pins
  std::vector<char> isoutput;  // per library pin
  bool sequential() const { return celltype == 1; }
  bool latch() const { return celltype == 1 && seqtype == 3; }
};

class cell_facts_cache {
 public:
  explicit cell_facts_cache(int corner) : corner_(corner) {}
  // The facts of a library cell (an empty record for an unknown cell). Asked at nearly every
  // pin of every walk: a cell found before is one look-up here.
  const cell_facts& get(hashref libcell) {
    if (!libcell.none() && libcell.slot >= 0 && libcell.slot < HASHDEPTH) {
      const size_t key = size_t(libcell.bucket) * HASHDEPTH + size_t(libcell.slot);
      if (key < index_.size() && index_[key]) return *index_[key];
    }
    return find(libcell);
  }

 private:
  const cell_facts& find(hashref libcell);
  int corner_;
  // Records only for the cells asked about (a design uses few of a library's slots), found
  // through a small index by slot; a deque, so that handed-out references stay valid.
  std::deque<cell_facts> facts_;
  std::vector<const cell_facts*> index_;  // by bucket * HASHDEPTH + slot: null unknown
};

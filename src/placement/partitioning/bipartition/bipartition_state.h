// The working state of the Fiduccia-Mattheyses bipartition of one tree node: per mlobject of
// the partitioning level its side, lock, flags and four gains; a max-heap of the movable
// mlobjects by heap value with a lookup from mlobject to heap position; the log of one pass's
// tentative moves. Also the heap value, the cut size and gains of a bipartition and their
// incremental update, and the cost functions that end moves and passes.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/flow_step.h"

struct mlobjectbipartlist_record {
  int8_t partition = -1;        // side 0 or 1; -1 unset
  int8_t actualpartition = -1;  // the side committed last
  int8_t locked = 0;            // moved in the current pass
  int8_t considered = -1;       // 1 in the node being split, 0 released, -1 never considered
  int8_t movable = -1;          // 1 movable, 0 fixed, -1 not set
  int64_t gain = 0;             // in the unit of the cut size
  int64_t weightedgain = 0;     // counted with the connection weights
  double timinggain = 0;
  double userdefinedgain = 0;
};

struct mlobjectbipartheap_record {
  double value = 0;
  int64_t gain = 0;
  int64_t weightedgain = 0;
  double area = 0;
  double timinggain = 0;
  double userdefinedgain = 0;
  uint64_t mlobject = 0;
  int8_t side = -1;  // the mlobject's side when keyed: a node leaves the heap before it moves
};

struct mlobjectbipartitionlog_record {
  int64_t cutsize = 0;
  int64_t gain = 0;
  double LHSarea = 0, RHSarea = 0;
  uint32_t mlobject = 0;
  uint64_t LHScount = 0, LHSminimum = 0, RHScount = 0, RHSminimum = 0;
};

extern per_flow_step<std::vector<mlobjectbipartlist_record>> mlobjectbipartlist;
// 1-based nodes; node 0 unused. Empty = no heap. The index is the next free position (0: empty).
extern per_flow_step<std::vector<mlobjectbipartheap_record>> mlobjectbipartheap;
extern per_flow_step<uint64_t> mlobjectbipartheapindex;
extern per_flow_step<std::vector<uint64_t>> mlobjectbipartheaplookup;  // heap position, 0 = not in it
extern per_flow_step<std::vector<mlobjectbipartitionlog_record>> mlobjectbipartitionlog;

// Which heap positions hold a node of side 0, of side 1 (and of any other side), one bit each,
// with the smallest and largest area the heap has held since it was last emptied. Whether a
// move is feasible depends on the mlobject only through its side and its area, monotonely in
// the area; so when the smallest area fails for a side no node of that side is feasible, and
// the FM pass steps over that side's positions a word at a time instead of testing each of
// them. The heap keeps it current on every write.
struct bipartheap_positions {
  std::vector<uint64_t> bits[3];  // side 0, side 1, any other side
  double smallest = 0, largest = 0;
  void reset(uint64_t positions);
  void clear();
  void set(uint64_t p, int side, double area) {
    const uint64_t w = p >> 6, b = uint64_t(1) << (p & 63);
    if (w >= bits[0].size()) return;
    const int k = side == 0 ? 0 : side == 1 ? 1 : 2;
    for (int i = 0; i < 3; ++i) bits[i][w] = i == k ? bits[i][w] | b : bits[i][w] & ~b;
    if (area < smallest) smallest = area;
    if (area > largest) largest = area;
  }
  void unset(uint64_t p) {
    const uint64_t w = p >> 6, b = uint64_t(1) << (p & 63);
    if (w >= bits[0].size()) return;
    for (auto& v : bits) v[w] &= ~b;
  }
  void unset_all();
};
extern per_flow_step<bipartheap_positions> mlobjectbipartheappositions;

// The areas of the node's mlobjects by level index while one node is split (NaN for the
// others): the heap keys a node with its area on every insertion, and a component's area lies
// two records away.
extern per_flow_step<std::vector<double>> mlobjectbipartareas;
void cache_mlobjectbipart_areas(const std::vector<uint64_t>& ids, int fs);
void clear_mlobjectbipart_areas(int fs);
double mlobjectbipart_area(uint64_t m, int fs);

// ---- heap ---------------------------------------------------------------------------------
void init_mlobjectbipartheap(uint64_t n, int fs);
void clear_mlobjectbipartheap(int fs);
void empty_mlobjectbipartheap(int fs);
void mlobjectbipartheap_insert(uint64_t m, int fs);
void mlobjectbipartheap_heapify(uint64_t p, int fs);
// The last node takes the freed position and moves up or down to where it belongs.
int mlobjectbipartheap_direct_delete(uint64_t p, int fs);
int64_t mlobjectbipartheap_extract_max(uint64_t& m, int fs);
int64_t get_mlobjectbipartheapnode(uint64_t& m, uint64_t p, int fs);
int dump_mlobjectbipartheap(int fs);
// True when every node's parent has a value not below its own, the lookup names each node and
// the positions' sides are the nodes' sides.
bool mlobjectbipartheap_is_consistent(int fs);

// ---- lookup and list ------------------------------------------------------------------------
void create_mlobjectbipartheaplookup(int fs);
void init_mlobjectbipartheaplookup(int fs);
void clear_mlobjectbipartheaplookup(int fs);
void init_mlobjectbipartlist(int fs);
void clear_mlobjectbipartlist(int fs);
void insert_mlobjectbipartlist_considered_mlobjects(const std::vector<uint64_t>& ids, int fs);
void insert_mlobjectbipartlist_movable_mlobjects(const std::vector<uint64_t>& ids, int fs);
void dump_mlobjectbipartlist(int fs);

// ---- log ----------------------------------------------------------------------------------
void insert_move_mlobjectbipartitionlog(int64_t cutsize, int64_t gain, uint64_t mlobject, uint64_t RHScount,
                                        uint64_t RHSminimum, uint64_t LHScount, double LHSarea, double RHSarea,
                                        uint64_t LHSminimum, int fs);
void clear_mlobjectbipartitionlog(int fs);
int dump_mlobjectbipartitionlog(int fs);
int mlobjectbipartheap_mlobjectbipartlist_verification(int fs);

// ---- heap values, gains and cut -----------------------------------------------------------
double mlobjects_partitioning_heap_value_calculation(int64_t weightedgain, int fs, double area, double timinggain,
                                                     double userdefinedgain);
// The ranges of the level the scaled heap values are taken over.
void compute_mlobjects_level_ranges(int fs);
// Cut size of the considered mlobjects, their counts per side added to c0 and c1, and every
// star's contribution added to the gains. 1, 0 on an error, -1 on a side that is neither 0 nor 1.
int extract_bipartition_cutsize_and_gains_mlobjects(int IOsincluded, uint64_t ports, uint64_t& cutsize, uint64_t& c0,
                                                    uint64_t& c1, int fs);
struct bipart_star {
  std::vector<uint64_t> ids;  // the centre first
  std::vector<uint64_t> weights;
  std::vector<double> timing;
  std::vector<double> userdefined;
  void clear() {
    ids.clear();
    weights.clear();
    timing.clear();
    userdefined.clear();
  }
};
// Appends the centre and its considered successor-side targets; 0 on a zero weight with
// weights active.
int get_mlobjectsCCs_connections_bipart(uint64_t c, bipart_star& star, int fs);
void get_mlobjectsCCs_partitions_bipart(const std::vector<uint64_t>& ids, std::vector<int>& sides, int fs);
int update_mlobjectbipartheap_mlobjectbipartlist_gains_per_flyline(const bipart_star& star, const std::vector<int>& sides,
                                                                   int s, int fs);
int update_mlobjectbipartheap_mlobjectbipartlist_gains_per_CCs(const bipart_star& star, const std::vector<int>& sides,
                                                               int s, int fs);
int update_mlobjectbipartheap_mlobjectbipartlist_gains(const bipart_star& star, const std::vector<int>& sides, int s,
                                                       int fs);
void insert_mlobjectbipartlist_gains_mlobjectbipartheap(int fs);

int bipart_FM_tentative_moves_cost_function(int64_t gain, uint64_t cutsize, uint64_t lowest, int fs);
int bipart_FM_iterations_cost_function(uint64_t newcut, uint64_t previouscut, int fs);
int kwaypart_FM_tentative_moves_cost_function(int64_t gain, uint64_t cutsize, uint64_t lowest, int fs);
int kwaypart_FM_iterations_cost_function(uint64_t newcut, uint64_t previouscut, int fs);

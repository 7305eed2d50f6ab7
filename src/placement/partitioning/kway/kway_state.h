// The working state of the k-way refinement of one level: per mlobject its partition, the
// partition committed at the start of the iteration, its lock and flags and four gains toward
// every partition; a max-heap of tentative moves (mlobject, destination) with a lookup from
// every such pair to its heap position; the log of one iteration's moves. Also the k-way cut
// size, the gains counted from scratch and kept up to date move by move, and the move itself.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/flow_step.h"
#include "placement/partitioning/bipartition/bipartition_state.h"

struct mlobjectkwaypartheap_record {
  double value = 0;
  uint64_t mlobject = 0;
  int32_t destination = 0;
};

struct mlobjectkwaypartlist_record {
  int32_t partition = -1;
  int32_t actualpartition = -1;  // committed at the start of the iteration
  int32_t locked = 0;
  int32_t movable = 0;
  int32_t considered = 0;
  std::vector<int64_t> NWG;  // per destination; the entry at the own partition means nothing
  std::vector<int64_t> WG;
  std::vector<double> T;
  std::vector<double> UD;
};

struct mlobjectkwaypartitionlog_record {
  uint64_t cutsize = 0;
  int64_t gain = 0;
  int32_t destination = 0;
  std::vector<double> areas;  // the k partition areas after the move
  uint64_t mlobject = 0;
};

// 1-based nodes; node 0 unused. Empty vector = no heap. The index is the next free position
// (0: empty).
extern per_flow_step<std::vector<mlobjectkwaypartheap_record>> mlobjectkwaypartheap;
extern per_flow_step<uint64_t> mlobjectkwaypartheapsize;
extern per_flow_step<uint64_t> mlobjectkwaypartheapindex;
// lookup[m * k + d]: heap position of the pair (m, d), 0 for none.
extern per_flow_step<std::vector<uint64_t>> mlobjectkwaypartheaplookup;
extern per_flow_step<uint64_t> mlobjectkwaypartheaplookupsize;
extern per_flow_step<std::vector<mlobjectkwaypartlist_record>> mlobjectkwaypartlist;
extern per_flow_step<std::vector<mlobjectkwaypartitionlog_record>> mlobjectkwaypartitionlog;

// ---- heap ---------------------------------------------------------------------------------
void init_mlobjectkwaypartheap(uint64_t capacity, int fs);
void clear_mlobjectkwaypartheap(int fs);
void create_mlobjectkwaypartheaplookup(int fs);
void init_mlobjectkwaypartheaplookup(int fs);
void clear_mlobjectkwaypartheaplookup(int fs);
void empty_mlobjectkwaypartheap(int fs);
void mlobjectkwaypartheap_insert(uint64_t m, int d, int fs);
void mlobjectkwaypartheap_update(uint64_t p, uint64_t m, int d, int fs);
void mlobjectkwaypartheap_heapify(uint64_t p, int fs);
int mlobjectkwaypartheap_direct_delete(uint64_t p, int fs);
int64_t mlobjectkwaypartheap_extract_max(uint64_t& m, int& d, int fs);
int64_t get_mlobjectkwaypartheapnode(uint64_t& m, int& d, uint64_t p, int fs);
// The heap value of the pair (m, d) from the current gains.
double mlobjectkwaypart_heap_value(uint64_t m, int d, int fs);
int dump_mlobjectkwaypartheap(int fs);

// ---- list and candidates -------------------------------------------------------------------
void init_mlobjectkwaypartlist(const std::vector<uint64_t>& considered, int fs);
void clear_mlobjectkwaypartlist(int fs);
int insert_mlobjects_partitions_into_mlobjectkwaypartlist(int fs);
void insert_mlobjectkwaypartlist_movable_mlobjects(const std::vector<uint64_t>& ids, int fs);
int insert_mlobjectkwaypartlist_gains_mlobjectkwaypartheap(int fs);
void dump_mlobjectkwaypartlist(int fs);
int mlobjectkwaypartheap_mlobjectkwaypartlist_verification(int fs);

// ---- log ----------------------------------------------------------------------------------
void insert_move_mlobjectkwaypartitionlog(uint64_t cutsize, int64_t gain, uint64_t m, int d,
                                          const std::vector<double>& areas, int fs);
void clear_mlobjectkwaypartitionlog(int fs);
int dump_mlobjectkwaypartitionlog(int fs);

// ---- cut size, gains and moves ---------------------------------------------------------------
// Cut size and every gain of the considered mlobjects, added to the gains (which start at 0).
int extract_kwaypartition_cutsize_and_gains_mlobjects(uint64_t& cutsize, int fs);
// Appends the star of an mlobject: itself, then its considered successor-side targets.
int get_mlobject_CCs_kwaypart(uint64_t m, bipart_star& star, int fs);
void get_mlobject_CCs_partitions_kwaypart(const std::vector<uint64_t>& ids, std::vector<int>& parts, int fs);
int update_mlobjectkwaypartheap_mlobjectkwaypartlist_gains_per_flyline(const bipart_star& star,
                                                                       const std::vector<int>& parts, int s, int fs);
int update_mlobjectkwaypartheap_mlobjectkwaypartlist_gains_per_CCs(const bipart_star& star,
                                                                   const std::vector<int>& parts, int s, int fs);
int update_mlobjectkwaypartheap_mlobjectkwaypartlist_gains(const bipart_star& star, const std::vector<int>& parts,
                                                           int s, int fs);
// Moves m to d (locking it) and brings every affected gain and heap node up to date.
int swap_mlobject_kwaypartition(uint64_t m, int d, int fs);

// Every k-way table of the flow step.
void clear_kwaypartition_state(int fs);

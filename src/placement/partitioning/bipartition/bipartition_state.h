// The working state of the Fiduccia-Mattheyses bipartition of one tree node: per mlobject of
// the partitioning level its side, lock, flags and four gains; a max-heap of the movable
// mlobjects by heap value with a lookup from mlobject to heap position; the log of one pass's
// tentative moves. Also the heap value, the cut size and gains of a bipartition and their
// incremental update, and the cost functions that end moves and passes.
#pragma once

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "netlist/tables/flow_step.h"
#include "shell/shell_state.h"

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

// One heap node as a whole: its key, what it copied of the mlobject when inserted, the mlobject.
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
// A heap position holds what sifting compares and the candidate search tests: the key, the
// area, the mlobject and its side. The rest of the node (mlobjectbipartheap_copy) stays with the
// mlobject, which is in the heap at most once: a sift step moves 24 bytes instead of a whole
// node, and the search reads the positions front to back without visiting the mlobjects.
struct mlobjectbipartheap_slot {
  double value = 0;
  double area = 0;
  uint32_t mlobject = 0;
  int8_t side = -1;
};
struct mlobjectbipartheap_copy {
  int64_t gain = 0, weightedgain = 0;
  double timinggain = 0, userdefinedgain = 0;
};

// A connection of the node being split as the pass reads it: the target's level index and the
// weight as the gains count it (1 with weights off). Its timing and user-defined amounts lie
// apart (bipart_packed_amounts): a node's are mostly all alike (no timing weights, or weights
// off), and then the copy holds them once.
struct bipart_packed_connection {
  uint32_t target = 0;
  uint32_t weight = 0;
};
struct bipart_packed_amount {
  double timing = 0, userdefined = 0;
};
// The timing and user-defined amounts of the node's packed connections: one pair for all, or a
// pair per connection beside the copy.
struct bipart_packed_amounts {
  const bipart_packed_connection* base = nullptr;
  const bipart_packed_amount* each = nullptr;  // null: every connection has `all`
  bipart_packed_amount all;
  const bipart_packed_amount& of(const bipart_packed_connection* k) const { return each ? each[k - base] : all; }
};
// Where a member's connections lie in the node's packed copy: its successor side, then its
// predecessor side. `begin` is `unpacked` for an mlobject outside the copy.
struct bipart_packed_row {
  static constexpr uint64_t unpacked = ~uint64_t(0);
  uint64_t begin = unpacked;
  uint32_t successors = 0, predecessors = 0;
};

struct mlobjectbipartitionlog_record {
  int64_t cutsize = 0;
  int64_t gain = 0;
  double LHSarea = 0, RHSarea = 0;
  uint32_t mlobject = 0;
  uint64_t LHScount = 0, LHSminimum = 0, RHScount = 0, RHSminimum = 0;
};

// Which heap positions hold a node of side 0, of side 1 (and of any other side), one bit each,
// with the smallest and largest area the heap has held since it was last emptied. Whether a
// move is feasible depends on the mlobject only through its side and its area, monotonely in
// the area; so when the smallest area fails for a side no node of that side is feasible, and
// the FM pass steps over that side's positions a word at a time instead of testing each of
// them. The heap keeps it current on every write.
struct bipartheap_positions {
  // Per 64 positions the words of side 0, side 1 and any other side, side by side: a heap write
  // touches one place.
  std::vector<std::array<uint64_t, 3>> words;
  double smallest = 0, largest = 0;
  void reset(uint64_t positions);
  void clear();
  uint64_t bits(int k, uint64_t w) const { return words[w][size_t(k)]; }
  void set(uint64_t p, int side) {
    if ((p >> 6) < words.size()) set_in(words[p >> 6], p, side);
  }
  // Position p's bit in its word triple v set for this side only.
  static void set_in(std::array<uint64_t, 3>& v, uint64_t p, int side) {
    const uint64_t b = uint64_t(1) << (p & 63);
    const int k = side == 0 ? 0 : side == 1 ? 1 : 2;
    for (int i = 0; i < 3; ++i) v[size_t(i)] = i == k ? v[size_t(i)] | b : v[size_t(i)] & ~b;
  }
  // An area the heap now holds.
  void hold(double area) {
    if (area < smallest) smallest = area;
    if (area > largest) largest = area;
  }
  void unset(uint64_t p) {
    const uint64_t w = p >> 6, b = uint64_t(1) << (p & 63);
    if (w >= words.size()) return;
    for (auto& v : words[w]) v &= ~b;
  }
  void unset_all();
  // The area range forgotten, the words left (all clear already).
  void unset_all_but_words() {
    smallest = DBL_MAX;
    largest = -DBL_MAX;
  }
};
// How many stretches a node of this many mlobjects is cut into for the work around its moves that
// its members can share: more than 1 only for a large node split alone on the driver's thread
// (outside a parallel region, with the run's threads idle). Inside the threaded driver's team the
// other nodes keep the threads busy, and a node's stretches handed out there came out no faster.
uint64_t bipartition_node_stretches(uint64_t members);
// body(c) for every stretch c < n on up to maxthreads threads. The body reaches its tables through
// what it was given, never the thread's active set: it runs on other threads.
template <class F>
void bipartition_node_parallel(uint64_t n, const F& body) {
  const int threads = std::max(1, std::min(maxthreads, int(std::min<uint64_t>(n, 1024))));
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (threads > 1)
  for (int64_t c = 0; c < int64_t(n); ++c) body(uint64_t(c));
}
// The tables one bipartition works on, per flow step. The flow steps' own set serves every
// thread but the workers of the threaded driver: each of those points at a private set while it
// splits its nodes, so that nodes split side by side never share a list record, heap or log.
struct bipartition_tables {
  per_flow_step<std::vector<mlobjectbipartlist_record>> list;
  // 1-based nodes; node 0 unused. Empty = no heap. The index is the next free position (0: empty).
  per_flow_step<std::vector<mlobjectbipartheap_slot>> heap;
  per_flow_step<std::vector<mlobjectbipartheap_copy>> heapcopies;  // by mlobject
  per_flow_step<std::vector<mlobjectbipartheap_slot>> heapkeyed;  // a large node's nodes keyed side by side
  per_flow_step<uint64_t> heapindex{};
  per_flow_step<std::vector<uint32_t>> heaplookup;  // heap position, 0 = not in it
  per_flow_step<std::vector<mlobjectbipartitionlog_record>> log;
  // The ranges heap values are scaled to, taken over the level at the start of a split.
  per_flow_step<int64_t> minimumlevelgain{}, maximumlevelgain{};
  per_flow_step<double> minimumlevelarea{}, maximumlevelarea{};
  per_flow_step<double> minimumleveltimingweight{}, maximumleveltimingweight{};
  per_flow_step<double> minimumleveluserdefinedweight{}, maximumleveluserdefinedweight{};
  per_flow_step<bipartheap_positions> positions;
  per_flow_step<std::vector<double>> areas;
  per_flow_step<std::vector<uint64_t>> members;
  per_flow_step<std::vector<bipart_packed_connection>> packed;
  per_flow_step<std::vector<bipart_packed_amount>> packedamounts;  // empty: packedamount for all
  per_flow_step<bipart_packed_amount> packedamount{};
  per_flow_step<std::vector<bipart_packed_row>> packedrows;  // by mlobject of the level
  per_flow_step<bool> packedoutsiders{};  // a packed target is considered but not of the node
  // The level's area range, taken once per list: areas do not change while a level is split.
  per_flow_step<bool> arearangeknown{};
  per_flow_step<double> levelareaminimum{}, levelareamaximum{};
};
extern bipartition_tables flowstep_bipartition_tables;
// Constant-initialised, so reading it costs no initialisation check.
inline thread_local bipartition_tables* thread_bipartition_tables = nullptr;
inline bipartition_tables& active_bipartition_tables() {
  bipartition_tables* t = thread_bipartition_tables;
  return t ? *t : flowstep_bipartition_tables;
}
// A table of the active set, indexed by the flow step like the other per-step tables.
template <class T, per_flow_step<T> bipartition_tables::*member>
struct bipartition_table {
  T& operator[](int fs) const { return (active_bipartition_tables().*member)[std::size_t(fs)]; }
};
inline constexpr bipartition_table<std::vector<mlobjectbipartlist_record>, &bipartition_tables::list> mlobjectbipartlist{};
inline constexpr bipartition_table<std::vector<mlobjectbipartheap_slot>, &bipartition_tables::heap> mlobjectbipartheap{};
inline constexpr bipartition_table<std::vector<mlobjectbipartheap_copy>, &bipartition_tables::heapcopies>
    mlobjectbipartheapcopies{};
inline constexpr bipartition_table<uint64_t, &bipartition_tables::heapindex> mlobjectbipartheapindex{};
inline constexpr bipartition_table<std::vector<uint32_t>, &bipartition_tables::heaplookup> mlobjectbipartheaplookup{};
inline constexpr bipartition_table<std::vector<mlobjectbipartitionlog_record>, &bipartition_tables::log>
    mlobjectbipartitionlog{};
inline constexpr bipartition_table<int64_t, &bipartition_tables::minimumlevelgain> minimumlevelgain{};
inline constexpr bipartition_table<int64_t, &bipartition_tables::maximumlevelgain> maximumlevelgain{};
inline constexpr bipartition_table<double, &bipartition_tables::minimumlevelarea> minimumlevelarea{};
inline constexpr bipartition_table<double, &bipartition_tables::maximumlevelarea> maximumlevelarea{};
inline constexpr bipartition_table<double, &bipartition_tables::minimumleveltimingweight> minimumleveltimingweight{};
inline constexpr bipartition_table<double, &bipartition_tables::maximumleveltimingweight> maximumleveltimingweight{};
inline constexpr bipartition_table<double, &bipartition_tables::minimumleveluserdefinedweight>
    minimumleveluserdefinedweight{};
inline constexpr bipartition_table<double, &bipartition_tables::maximumleveluserdefinedweight>
    maximumleveluserdefinedweight{};
inline constexpr bipartition_table<bipartheap_positions, &bipartition_tables::positions> mlobjectbipartheappositions{};


// The areas of the node's mlobjects by level index while one node is split (NaN for the
// others): the heap keys a node with its area on every insertion, and a component's area lies
// two records away.
inline constexpr bipartition_table<std::vector<double>, &bipartition_tables::areas> mlobjectbipartareas{};
// The mlobjects of the node being split in level order, the order the scans over the level took
// them in; empty outside a split, where those scans cover the whole level. A deep node of a
// large level then costs what its own mlobjects and connections cost, not what the level does.
inline constexpr bipartition_table<std::vector<uint64_t>, &bipartition_tables::members> mlobjectbipartmembers{};
// Readies the tables for splitting the node of these mlobjects: its members in level order,
// their lookup entries 0, their areas cached and their considered connections packed. The
// level-sized lookup, area cache and packed rows are made once per list and reset entry by
// entry afterwards.
void begin_mlobjectbipart_node(const std::vector<uint64_t>& ids, int fs);
// Makes the level-sized tables of the active set as the first node split on them would, with room
// for this many packed connections: a worker's pages are then faulted in side by side before the
// root is split rather than one worker after the other on the path of the first depths.
void prepare_mlobjectbipart_tables(int fs, uint64_t connections);
// The node's entries reset and its members forgotten.
void end_mlobjectbipart_node(int fs);
// The mlobjects a scan over the level visits, in level order: the node's members while a node is
// split, else every mlobject of the level.
class mlobjectbipart_scan {
 public:
  explicit mlobjectbipart_scan(int fs) {
    const std::vector<uint64_t>& m = mlobjectbipartmembers[fs];
    members_ = m.empty() ? nullptr : &m;
    size_ = members_ ? m.size() : mlobjectbipartlist[fs].size();
  }
  uint64_t size() const { return size_; }
  uint64_t operator[](uint64_t j) const { return members_ ? (*members_)[j] : j; }

 private:
  const std::vector<uint64_t>* members_ = nullptr;
  uint64_t size_ = 0;
};
void clear_mlobjectbipart_areas(int fs);
double mlobjectbipart_area(uint64_t m, int fs);
// A member's connections to considered mlobjects of the level, both sides, in the graph's order,
// while a node is split: a move reads its mlobject's connections from one compact row instead of
// the graph's records (a record, its list and a 64-byte connection each, every target's record
// tested). Null outside a split, for an mlobject outside the node, or when the node has a
// connection the copy cannot hold (a zero weight counted, a weight or index past 32 bits): the
// graph is read then, with its errors.
inline const bipart_packed_row* mlobjectbipart_packed_row(uint64_t m, int fs) {
  const auto& rows = active_bipartition_tables().packedrows[std::size_t(fs)];
  return m < rows.size() && rows[m].begin != bipart_packed_row::unpacked ? &rows[m] : nullptr;
}
inline const bipart_packed_connection* mlobjectbipart_packed(const bipart_packed_row& r, int fs) {
  return active_bipartition_tables().packed[std::size_t(fs)].data() + r.begin;
}
inline bipart_packed_amounts mlobjectbipart_packed_amounts(int fs) {
  const bipartition_tables& t = active_bipartition_tables();
  const auto& each = t.packedamounts[std::size_t(fs)];
  return {t.packed[std::size_t(fs)].data(), each.empty() ? nullptr : each.data(), t.packedamount[std::size_t(fs)]};
}
// Asks for what the move of mlobject m reads first (its list record, heap copy and packed
// row), so that those misses overlap each other and the heap deletion before the move.
void prefetch_mlobjectbipart_move(uint64_t m, int fs);
// Asks for mlobject m's packed connections once its row is at hand: they arrive while the heap
// deletion before the move sinks.
void prefetch_mlobjectbipart_row(uint64_t m, int fs);
// Asks for what a move's gain updates will read and write of these targets (list records, heap
// lookups, heap copies, then the heap positions), so that their misses overlap instead of each
// waiting for the one before. Changes nothing.
void prefetch_mlobjectbipart_targets(const bipart_packed_connection* begin, const bipart_packed_connection* end, int fs);
// The areas of the partitioning level's mlobjects by level index while a recursive bipartition
// runs, shared by its threads (empty otherwise): every split asks for each member's area several
// times (sort keys, initial sides, the heap, the sides' sums), and an mlobject's area lies a few
// records away. Taken once per run, side by side.
extern per_flow_step<std::vector<double>> bipartitionlevelareas;
void take_bipartition_level_areas(int fs);
void clear_bipartition_level_areas(int fs);
// Mlobject m's area: from the run's table when there is one, else from its records.
double bipartition_mlobject_area(uint64_t m, int fs);

// ---- heap ---------------------------------------------------------------------------------
void init_mlobjectbipartheap(uint64_t n, int fs);
void clear_mlobjectbipartheap(int fs);
void empty_mlobjectbipartheap(int fs);
void mlobjectbipartheap_insert(uint64_t m, int fs);
void mlobjectbipartheap_heapify(uint64_t p, int fs);
// The last node takes the freed position and moves up or down to where it belongs.
int mlobjectbipartheap_direct_delete(uint64_t p, int fs);
// Mlobject m keyed afresh from its list record: taken out if in the heap, then inserted, with
// the layout those two steps leave. 0 on a lookup past the heap.
int mlobjectbipartheap_rekey(uint64_t m, int fs);
int64_t mlobjectbipartheap_extract_max(uint64_t& m, int fs);
int64_t get_mlobjectbipartheapnode(uint64_t& m, uint64_t p, int fs);
// The whole node at position p.
mlobjectbipartheap_record mlobjectbipartheap_node(uint64_t p, int fs);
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
// The heap value's parameters and ranges of a flow step, read once: a move re-keys several
// mlobjects, each with the same parameters. Gives what the calculation above gives.
struct heap_value_terms {
  explicit heap_value_terms(int fs);
  double operator()(int64_t weightedgain, double area, double timinggain, double userdefinedgain) const;

 private:
  int mode;
  bool gain, area, timing, userdefined, increasingarea;
  double gainpercentage, areapercentage, timingpercentage, userdefinedpercentage;
  int64_t gainlo, gainhi;
  double arealo, areahi, timinglo, timinghi, userdefinedlo, userdefinedhi;
};
// The ranges of the level the scaled heap values are taken over.
void compute_mlobjects_level_ranges(int fs);
// Cut size of the considered mlobjects, their counts per side added to c0 and c1, and every
// star's contribution added to the gains. 1, 0 on an error, -1 on a side that is neither 0 nor 1.
int extract_bipartition_cutsize_and_gains_mlobjects(int IOsincluded, uint64_t ports, uint64_t& cutsize, uint64_t& c0,
                                                    uint64_t& c1, int fs);
// True when the gains of the node being split may be counted afresh in stretches on the run's
// idle threads with the result of moving them one by one (see recount_mlobjectbipart_gains).
// Changes nothing.
bool mlobjectbipart_gains_recountable(int fs);
// The considered members' gains counted afresh from their sides, in stretches: for the
// per-connection count they are a function of the sides, so this gives bit for bit what moving
// the mlobjects there one by one leaves. Only after mlobjectbipart_gains_recountable, with the
// sides changed since only to the other side.
void recount_mlobjectbipart_gains(int fs);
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
// With the weights off, how many connections each entry of the predecessor-side record
// `record` (absolute index) stands for, in stored order: one, but two where both directions
// lie on that side (mlobjectsCCtype 2) and the level build merged the record's connection to an
// mlobject with that mlobject's connection back, summing their weights. The successor-side stars
// count both, so a move must too.
void unweighted_predecessor_connections(uint64_t record, std::vector<uint8_t>& counts, int fs);
void get_mlobjectsCCs_partitions_bipart(const std::vector<uint64_t>& ids, std::vector<int>& sides, int fs);
int update_mlobjectbipartheap_mlobjectbipartlist_gains_per_flyline(const bipart_star& star, const std::vector<int>& sides,
                                                                   int s, int fs);
// Mlobject m moved from side p to side q over its star given by these packed connections: the
// per-connection update takes the star's contribution out with m on side p and adds it back
// with m on side q, re-keying its members in the same order; m ends on side q. 0 after a message.
int move_mlobject_per_flyline(uint64_t m, int p, int q, const bipart_packed_connection* begin,
                              const bipart_packed_connection* end, int fs);
int update_mlobjectbipartheap_mlobjectbipartlist_gains_per_CCs(const bipart_star& star, const std::vector<int>& sides,
                                                               int s, int fs);
int update_mlobjectbipartheap_mlobjectbipartlist_gains(const bipart_star& star, const std::vector<int>& sides, int s,
                                                       int fs);
void insert_mlobjectbipartlist_gains_mlobjectbipartheap(int fs);

int bipart_FM_tentative_moves_cost_function(int64_t gain, uint64_t cutsize, uint64_t lowest, int fs);
int bipart_FM_iterations_cost_function(uint64_t newcut, uint64_t previouscut, int fs);
int kwaypart_FM_tentative_moves_cost_function(int64_t gain, uint64_t cutsize, uint64_t lowest, int fs);
int kwaypart_FM_iterations_cost_function(uint64_t newcut, uint64_t previouscut, int fs);

// The working state of the k-way refinement of one level: per mlobject its partition, the
// partition committed at the start of the iteration, its lock and flags and four gains toward
// every partition; a max-heap of tentative moves (mlobject, destination) with a lookup from
// every such pair to its heap position; the log of one iteration's moves. Also the k-way cut
// size, the gains counted from scratch and kept up to date move by move, and the move itself.
#pragma once

#include <cstdint>
#include <array>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "netlist/tables/flow_step.h"
#include "placement/partitioning/bipartition/bipartition_state.h"

// Numbers in memory the allocator hands out zeroed (calloc): a large table is not written
// before use, and its pages that are never touched are never made. Construction without a
// value leaves the zero in place, so such a vector is only ever sized once, when it is made,
// never grown after shrinking (the elements beyond its size would keep old values).
template <class T>
struct zeroed_allocator {
  static_assert(std::is_arithmetic<T>::value, "zero bytes are the value zero");
  using value_type = T;
  zeroed_allocator() = default;
  template <class U>
  zeroed_allocator(const zeroed_allocator<U>&) {}
  T* allocate(size_t n) {
    void* p = std::calloc(n, sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { std::free(p); }
  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
  template <class U>
  bool operator==(const zeroed_allocator<U>&) const {
    return true;
  }
  template <class U>
  bool operator!=(const zeroed_allocator<U>&) const {
    return false;
  }
};
template <class T>
using zeroed_vector = std::vector<T, zeroed_allocator<T>>;

// 16 bytes: a custom effort holds k - 1 nodes per mlobject. A level index fits 32 bits (a
// level of 2^32 mlobjects would need more memory for its lookup than any machine has).
struct mlobjectkwaypartheap_record {
  double key = 0;  // the heap value
  uint32_t mlobject = 0;
  int32_t destination = 0;
};

// 12 bytes: every move reads the records of its stars' elements, all over the level.
struct mlobjectkwaypartlist_record {
  int32_t partition = -1;
  int32_t actualpartition = -1;  // committed at the start of the iteration
  uint8_t locked = 0;
  uint8_t movable = 0;
  uint8_t considered = 0;
};

// The four gains of every mlobject of the level toward every partition, in four arrays of
// (level size x k) entries, mlobject by mlobject: one allocation each instead of four per
// mlobject, which at a few partitions cost more than the gains themselves. The entry at an
// mlobject's own partition means nothing. An uncut connection changes an mlobject's two integer
// gains toward every partition alike: that part is kept once per mlobject (the bases), so that
// counting it costs one addition instead of k.
struct mlobjectkwaypartgains_table {
  uint64_t k = 0;
  zeroed_vector<int64_t> NWG;  // non-weighted, less the base
  // Connection weights, less the base. Counted per connection both gains change by the same
  // amounts: the weighted ones are then the non-weighted ones and not held twice (empty here)
  // until an amount differs.
  zeroed_vector<int64_t> WG;
  // Timing and user-defined gains: made with the first non-zero amount (adding a zero leaves a
  // double as it is), so that a design without such weights neither holds nor reads them.
  zeroed_vector<double> T;
  zeroed_vector<double> UD;
  zeroed_vector<int64_t> NWGbase, WGbase;  // per mlobject
  size_t at(uint64_t m, int d) const { return size_t(m * k + uint64_t(d)); }
  int64_t nwg(uint64_t m, int d) const { return NWGbase[size_t(m)] + NWG[at(m, d)]; }
  int64_t wg(uint64_t m, int d) const { return WG.empty() ? nwg(m, d) : WGbase[size_t(m)] + WG[at(m, d)]; }
  double t(uint64_t m, int d) const { return T.empty() ? 0.0 : T[at(m, d)]; }
  double ud(uint64_t m, int d) const { return UD.empty() ? 0.0 : UD[at(m, d)]; }
  void add(uint64_t m, int d, int64_t nwg, int64_t wg, double t, double u) {
    const size_t i = at(m, d);
    if (WG.empty() && nwg != wg) make_weighted_apart();
    NWG[i] += nwg;
    if (!WG.empty()) WG[i] += wg;
    if (t == 0 && u == 0) return;
    make_timed();
    T[i] += t;
    UD[i] += u;
  }
  // The same amounts toward every partition (every move adds them for its stars' elements).
  void add_to_all(uint64_t m, int64_t nwg, int64_t wg, double t, double u) {
    if (WG.empty() && nwg != wg) make_weighted_apart();
    NWGbase[size_t(m)] += nwg;
    if (!WG.empty()) WGbase[size_t(m)] += wg;
    if (t == 0 && u == 0) return;
    add_timed_to_all(m, t, u);
  }
  void add_timed_to_all(uint64_t m, double t, double u);
  void set(uint64_t m, int d, int64_t nwg, int64_t wg) {
    if (WG.empty() && nwg != wg) make_weighted_apart();
    NWG[at(m, d)] = nwg - NWGbase[size_t(m)];
    if (!WG.empty()) WG[at(m, d)] = wg - WGbase[size_t(m)];
  }
  void make_weighted_apart();
  void make_timed();
  void assign(uint64_t n, uint64_t partitions);
  void zero();
  void clear();
};

// One logged move. The partition areas after it are not stored with it (k doubles a move
// outgrew the rest of the state at 64 partitions): the log keeps the areas before its first
// move, and the areas after any entry follow from replaying the moved areas up to it.
struct mlobjectkwaypartitionlog_record {
  uint64_t cutsize = 0;
  int64_t gain = 0;
  int32_t destination = 0;
  int32_t source = 0;
  uint64_t mlobject = 0;
};

// 1-based nodes; node 0 unused. Empty vector = no heap. The index is the next free position,
// the array's size (0: empty). Kept by the shared heap templates of component_heap.h.
extern per_flow_step<std::vector<mlobjectkwaypartheap_record>> mlobjectkwaypartheap;
extern per_flow_step<uint64_t> mlobjectkwaypartheapsize;
extern per_flow_step<uint64_t> mlobjectkwaypartheapindex;
// lookup[m * k + d]: heap position of the pair (m, d), 0 for none. The heap holds one node per
// pair at most, so 32 bits hold every position of a level of fewer than 2^32 pairs (the pass
// and the area balance refuse a larger one, see kwaypart_pairs_fit).
extern per_flow_step<zeroed_vector<uint32_t>> mlobjectkwaypartheaplookup;
extern per_flow_step<uint64_t> mlobjectkwaypartheaplookupsize;
// Per mlobject of the level: how many nodes it has in the heap (kept with the lookup).
extern per_flow_step<std::vector<uint32_t>> mlobjectkwaypartheapnodes;
extern per_flow_step<std::vector<mlobjectkwaypartlist_record>> mlobjectkwaypartlist;
extern per_flow_step<mlobjectkwaypartgains_table> mlobjectkwaypartgains;
// The area of every mlobject of the level, read once when the list is made: the heap values,
// the feasibility tests and the rebuilds read it again and again.
extern per_flow_step<std::vector<double>> mlobjectkwaypartareas;
extern per_flow_step<std::vector<mlobjectkwaypartitionlog_record>> mlobjectkwaypartitionlog;

// The considered targets of every mlobject of the level on one side of the connections (0 the
// successor side, mlobjectsCCs; 1 the predecessor side, mlobjectsCCsaux) with their weights,
// made once per pass: a move builds the stars of its mlobject and of all that drive it, whose
// records (and the targets' considered flags, all over the level) it would otherwise read
// again at every move. Made only where each connection's amounts are those of every other of
// the same weight (no timing or user-defined amount, no zero weight): `timing` is then what
// every star element carries in both amounts, and where the weights and the connections' count
// fit 32 bits. Empty `first`: none made.
struct mlobjectkwaypartstars_side {
  std::vector<uint32_t> first;  // level size + 1 entries
  std::vector<uint32_t> target;
  std::vector<uint32_t> weight;
  double timing = 0;
};
extern per_flow_step<std::array<mlobjectkwaypartstars_side, 2>> mlobjectkwaypartstars;
// Made for the current list (after its considered flags are set); dropped with the list.
void make_mlobjectkwaypartstars(int fs);
void clear_mlobjectkwaypartstars(int fs);
extern per_flow_step<std::vector<double>> mlobjectkwaypartitionlogstartareas;

// ---- heap ---------------------------------------------------------------------------------
void init_mlobjectkwaypartheap(uint64_t capacity, int fs);
void clear_mlobjectkwaypartheap(int fs);
// 1 when the level's (mlobject, partition) pairs fit the lookup's 32-bit positions, else 0 with
// its ERROR line.
int kwaypart_pairs_fit(int fs);
void create_mlobjectkwaypartheaplookup(int fs);
void init_mlobjectkwaypartheaplookup(int fs);
void clear_mlobjectkwaypartheaplookup(int fs);
void empty_mlobjectkwaypartheap(int fs);
void mlobjectkwaypartheap_insert(uint64_t m, int d, int fs);
// The same with its heap value found beforehand (mlobjectkwaypart_heap_value of the same gains).
void mlobjectkwaypartheap_insert_valued(uint64_t m, int d, double value, int fs);
void mlobjectkwaypartheap_update(uint64_t p, uint64_t m, int d, int fs);
void mlobjectkwaypartheap_heapify(uint64_t p, int fs);
int mlobjectkwaypartheap_direct_delete(uint64_t p, int fs);
int64_t mlobjectkwaypartheap_extract_max(uint64_t& m, int& d, int fs);
int64_t get_mlobjectkwaypartheapnode(uint64_t& m, int& d, uint64_t p, int fs);
inline uint64_t mlobjectkwaypartheap_nodes_of(uint64_t m, int fs) {
  const auto& nodes = mlobjectkwaypartheapnodes[fs];
  return m < nodes.size() ? nodes[m] : 0;
}
// The heap value of the pair (m, d) from the current gains.
double mlobjectkwaypart_heap_value(uint64_t m, int d, int fs);
int dump_mlobjectkwaypartheap(int fs);

// ---- list and candidates -------------------------------------------------------------------
void init_mlobjectkwaypartlist(const std::vector<uint64_t>& considered, int fs);
// The area of an mlobject of the level (from the list's copy while the list exists).
double mlobjectkwaypart_area(uint64_t m, int fs);
void clear_mlobjectkwaypartlist(int fs);
int insert_mlobjects_partitions_into_mlobjectkwaypartlist(int fs);
void insert_mlobjectkwaypartlist_movable_mlobjects(const std::vector<uint64_t>& ids, int fs);
int insert_mlobjectkwaypartlist_gains_mlobjectkwaypartheap(int fs);
void dump_mlobjectkwaypartlist(int fs);
int mlobjectkwaypartheap_mlobjectkwaypartlist_verification(int fs);

// ---- log ----------------------------------------------------------------------------------
// An empty log whose moves start from these partition areas.
void start_mlobjectkwaypartitionlog(const std::vector<double>& areas, int fs);
void insert_move_mlobjectkwaypartitionlog(uint64_t cutsize, int64_t gain, uint64_t m, int from, int d, int fs);
// The partition areas after log entry `index` (-1: before the first).
std::vector<double> mlobjectkwaypartitionlog_areas(int64_t index, int fs);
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

// The level objects (mlobjects) of a flow step and their connections: every level of the
// multi-level hierarchy in one record array, level after level, each mlobject with its
// weighted connections to the mlobjects of its own level. The successor side (mlobjectsCCs)
// holds what an mlobject's outputs drive; the predecessor side (mlobjectsCCsaux, built for
// mlobjectsCCtype 2 and 3) the same mlobjects with what drives them (or both directions).
// Each side has a name lookup with one segment of buckets per level. Partitioning works on
// one level at a time and addresses an mlobject by its index within the level.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "netlist/tables/flow_step.h"
#include "placement/clustering/mlclusters.h"

// One connection of an mlobject: its target's kind and identity, the number of parallel
// connections it stands for, the target's record index in the level, and its timing and
// user-defined weights.
struct mlobject_connection {
  int type = MLOBJECT_COMPONENT;
  mlobject_id_record id;
  uint64_t weight = 1;
  uint64_t index = 0;
  double timing = 0;
  double userdefined = 0;
};

struct mlobjectsccs_record {
  int type = MLOBJECT_COMPONENT;
  mlobject_id_record id;
  std::vector<mlobject_connection> ccs;
  uint64_t count() const { return ccs.size(); }
};

// One slot of the name lookup: a bucket starts with 2 free slots (index -1) and grows by 2.
struct mlobjects_lookup_slot {
  std::string name;
  int used = 0;
  int64_t index = -1;
};
struct mlobjects_lookup_bucket {
  std::vector<mlobjects_lookup_slot> slots;
  int depth() const { return int(slots.size()); }
};

// Where a record's name sits in its level's lookup segment: the bucket relative to the segment
// (as the mlpartition lookup is indexed) and the slot; slot -1 for a record whose name is not
// there (a group, or a name refused as a repeat).
struct mlobjects_lookup_cell {
  uint32_t bucket = 0;
  int32_t slot = -1;
};

struct mlobjects_level_index;

// One side of one flow step. The level table (sizes and offsets) is the one count of the levels
// that the records, the lookup and every getter go by: a level is opened on it by the build and
// dropped from it with its records and names (clear_mlobjectsCCs_last_level), never apart.
struct mlobjects_graph {
  bool built = false;                         // the record array exists
  int type = -1;                              // the mlobjectsCCtype it was extracted with
  std::vector<mlobjectsccs_record> records;   // every level; the total is records.size()
  std::vector<mlobjects_lookup_bucket> lookup;  // bucket 0 unused; level L's segment after offsets[L]
  std::vector<uint64_t> sizes;                // mlobjects of the levels up to and including L
  std::vector<uint64_t> offsets;              // first record (and bucket offset) of level L
  std::vector<mlobjects_lookup_cell> cells;   // per record, kept with the lookup
  // Per level, made on first use and dropped with the level's names.
  mutable std::vector<std::shared_ptr<const mlobjects_level_index>> identities;
  bool lookup_exists() const { return !lookup.empty(); }
  // The levels held, and the end (exclusive) of level L's records.
  uint64_t level_count() const { return sizes.size(); }
  uint64_t level_end(size_t L) const { return sizes[L]; }
};

extern per_flow_step<mlobjects_graph> mlobjectsCCs;
extern per_flow_step<mlobjects_graph> mlobjectsCCsaux;

// ---- records ----------------------------------------------------------------------------
void insert_mlobject_into_mlobjectsCCs(int type, uint64_t bucket, int slot, uint64_t group, uint64_t index, int fs);
void insert_mlobjectCC_into_mlobjectsCCs(uint64_t index, int type, uint64_t bucket, int slot, uint64_t group,
                                         uint64_t weight, double timing, double userdefined, uint64_t connected,
                                         int fs);

// ---- lookup (on either side: pass the graph) --------------------------------------------
void init_mlobjectsCCslookuphash(mlobjects_graph& g, uint64_t count);
// Keeps the buckets of the levels below `level` and appends `count` fresh ones.
void resize_init_mlobjectsCCslookuphash(mlobjects_graph& g, int level, uint64_t count);
int get_hashdepth_mlobjectsCCslookuphash(uint64_t bucket, int fs);
int get_hashdepth_mlobjectsCCslookuphashaux(uint64_t bucket, int fs);
// Stores a name of `level` with its record index; a name present already is refused with the
// inconsistency line.
void insert_mlobject_to_mlobjectsCCslookuphash(mlobjects_graph& g, std::string_view name, int level, uint64_t index);
// The names of records [first, end) of a level (groups aside) into its lookup segment, side by
// side, with the slots each bucket would get from inserting them one after another.
void insert_level_mlobjects_to_mlobjectsCCslookuphash(mlobjects_graph& g, int level, uint64_t first, uint64_t end,
                                                      int fs);
// As the above from `twin`, the other side of the same flow step, whose level was just made
// over the same mlobjects in the same order: its names, cells and level index are copied, not
// made again. false, nothing changed, where the levels differ or the twin refused a name.
bool copy_level_mlobjects_names(mlobjects_graph& g, const mlobjects_graph& twin, int level, uint64_t first,
                                uint64_t end);
// The record index of a name in the segment of `size` buckets at `offset`: found 1 with the
// relative bucket and the slot; else 0 with the bucket and slot = its depth, returning 0.
uint64_t get_mlobjectsCCs_mlobject_index_by_name(std::string_view name, uint64_t size, uint64_t offset,
                                                 uint64_t& bucket, int& slot, int& found, int fs);
uint64_t get_mlobjectsCCsaux_mlobject_index_by_name(std::string_view name, uint64_t size, uint64_t offset,
                                                    uint64_t& bucket, int& slot, int& found, int fs);
uint64_t mlobjects_lookup_find(const mlobjects_graph& g, std::string_view name, uint64_t size, uint64_t offset,
                               uint64_t& bucket, int& slot, int& found);
// The records of a level by identity, made on the first call for the level (call it before
// threads share it). Its finds answer as mlobjects_lookup_find of the record's name does.
const mlobjects_level_index& mlobjects_level_identity(const mlobjects_graph& g, int level, int fs);
// The lookup find of an mlobject by identity: its record index with found 1, the relative bucket
// and the slot of its name; found 0 (and 0) where the level's lookup holds no such name.
uint64_t mlobjects_identity_find(const mlobjects_graph& g, const mlobjects_level_index& index, int type,
                                 const mlobject_id_record& id, uint64_t& bucket, int& slot, int& found, int fs);
// The lookup cell of record r (absolute index); found 0 where its name is not in the lookup.
inline bool mlobjects_record_cell(const mlobjects_graph& g, uint64_t r, uint64_t& bucket, int& slot) {
  if (r >= g.cells.size() || g.cells[r].slot < 0) return false;
  bucket = g.cells[r].bucket;
  slot = g.cells[r].slot;
  return true;
}

// ---- levels -----------------------------------------------------------------------------
uint64_t get_mlobjectsCCs_level_size(uint64_t& size, int level, int fs);
uint64_t get_mlobjectsCCs_level_offset(uint64_t& offset, int level, int fs);
inline uint64_t mlobjects_level_size(int level, int fs) {
  uint64_t s = 0;
  return get_mlobjectsCCs_level_size(s, level, fs);
}
inline uint64_t mlobjects_level_offset(int level, int fs) {
  uint64_t o = 0;
  return get_mlobjectsCCs_level_offset(o, level, fs);
}
// The number of levels built.
inline int mlobjects_levels(int fs) { return mlobjectsCCs[fs].built ? int(mlobjectsCCs[fs].level_count()) : 0; }
// The mlcluster level whose mlclusters stand as mlobjects at mlobject level L (with those of the
// levels below that nothing above holds); -1 for none. With the components included, level 0 is
// theirs and the mlcluster levels start one above it; without, level 0 holds mlcluster level 0.
int mlobjects_mlcluster_level(int L);

// ---- names and geometry (record index + offset) -----------------------------------------
std::string mlobject_name(int type, const mlobject_id_record& id, int fs);
std::string get_mlobjectsCCs_mlobject_name(uint64_t index, uint64_t offset, int fs);
std::string get_mlobjectsCCs_mlobject_CC_name(uint64_t index, uint64_t offset, uint64_t k, int fs);
std::string get_mlobjectsCCsaux_mlobject_CC_name(uint64_t index, uint64_t offset, uint64_t k, int fs);
double mlobject_x(int type, const mlobject_id_record& id, int fs);
double mlobject_y(int type, const mlobject_id_record& id, int fs);
double mlobject_width(int type, const mlobject_id_record& id, int fs);
double mlobject_height(int type, const mlobject_id_record& id, int fs);
double mlobject_area(int type, const mlobject_id_record& id, int fs);
double get_mlobjectsCCs_mlobject_x_coordinate(uint64_t index, uint64_t offset, int fs);
double get_mlobjectsCCs_mlobject_y_coordinate(uint64_t index, uint64_t offset, int fs);
double get_mlobjectsCCs_mlobject_width(uint64_t index, uint64_t offset, int fs);
double get_mlobjectsCCs_mlobject_height(uint64_t index, uint64_t offset, int fs);
double get_mlobjectsCCs_mlobject_area(uint64_t index, uint64_t offset, int fs);
// The kinds' own area as the level statistics take it: library cell, mlcluster area, box.
double mlobject_own_area(int type, const mlobject_id_record& id, int fs);
uint64_t get_mlobjectsCCs_mlobject_contents(uint64_t index, uint64_t offset, int fs);

// ---- connections --------------------------------------------------------------------------
uint64_t get_mlobjectsCCs_mlobject_connectionsnum(uint64_t index, uint64_t offset, int fs);
uint64_t get_mlobjectsCCs_mlobject_connectionsweight(uint64_t index, uint64_t offset, int fs);
uint64_t get_mlobjectsCCsaux_mlobject_connectionsnum(uint64_t index, uint64_t offset, int fs);
uint64_t get_mlobjectsCCsaux_mlobject_connectionsweight(uint64_t index, uint64_t offset, int fs);
// Weight 1 (1.0) for every connection while FMweightsactivated of the step is 0.
uint64_t get_mlobjectsCCs_mlobject_CC_weight(uint64_t index, uint64_t offset, uint64_t k, int fs);
double get_mlobjectsCCs_mlobject_CC_timing_weight(uint64_t index, uint64_t offset, uint64_t k, int fs);
double get_mlobjectsCCs_mlobject_CC_userdefined_weight(uint64_t index, uint64_t offset, uint64_t k, int fs);
uint64_t get_mlobjectsCCsaux_mlobject_CC_weight(uint64_t index, uint64_t offset, uint64_t k, int fs);
double get_mlobjectsCCsaux_mlobject_CC_timing_weight(uint64_t index, uint64_t offset, uint64_t k, int fs);
double get_mlobjectsCCsaux_mlobject_CC_userdefined_weight(uint64_t index, uint64_t offset, uint64_t k, int fs);

// ---- clearing -----------------------------------------------------------------------------
void clear_mlobjectsCCs(int fs);
void clear_mlobjectsCCsaux(int fs);
void clear_mlobjectsCCslookuphash(int fs);
void clear_mlobjectsCCslookuphashaux(int fs);
// Every table of both sides.
void clear_all_mlobjectsCCs(int fs);
// Removes the levels from L = mlobjectsmlpartitioninglevel up (the highest built) on both sides:
// their records, their names and their entries of the level table, together.
void clear_mlobjectsCCs_last_level(int fs);

// ---- footprints (GB) ----------------------------------------------------------------------
double mlobjectsCCs_memory_footprint(int level, int fs);
double mlobjectsCCsaux_memory_footprint(int level, int fs);
double mlobjectsCCslookuphash_memory_footprint(int level, int fs);
double mlobjectsCCslookuphashaux_memory_footprint(int level, int fs);

// ---- order, sort and merge of one record's connections --------------------------------
// The connection order: mlclusters (by index), structural clusters, components (both by name),
// ports (by name). For a type outside 0..3 every comparison answers 0.
int less_than_or_equal_mlobjectsCCs(uint64_t index, uint64_t k1, uint64_t k2, int nonstrict, int fs);
int greater_than_or_equal_mlobjectsCCs(uint64_t index, uint64_t k1, uint64_t k2, int nonstrict, int fs);
int equal_mlobjectsCCs(uint64_t index, uint64_t k1, uint64_t k2, int fs);
// Sorts connections lo..hi of a record in that order; equal connections keep their order.
void quicksort_mlobjectsCCs_iterative(uint64_t index, uint64_t lo, uint64_t hi, uint64_t count, int fs);
// Merges two sorted adjacent runs; on equal keys the first run's connection goes first.
void mergesort_mlobjectsCCs_partitions(uint64_t index, uint64_t start1, uint64_t length1, uint64_t start2,
                                       uint64_t length2, int fs);
// The merge of equal neighbours of a sorted record (weights summed, timing weight plus the
// largest absorbed one, user-defined weights summed) and of an mlcluster's self-connections.
void filter_mlobjectsCCs_duplicates_and_update_weights(uint64_t index, int fs);
uint64_t weight_update_function(uint64_t a, uint64_t b);
double timing_weight_update_function(double a, double b);
double userdefined_weight_update_function(double a, double b);
// Sorts and merges every record of [first, last) of the installed successor side.
void sort_and_merge_mlobjectsCCs(uint64_t first, uint64_t last, int fs);
// While one lives, the connection order takes two components' order from their places in the
// name order, numbered once for a whole build, rather than reading and comparing both names
// at every comparison. The components must not change meanwhile.
class mlobjects_component_name_order {
 public:
  explicit mlobjects_component_name_order(int fs);
  ~mlobjects_component_name_order();
  mlobjects_component_name_order(const mlobjects_component_name_order&) = delete;
  mlobjects_component_name_order& operator=(const mlobjects_component_name_order&) = delete;

 private:
  bool owner_ = false;
};

// ---- reports --------------------------------------------------------------------------------
// The records of a level with their connections; false after the ERROR line (no graph, a level
// beyond the last).
bool dump_mlobjectsCCs(int level, int fs);
bool dump_mlobjectsCCsaux(int level, int fs);
void dump_mlobjectsCCslookuphash(int level, int fs);
void dump_mlobjectsCCslookuphashaux(int level, int fs);

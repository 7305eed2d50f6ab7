// Changing an existing multi-level hierarchy in place: dissolving clusters into their holders,
// the flattening passes, collapsing a level, emptying, merging, and removing the whole hierarchy.
// No record is ever deleted or renumbered: an emptied cluster keeps its index, name and level.
// After every operation the component lookup is what a fresh build from the records gives.
#pragma once

#include <cstdint>

#include "placement/clustering/mlclusters.h"

// True when the structural-cluster tables (cluster numbers, level-0 group lists, sizes) exist;
// freeing them leaves a design whose grouped cells count as single components again.
bool structural_cluster_tables_exist();
void free_structural_cluster_tables();

// The structural-cluster tables an edit needs, built for the life of the object; `onlyifabsent`
// keeps tables that exist and leaves them.
class structural_cluster_tables {
 public:
  structural_cluster_tables(int fs, bool onlyifabsent);
  ~structural_cluster_tables();
  structural_cluster_tables(const structural_cluster_tables&) = delete;
  structural_cluster_tables& operator=(const structural_cluster_tables&) = delete;

 private:
  bool built_ = false;
};

// Declared by a command before it edits the members (and before its structural_cluster_tables,
// which go first): when the command ends, what other subsystems built over the hierarchy is made
// again over the members as they are then.
class mlclusters_edit_scope {
 public:
  explicit mlclusters_edit_scope(int fs) : fs_(fs) {}
  ~mlclusters_edit_scope() { run_mlclusters_edited_hooks(fs_); }
  mlclusters_edit_scope(const mlclusters_edit_scope&) = delete;
  mlclusters_edit_scope& operator=(const mlclusters_edit_scope&) = delete;

 private:
  int fs_;
};

// Dissolves member cluster M into its holder H: M's members follow H's, H's area unchanged,
// M ends empty, unplaced, 0 x 0.
void collapse_mlcluster_mlmember(uint64_t holder, uint64_t member, int fs);
// Dissolves every member cluster of K (one level flatter under K). -1 after its ERROR line.
int collapse_mlcluster_members(uint64_t index, int fs);
// The two flattening passes: top-down by member counts, then bottom-up with clean-up.
void flatten_mlclusters(int fs);
void flatten_mlclusters_simple(int fs);
// Every cluster of level number V into its parent, or emptied when it has none.
void collapse_mlclusters_of_level(int fs, int V);
// Removes every member of K (from the last): K empty, unplaced, 0 x 0, still its parent's member.
void empty_mlcluster(uint64_t index, int fs);
// Moves every member of source S into destination D (the caller checked the levels).
void merge_mlcluster(uint64_t source, uint64_t dest, int fs);
// The whole hierarchy of the step gone.
void remove_mlclusters(int fs);

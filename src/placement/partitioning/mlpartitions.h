// Multi-level partitions (mlpartitions): the parts "MLP<n>" a partitioning leaves, each a set of
// mlobjects of the partitioning level with its area and box; the lookup from the mlobjects of
// that level to their mlpartition; their cut sizes over the mlobject connections and over the
// nets; and the mlpartition of a component or a top-level port.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netlist/tables/flow_step.h"
#include "netlist/tables/keyed_table.h"
#include "placement/clustering/mlclusters.h"

struct mlpartitions_record {
  std::vector<int> types;                   // mlobject_type per member
  std::vector<mlobject_id_record> members;  // parallel to types
  double area = 0;
  double height = 0;
  double width = 0;
  std::string name;  // "MLP<index>"
  uint64_t count() const { return members.size(); }
};

extern per_flow_step<std::vector<mlpartitions_record>> mlpartitions;
extern per_flow_step<int> mlobjectsmlpartitioninglevel;
// Per bucket of the partitioning level's lookup segment (counted from 1), per slot: the
// mlpartition of the mlobject stored there, -1 for none.
extern per_flow_step<std::vector<std::vector<int>>> mlpartitionslookuphash;
extern per_flow_step<uint64_t> mlpartitionslookuphashsize;
extern per_flow_step<uint64_t> mlpartitionslookuphashoffset;

inline bool mlpartitions_exist(int fs) { return !mlpartitions[fs].empty(); }
inline int mlpartitionssize(int fs) { return int(mlpartitions[fs].size()); }

// The box of an area with the core's aspect ratio (nothing for an area below 1).
void set_mlpartition_box(mlpartitions_record& p, int fs);
// A fresh lookup over the mlobjects of `level`: every entry -1.
void init_mlpartitionslookuphash(int level, int fs);
// The leaves of the flow step's bipartition tree become the mlpartitions (count: the leaves
// that hold mlobjects, numbered in partition-number order). 0, or -1 after its ERROR line.
int update_mlpartitions_from_recursive_bipartition_tree(uint64_t k, uint64_t count, int fs);
void clear_mlpartitions(int fs);
std::string get_mlpartition_member_name(uint64_t p, uint64_t m, int fs);
double get_mlpartition_member_area(uint64_t p, uint64_t m, int fs);
uint64_t get_mlpartition_index_by_hash(const std::string& name);
void dump_mlpartitions(int fs);
void dump_mlpartitionslookuphash(int fs);

// The mlpartition of each record of the partitioning level (level-relative), -1 for none.
std::vector<int> mlpartition_of_level_records(int fs);

// HOC and COC over the mlobject connections of the partitioning level.
void extract_mlpartitions_cutsize(uint64_t& hoc, uint64_t& coc, int fs);

// The mlpartition of a component: with no mlpartitions its top mlcluster (-1: none); else that
// of the mlobject standing for it at the partitioning level, -2 after the ERROR line when that
// mlobject has no lookup entry.
int64_t get_component_mlpartition(hashref c, int fs);
int get_topmoduleport_mlpartition(hashref port, int fs);
// HOC and COC over the nets driven by component outputs (not reaching a top-level output); a
// component whose mlobject is not found ends the count: false, after its ERROR line.
bool extract_mlpartitions_nets_based_cutsize(uint64_t& hoc, uint64_t& coc, int fs);
// While one lives, the net-based counts of mlpartitions of its flow step keep what they read
// the same way every time: the nets walked (made at the first count) and the lookup cell
// standing for each component at the partitioning level (made again when the level changes).
// The netlist, its connection models and the mlobject levels must not change meanwhile, but
// for levels dropped from the top.
class mlpartitions_cut_scope {
 public:
  explicit mlpartitions_cut_scope(int fs);
  ~mlpartitions_cut_scope();
  mlpartitions_cut_scope(const mlpartitions_cut_scope&) = delete;
  mlpartitions_cut_scope& operator=(const mlpartitions_cut_scope&) = delete;

 private:
  bool owner_ = false;
};
// The same walk with every component in its top mlcluster (unclustered ones in one part).
bool extract_mlclusters_nets_based_cutsize(uint64_t& hoc, uint64_t& coc, int fs);
// HOC and COC over the component connected-component lists between top mlclusters.
bool extract_toplevel_mlclusters_cutsize(uint64_t& hoc, uint64_t& coc, int fs);

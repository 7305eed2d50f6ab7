// The slicing floorplan tree: one tree for the program, built from the tables of one flow
// step. Heap-indexed (node 1 the root, children 2i and 2i + 1, node 0 unused); each node
// covers a rectangle of the core and holds the placeable modules laid out inside it. A cut
// node splits its rectangle vertically (V: children side by side) or horizontally (H:
// stacked) in proportion to the areas its children receive; leaves (M) hold one module.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "netlist/tables/keyed_table.h"

enum fptree_node_type { FPNODE_X = 0, FPNODE_V = 1, FPNODE_H = 2, FPNODE_M = 3, FPNODE_R = 4 };

struct fptree_entry {
  hashref module;
  double area = 0;  // floorplan area: area / utilisation
};

struct fptree_record {
  int type = FPNODE_X;
  bool haslist = false;  // false: the node was never filled
  std::vector<fptree_entry> modules;
  double totalarea = 0;
  double x = 0, y = 0, width = 0, height = 0;
  // Where the record stood when the tree was built and whether its cut was turned since: the
  // edits only permute records, so these two say how to repeat them on a fresh build.
  uint64_t origin = 0;
  bool turned = false;
};

// The tree (its size is the number of node slots; 0 = no tree, 2 = a flat floorplan).
extern std::vector<fptree_record> Fptree;
inline uint64_t fptreesize() { return Fptree.size(); }
// The flow step whose modules the tree holds; -1 without a tree.
extern int fptreestep;
extern int fphierarchymode;          // 1 hierarchical build, 0 flat
extern int fpfirstcutmethodtype;     // root division when hierarchical: 0 prefix split, 1 bipartition
extern int fpflatmodecutmethodtype;  // every division when flat: 0 even split, 1 bipartition
// User-defined floorplan modules of the flat build, in the order given.
extern std::vector<hashref> userdefinedfpmodules;

// A tree exists for the step.
bool floorplan_exists(int step);

// A new tree of count + 1 nodes over the step's core, its root filled. 0, or -1 after its
// ERROR line (nothing changed).
int init_fptree(uint64_t count, int step);
// Divides the tree down to its leaves.
void build_fptree(int step);
// The edits that turn a freshly built tree into the current one, parents first: pairs of
// (0 turn the cut, 1 exchange the subtrees) and the node number, in the order to apply them.
std::vector<std::pair<int, uint64_t>> fptree_edits_since_build();
void fptreenode_expand_module(hashref module, uint64_t node, int step);
void fptreenode_divide(uint64_t node, int step);
void flat_mode_fptreenode_divide(uint64_t node, int step);
void flat_mode_fptree_root_node_create(uint64_t node, int step);
// The prefix split of a node's list into its smaller and its greater modules; with store the
// two parts go to the node's children. Returns the split index (entries 0..s form part 0).
uint64_t fptreenode_plmodules_divide(uint64_t node, int store, int step, double& first, double& second);
// The same split computed over any list (n >= 2), storing nothing.
uint64_t prefix_split(const std::vector<fptree_entry>& list, double& first, double& second);
// V (1) or H (2): the cut whose two children come closest to squares.
int best_aspect_cut(uint64_t node, double firstarea);
// Rectangle and total of child 2i (childkind 1) or 2i + 1 (2) of a cut with fraction f.
void fptreenode_new_BB_and_totalarea(int cuttype, int childkind, uint64_t child, double f, double px, double py,
                                     double pw, double ph);
// Doubles the node slots (the new ones empty).
void grow_tree();
// Recomputes the rectangles below a node after its rectangle, cut or children changed.
void fptreenode_update_BB(uint64_t node);
// Copies node rectangles into the modules' floorplan rectangles.
void extract_fptree_BB_to_plmodules(int step);
// The floorplan submodules of the top module, in its submodule-list order.
uint64_t get_top_level_submodules(std::vector<hashref>& modules, int step);
// How many user-defined floorplan modules lie at or below a module.
uint64_t check_module_submodules_down(hashref module, int step);

void dump_fptree(int step);
// "INFO: Floorplan not Initialised." (no tree), "... is Flat." or "... is %lu Levels Deep." for a
// tree of `size` node slots.
void print_floorplan_depth_line(uint64_t size);
void clear_fptree();
void clear_userdefinedfpmodules();

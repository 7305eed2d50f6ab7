// Randomised improvement of the floorplan tree: each iteration turns the cut of a random cut
// node or exchanges its subtrees, undoes moves that make a leaf too elongated, keeps worse
// floorplans with a probability that falls as the search proceeds, and ends on the best
// floorplan met. The moves only permute node records; the modules' lists never change.
#pragma once

#include <cstdint>

extern double Fpcost;
extern double BestFpcost;

// Runs the search on the current tree (see the command for the meaning of the bounds).
void optimise_fptree(int step, uint64_t maxiterations, uint64_t deltaiter, double deltacutoff, double costcutoff,
                     double arbound);
// V <-> H at a node, then the rectangles below it. 0, or -1 after its ERROR line.
int swap_fptreenode_cut_type(uint64_t node);
// Exchanges the node's two subtrees, then the rectangles below it. 0, or -1.
int swap_fptreenode_children(uint64_t node, int step);
void fptreenode_swap_same_tree_level_nodes(uint64_t a, uint64_t b, int step);
// The random sequence of the search starts again from the sequence of this seed (the program
// starts with seed 1).
void seed_fptree_random(uint64_t seed = 1);

// The split of one tree node by an initial bipartition and Fiduccia-Mattheyses passes, and the
// one-thread driver that splits the mlobjects of the partitioning level into k mlpartitions
// along the tree.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The first side of every mlobject of node n: fixed ones by their pin, the largest dealt
// alternately, the rest by the balance type. 1; -2 too few mlobjects or a zero-area side (after
// its warning); -1 a fixed mlobject pinned under neither child.
int random_partition_mlobjectbipartlist(std::vector<uint64_t>& ids, double& area0, double& area1, uint64_t n, int fs,
                                        double ratio);
// Sorts ids[first..last] by decreasing key (1 area, 2/3 successor-side connection count/weight,
// 4/5 predecessor side; 0 by index): equal keys keep their order. 0 for a key above 5.
// At 2+ threads a whole list of more than 1000 x threads entries is sorted on eight segments.
int quicksort_mlobjects_iterative(uint64_t first, uint64_t last, uint64_t count, std::vector<uint64_t>& ids,
                                  unsigned key, int level, int fs, int threads);
// The key of an mlobject in those sorts.
double mlobject_sort_key(uint64_t x, unsigned key, int fs);

// 1 feasible, 0 not, -1 an invalid side.
int evaluate_bipart_FM_tentative_move(int p, uint64_t c0, uint64_t c1, uint64_t n, double& newratio, int fs, double A0,
                                      double A1, double ratio, double a);
// The first heap position from `from` on whose node may move with the sides at counts c0, c1
// and areas A0, A1 towards the target ratio (the move the scan of the heap array from `from`
// would take); 0 when none. Each test is evaluate_bipart_FM_tentative_move's.
uint64_t first_feasible_mlobjectbipartheap_position(uint64_t from, uint64_t c0, uint64_t c1, uint64_t n, double A0,
                                                    double A1, double ratio, int fs);
int swap_mlobject_bipartition(uint64_t m, int fs);
int perform_actual_mlobjects_bipartitionlog_swaps(uint64_t lowest, int direction, int64_t best, uint64_t& cutsize,
                                                  double& area0, double& area1, uint64_t& c0, uint64_t& c1, int fs);
// Opens a results file below an existing first directory, making the directories between.
FILE* initialise_results_file(const std::string& path);
// The directory word of a module name in a results path: "/" and a leading "." become "_".
std::string results_module_name(const std::string& module);

// FM passes over node n's mlobjects: the final cut size with the two side lists, or -1.
uint64_t mlobjectsbipartition(uint64_t n, const std::vector<uint64_t>& ids, int IOsincluded, std::vector<uint64_t>& lhs,
                              double ratio, std::vector<uint64_t>& rhs, double& area0, double& area1, int verbose,
                              int fs);

// Splits `mlobjects` (level-relative indices, moved into the root) into k mlpartitions at
// mlobjectsmlpartitioninglevel: the total cut size; -1 on an error, -2 when the level cannot
// hold k parts.
// Both drivers' start: false after the INFO line when the level holds fewer than k mlobjects;
// else the level's areas and a tree of k leaves, the root holding the mlobjects (taken from the
// list passed) and the total area. The bipartition list is the driver's to make: the threaded
// one splits every node, the root too, on its threads' own lists.
bool start_recursive_bipartition(std::vector<uint64_t>& mlobjects, uint64_t k, int level, double totalarea, int fs);
// The driver's list and tree, freed.
void release_recursive_bipartition_driver(int fs);
// Both drivers' end once every node is split: the mlpartitions from the tree's leaves (refused
// when one is empty and empty ones are not allowed), the cut (counted again over the mlpartitions
// with gain counting 1), the ratio of the largest to the smallest leaf area and the total line;
// the driver's tables released. The cut, or ~0 after the ERROR line.
uint64_t finish_recursive_bipartition(uint64_t k, uint64_t nonempty, uint64_t total, double largest, double smallest,
                                      double& arearatio, int fs);
uint64_t recursive_bipartition_1T(std::vector<uint64_t>& mlobjects, uint64_t k, int level, int verbose,
                                  double& arearatio, double totalarea, int fs);
// The same split with the nodes of one tree depth side by side on maxthreads threads.
uint64_t recursive_bipartition_MT(std::vector<uint64_t>& mlobjects, uint64_t k, int level, int verbose,
                                  double& arearatio, double totalarea, int fs);
// The threaded driver at 2+ maxthreads, else the one-thread one.
uint64_t recursive_bipartition(std::vector<uint64_t>& mlobjects, uint64_t k, int level, int verbose,
                               double& arearatio, double totalarea, int fs);

// What the effort of a k-way refinement level sets: which mlobjects may move, the density of the
// candidate moves and the time-out of an iteration; and the lists the movable ones come from.
#pragma once

#include <cstdint>
#include <vector>

int get_kwaypartitioning_level_heap_size_strategy(int effort, int fs);
int get_kwaypartitioning_level_timeout_value(int effort, int fs);

// The movable mlobjects of the effort (level indices), bounded and without fixed components;
// `found` is the length before the bound. 0, or -1 when the list cannot be built.
int get_kwaypartitioning_level_movable_objects(int effort, std::vector<uint64_t>& movable, uint64_t& count,
                                               uint64_t& found, int fs);
// The list a movablemlobjectsstrategy value selects. 1, or 0.
int get_mlobjectslist_from_mlpartitions_and_unfolded_mlobjects(int strategy, std::vector<uint64_t>& list,
                                                                uint64_t& count, int fs);
// Mlobjects with a successor-side connection into another mlpartition (appended to `list`), and
// unfolded mlobjects with a predecessor-side one (the list made afresh). 1, or 0.
int get_mlobjects_on_cut(std::vector<uint64_t>& list, uint64_t& count, int fs);
int get_unfolded_mlobjects_on_cut(std::vector<uint64_t>& list, uint64_t& count, int fs);

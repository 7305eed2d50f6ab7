// Carrying the mlpartitions down the levels: a member that exists one level below stays, an
// mlcluster grouped only at the higher level gives way to its own members. The mlobjects that
// came out of unfolding are kept; the next k-way refinement picks its movable ones from them.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/flow_step.h"

// Level-relative indices at the level just reached; absent (exists false) until an unfolding.
extern per_flow_step<std::vector<uint64_t>> unfoldedmlobjectsindexes;
extern per_flow_step<uint64_t> unfoldedmlobjectsindexessize;
extern per_flow_step<bool> unfoldedmlobjectsindexesexist;
void clear_unfolded_mlobjects(int fs);

// Moves every mlpartition from level L to L - 1; appends the indices (at L - 1) of the mlobjects
// that replaced an unfolded mlcluster. 1, or 0 after its ERROR line.
int unfold_current_level_mlpartitions_by_one_level(int L, std::vector<uint64_t>& list, uint64_t& count, int fs);
// One level at a time from mlobjectsmlpartitioninglevel down to the target level (the caller
// lowers the level). 1 (also with nothing to do), or 0 when a step fails.
int unfold_mlpartitions(int targetlevel, int fs);

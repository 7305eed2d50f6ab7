// What a finished partitioning looks like: the statistics of the mlpartitions' areas and member
// counts with both cut sizes, and the members of one mlpartition.
#pragma once

#include <cstdint>

void dump_mlpartitions_stats(int fs);
void dump_mlpartition(uint64_t index, int fs);

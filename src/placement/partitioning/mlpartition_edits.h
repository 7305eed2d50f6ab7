// Edits of the mlpartitions after a partitioning (dissolving one, merging two, new boxes) and
// their conversion into level-0 mlclusters. Each edit is whole or not at all: every member is
// found in the lookup before anything changes.
#pragma once

#include <cstdint>

// Removes mlpartition `index`: its members belong to none afterwards, the later ones move down
// one index (keeping their names). False after the ERROR line of a member not found.
bool dissolve_mlpartition(uint64_t index, int fs);
// Moves the members of `source` into `destination` (area summed, its box keeping its
// width-to-height ratio) and removes `source`. The indices must differ. False after the ERROR
// line of a member not found.
bool merge_mlpartitions(uint64_t source, uint64_t destination, int fs);
// Every mlpartition's box from its area with the core's proportions.
void reshape_mlpartitions_to_core_aspect(int fs);
// One level-0 mlcluster "MLC<n>" per mlpartition of non-zero area, numbered consecutively in
// index order, replacing the mlclusters of the step; the mlpartitions are gone and the mlobjects
// are rebuilt over the new mlclusters. 1, or 0 after its ERROR line (nothing changed).
int mlpartitions_to_mlclusters(int fs);

// The run of the own multi-level partitioner: recursive bipartition of a starting level, area
// balance, and the mlpartitions carried down to level 0, refined level by level by the k-way
// pass (or unfolded at once in the direct mode), then an optional optimisation step.
#pragma once

// Efforts of the k-way levels.
enum partitioning_effort { EFFORT_LOW = 0, EFFORT_NORMAL = 1, EFFORT_HIGH = 2, EFFORT_ULTRA = 3, EFFORT_CUSTOM = 4 };

// Whether level 0 has at least k mlobjects: no partitioner, the own or an outside one, splits
// a design into more parts than it has objects. False after the own partitioner's ERROR line
// for a level 0 with too few mlobjects.
bool level0_holds_partitions(int k, int fs);

// k mlpartitions from `level` (direct: only that level is split and unfolded straight to
// level 0). TCL_OK, or TCL_ERROR after the failing step's ERROR line, with the strategies and
// the k-way gain counting as they were before the run.
int run_orvel_mlpartitioning(int k, int level, bool direct, int verbose, int performance, int effort, int fs);

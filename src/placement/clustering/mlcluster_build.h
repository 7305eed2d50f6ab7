// The multi-level cluster hierarchy of a flow step built from the clustering parameters, shared
// by the extract_mlclusters command and the window's dialog.
#pragma once

// The three parameter checks, first failure wins with its ERROR line; true when all pass. The
// placeable objects are the level-0 groups and the ungrouped components.
bool check_mlcluster_parameters(int step);
// The build itself: pin connections, nets by size (or affinity), coarsening; the module-port
// data it sets up for itself are removed again. False when no level was built or the timing
// data a timing-driven net sort needs are missing.
bool build_mlclusters(int step);

// The top level of the mlobject graph as files for outside tools: a JSON listing of its objects
// (names, kinds, sizes, locations, connections) and a graphviz graph of the same objects.
#pragma once

#include <cstdio>

// The objects of level mlclustersmaxlevel.
void saveMlclustersJSONfile(FILE* f, int fs);
// The objects of level L (top-level ports left out); edges heavier than the mean are drawn.
int create_mlclusters_graphviz_dot_file(FILE* f, int L, int fs);

// The point-to-point, clique and hybrid systems with every level-0 cell-group cluster as one
// object at row totalindexedcomponents + k (its cells have no rows of their own); connections
// inside a cluster are never stamped. uniquifyclusterccs 1 counts a cluster once however many
// of its cells a connection reaches, 0 counts every cell reached.
#pragma once

// Point-to-point (CC mode 5): numbers the clusters and the ungrouped components, allocates and
// stamps both systems. 1, or 0 after the ERROR line (a refused precondition allocates nothing).
int QP_setup_cellgroups(int type, int step);
// Clique (CC mode 4): a net of p objects is a clique of weight 2/p. 1 or 0.
int QP_setup_clique_weights_cellgroups(int type, int, int, int, int, int step);
// The hybrid rebuild over the rows QP_setup_globals_only_cellgroups numbered (cliques below
// starccsize objects, stars about the net's centroid above). 1 rebuilt, 0 after its ERROR line
// with the systems as they were.
int QP_resetup_hybrid_cellgroups(int type, int step);

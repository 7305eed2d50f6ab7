// The clustered forms of the bound-to-bound systems: every level-0 cell-group cluster is one
// object at row totalindexedcomponents + k, its member components have no rows of their own,
// and a net sees each cluster once (the repeats flagged and left out of the edges).
#pragma once

#include <cstdint>

// Numbers the clusters (componentclusterindexhash, totalindexedgroups, sclusterWH while
// enableccBBs is 1) and then the ungrouped components that a net reaches. 1, or 0 after the
// ERROR line of the flat numbering.
int QP_setup_globals_only_cellgroups(int type, int step);

// Stamping callbacks of the clustered systems: an end in a cluster stands at the cluster's row
// and point; the timed ones weigh an edge by its first end's timing weight (the cluster's from
// level0timingweightlist).
void B2B_components_edge_add_to_QPmatrix_cellgroups_incremental(uint64_t abucket, int aslot, uint64_t bbucket,
                                                                int bslot, int direction, uint64_t size,
                                                                uint64_t* counter, uint64_t* rows,
                                                                uint64_t* columns, double* values, int step);
void B2B_moduleports_edge_add_to_QPmatrix_cellgroups_incremental(uint64_t a, int aslot, uint64_t b, int bslot,
                                                                 int aportflag, int bportflag, int direction,
                                                                 uint64_t size, uint64_t* counter, uint64_t* rows,
                                                                 uint64_t* columns, double* values, int step);
void B2B_components_edge_add_to_QPmatrix_timing_weight_cellgroups_incremental(uint64_t abucket, int aslot,
                                                                              uint64_t bbucket, int bslot,
                                                                              int direction, uint64_t size,
                                                                              uint64_t* counter, uint64_t* rows,
                                                                              uint64_t* columns, double* values,
                                                                              int step);
void B2B_moduleports_edge_add_to_QPmatrix_timing_weight_cellgroups_incremental(uint64_t a, int aslot, uint64_t b,
                                                                               int bslot, int aportflag,
                                                                               int bportflag, int direction,
                                                                               uint64_t size, uint64_t* counter,
                                                                               uint64_t* rows, uint64_t* columns,
                                                                               double* values, int step);

// Rebuilds both systems with the bound-to-bound model over the clusters (types 1-4). 1, or 0
// after its ERROR line with nothing changed.
int QP_resetup_B2B_cellgroups(int type, int step);

// The all-clique-edges form over the clusters (dense or sparse): every pair of a net's objects
// with one on a bound of the net, a cluster at its point from sizes measured afresh, the net size
// counting every member met when uniquifyclusterccs is 0. 1, or 0 after its ERROR line with
// nothing changed.
int QP_resetup_B2B_cellgroups_all_clique_edges(int type, int, int, int, int, int step);
// The same with every edge of a net times its source's timing weight under the slack triple of
// the latest analysis: a clustered component's from level0timingweightlist, an ungrouped one's
// own; a port edge its entry's, a pair of port entries its first entry's.
int QP_resetup_B2B_timing_weights_cellgroups_all_clique_edges(int type, int, int, int, int, int step,
                                                              double maxslack, double minslack, double threshold);

// The clustered rebuild the run's settings ask for: the all-clique-edges form when
// useallcliqueedges is 1 (timed with tdmaxslack, tdminslack and tdslackthreshold while
// GPtimingdriven is 1), else the enumerated one, which weights through GPtimingdriven itself.
int rebuild_B2B_cellgroups(int type, int step);

// Position transfers of the clustered systems: the flat ones for the component rows, and each
// cluster row to and from its level-0 group's corner (centre in centre mode).
void set_components_clusters_location_from_QPx_QPy_vectors(int type);
void set_QPx_QPy_vectors_from_components_clusters_location(int type);
void set_components_clusters_location_as_core_area_centre();

// The stamping callbacks of the bound-to-bound net model (flat systems): each turns one B2B edge
// of the enumerators (b2b_edges.h) into matrix entries and, when one end is a top-level port, a
// right-hand-side contribution, in the system of the edge's direction. The weight of an edge
// between objects d apart in a net of p objects is 2 / ((p - 1) max(|d|, T)), with the floor
// T = b2berrorthresholdmult x site width (in both directions); the timed callbacks multiply it
// by the timing weight of the edge's first component end. The sized callbacks write the triplet
// arrays the caller passes at its running count; the incremental ones append to the global
// triplets. Entries and contributions on a row of -1 are dropped.
#pragma once

#include <cstdint>
#include <vector>

#include "cs.h"
#include "netlist/ccnets/cc_model.h"

void B2B_components_edge_add_to_QPmatrix(uint64_t abucket, int aslot, uint64_t bbucket, int bslot, int direction,
                                         uint64_t size, uint64_t* counter, uint64_t* rows, uint64_t* columns,
                                         double* values, int step);
void B2B_moduleports_edge_add_to_QPmatrix(uint64_t a, int aslot, uint64_t b, int bslot, int aportflag,
                                          int bportflag, int direction, uint64_t size, uint64_t* counter,
                                          uint64_t* rows, uint64_t* columns, double* values, int step);
void B2B_components_edge_add_to_QPmatrix_timing_weight(uint64_t abucket, int aslot, uint64_t bbucket, int bslot,
                                                       int direction, uint64_t size, uint64_t* counter,
                                                       uint64_t* rows, uint64_t* columns, double* values, int step);
void B2B_moduleports_edge_add_to_QPmatrix_timing_weight(uint64_t a, int aslot, uint64_t b, int bslot, int aportflag,
                                                        int bportflag, int direction, uint64_t size,
                                                        uint64_t* counter, uint64_t* rows, uint64_t* columns,
                                                        double* values, int step);
void B2B_components_edge_add_to_QPmatrix_incremental(uint64_t abucket, int aslot, uint64_t bbucket, int bslot,
                                                     int direction, uint64_t size, uint64_t* counter, uint64_t* rows,
                                                     uint64_t* columns, double* values, int step);
void B2B_moduleports_edge_add_to_QPmatrix_incremental(uint64_t a, int aslot, uint64_t b, int bslot, int aportflag,
                                                      int bportflag, int direction, uint64_t size, uint64_t* counter,
                                                      uint64_t* rows, uint64_t* columns, double* values, int step);
void B2B_components_edge_add_to_QPmatrix_timing_weight_incremental(uint64_t abucket, int aslot, uint64_t bbucket,
                                                                   int bslot, int direction, uint64_t size,
                                                                   uint64_t* counter, uint64_t* rows,
                                                                   uint64_t* columns, double* values, int step);
void B2B_moduleports_edge_add_to_QPmatrix_timing_weight_incremental(uint64_t a, int aslot, uint64_t b, int bslot,
                                                                    int aportflag, int bportflag, int direction,
                                                                    uint64_t size, uint64_t* counter,
                                                                    uint64_t* rows, uint64_t* columns,
                                                                    double* values, int step);

// The drivers measure every row once before their nets (and drop the table after): the callbacks
// then read an end's position by its row. Positions must not change in between.
void B2B_cache_row_positions(int step);
void B2B_drop_row_positions();
class pass_points;
// The components' and top-level pins' points gathered for the rebuild of `step` that runs (the
// rows' points are read from them); null outside one.
const pass_points* B2B_rebuild_points(int step);

// The drivers' own path: every B2B edge of one net in both directions, in the enumerators' order
// and with the entries and right-hand-side terms of the incremental callbacks (timed ones while
// GPtimingdriven is 1), appended to QPmatrix_X_cs and QPmatrix_Y_cs (grown when short). Each
// end is resolved once per net instead of once per edge, with no callback in between; the
// count check prints as the enumerators do. bb is the net's box (size, extreme positions); the
// row positions must be cached. A component net uses the first bb.size - 1 entries of its list.
void B2B_stamp_component_net(hashref component, const hashref_list& list, const netBB_record& bb, int step);
// The same into the triplets tx and ty (a worker's own, for rebuilds that stamp slices of the
// component nets side by side and join them in slice order); a null triplet is skipped.
void B2B_stamp_component_net_into(hashref component, const hashref_list& list, const netBB_record& bb, int step,
                                  cs_dl* tx, cs_dl* ty);
void B2B_stamp_port_net(uint64_t port, const std::vector<ccport_entry>& list, const netBB_record& bb, int step);
// The same into the triplets tx and ty (its right-hand-side terms into the systems' vectors).
void B2B_stamp_port_net_into(uint64_t port, const std::vector<ccport_entry>& list, const netBB_record& bb, int step,
                             cs_dl* tx, cs_dl* ty);

// The weight of a B2B edge between coordinates a and b of a net of `size` objects.
double B2B_edge_weight(double a, double b, uint64_t size);

// Bound-to-bound (B2B) edges of the CC net model. In one direction a net of p pins becomes
// 2p - 3 two-pin edges: every pin other than the two bounds (smallest and largest coordinate)
// is joined to both bounds, and the bounds to each other once. The enumerators walk one net in
// a fixed order and hand each edge to a callback: the quadratic placer's callbacks stamp matrix
// entries, the printing callbacks below list the edges. The caller finds the bounds (the net box
// functions give their list positions) and passes them in; coordinates are never read here.
#pragma once

#include <cstdint>
#include <functional>

// A component end is (componenthash bucket, slot). The direction (0 x, 1 y), the entry counter,
// the three triplet arrays and the flow step pass through unchanged from the enumerator; the
// counter and arrays belong to the caller (null unless it fills a pre-sized matrix). size is
// the net size the enumerator was given (p, or the effective size of nets with ignore flags).
using B2B_component_edge_callback = void (*)(uint64_t abucket, int aslot, uint64_t bbucket, int bslot, int direction,
                                             uint64_t size, uint64_t* counter, uint64_t* rows, uint64_t* columns,
                                             double* values, int step);
// As above; an end whose port flag is -1 is the top-level port, passed as (port index, 0); a
// component end has port flag 0.
using B2B_moduleport_edge_callback = void (*)(uint64_t a, int aslot, uint64_t b, int bslot, int aportflag,
                                              int bportflag, int direction, uint64_t size, uint64_t* counter,
                                              uint64_t* rows, uint64_t* columns, double* values, int step);

// Bound indices are positions in the component's CC list (or the port's entry list, module
// gatepin entries counted), -1 for the source itself. ionet 1: the component's net is measured
// as a top-level port's net, so it is not enumerated here. A null callback only counts; the
// count check and its messages run either way. Each returns the number of edges produced.
uint64_t enumerate_B2B_clique_edges_cccomponenthash(uint64_t bucket, int slot, int64_t minindex, int64_t maxindex,
                                                    int ionet, uint64_t ccsize, int direction, uint64_t* counter,
                                                    uint64_t* rows, uint64_t* columns, double* values, int step,
                                                    B2B_component_edge_callback callback);
uint64_t enumerate_B2B_clique_edges_moduleportscc(uint64_t port, int64_t minindex, int64_t maxindex, uint64_t ccsize,
                                                  int direction, uint64_t* counter, uint64_t* rows, uint64_t* columns,
                                                  double* values, int step, B2B_moduleport_edge_callback callback);

// Nets whose members may stand for a cell group or cluster already represented: a member whose
// flag is 1 takes part in no edge (the maximum bound is used even then). effsize is 1 + the
// members whose flag is not 1; flagcount the number of flags (one per list position).
uint64_t enumerate_B2B_clique_edges_ignoreclustered_cccomponenthash(uint64_t bucket, int slot, int64_t minindex,
                                                                    int64_t maxindex, int ionet, uint64_t effsize,
                                                                    const int* flags, uint64_t flagcount,
                                                                    int direction, uint64_t* counter, uint64_t* rows,
                                                                    uint64_t* columns, double* values, int step,
                                                                    B2B_component_edge_callback callback);
uint64_t enumerate_B2B_clique_edges_ignoreclustered_moduleportscc(uint64_t port, int64_t minindex, int64_t maxindex,
                                                                  uint64_t effsize, const int* flags,
                                                                  uint64_t flagcount, int direction,
                                                                  uint64_t* counter, uint64_t* rows,
                                                                  uint64_t* columns, double* values, int step,
                                                                  B2B_moduleport_edge_callback callback);

// The same walks with each edge handed on as two list positions (-1: the source, or the port),
// for rebuilds that resolve each of a net's ends once instead of at every edge; the checks,
// messages, order and count are those above. An empty `emit` only counts.
using B2B_position_edge = std::function<void(int64_t a, int64_t b, int direction, uint64_t size)>;
uint64_t walk_B2B_clique_edges_ignoreclustered_cccomponenthash(uint64_t bucket, int slot, int64_t minindex,
                                                               int64_t maxindex, int ionet, uint64_t effsize,
                                                               const int* flags, uint64_t flagcount, int direction,
                                                               int step, const B2B_position_edge& emit);
uint64_t walk_B2B_clique_edges_ignoreclustered_moduleportscc(uint64_t port, int64_t minindex, int64_t maxindex,
                                                             uint64_t effsize, const int* flags, uint64_t flagcount,
                                                             int direction, int step, const B2B_position_edge& emit);

// 1 (default): the ignore-flag enumerators pass the effective size to their callbacks; 0 the
// raw size (flag count + 1).
extern int uniquifyclusterccs;

// Two console lines per edge: the direction line, then "DEBUG: * B2B edge <a> -> <b>".
void B2B_components_edge_dump(uint64_t abucket, int aslot, uint64_t bbucket, int bslot, int direction, uint64_t size,
                              uint64_t* counter, uint64_t* rows, uint64_t* columns, double* values, int step);
void B2B_moduleports_edge_dump(uint64_t a, int aslot, uint64_t b, int bslot, int aportflag, int bportflag,
                               int direction, uint64_t size, uint64_t* counter, uint64_t* rows, uint64_t* columns,
                               double* values, int step);

// The parallel rebuilds of the B2B systems in their all-clique-edges form (flat systems): the
// buckets of the component table are cut into contiguous slices (maxthreads on thread packets, a
// number fixed by the table in OpenMP regions, handed out as threads free up); each slice's worker
// appends the edges of its component nets to private x and y triplets; the triplets are copied
// side by side into QPmatrix_X_cs / QPmatrix_Y_cs in slice order (in parallel, into disjoint
// ranges). The top-level port nets, the only fixed points and right-hand-side terms, come last:
// built in slices of ports beside the components' slices, their triplets joined after those,
// their right-hand-side terms added (and their warnings printed) in port order after the join.
// The systems hold the entries of QP_resetup_B2B_all_clique_edges in its
// order, so they do not depend on the thread count. Each returns 1 when it rebuilt, 0 after the
// ERROR line of a failed precondition (the previous systems kept).
#pragma once

#include <cstdint>
#include <vector>

#include "cs.h"

// On thread packets.
int QP_resetup_B2B_all_clique_edges_MT(int type, int, int, int, int, int step);
// In OpenMP parallel regions (placement_threads.h).
int QP_resetup_B2B_all_clique_edges_OpenMP_MT(int type, int, int, int, int, int step);
// On thread packets, every edge of a component's net times the component's timing weight (a port's
// edge to a component, and a pair of its components, times the weight of that component, of the
// pair's first); the slack triple of the slack-to-weight mapping travels to the workers.
int QP_resetup_B2B_timing_weights_all_clique_edges_MT(int type, int, int, int, int, int step, double maxslack,
                                                      double minslack, double threshold);

// One slice of an OpenMP rebuild: solver type, flow step, first and last bucket (inclusive; an
// empty slice has last = first - 1), four reserved pointers, the slots of its x and y triplets.
// The concatenation records reuse the bucket fields for the first and last entry position and
// hold the triplet's slot in xslot (reserved fields and yslot null).
struct gpthreadargs_record {
  int32_t type = 0;
  int32_t step = 0;
  uint64_t first = 0;
  uint64_t last = 0;
  void* reserved[4] = {nullptr, nullptr, nullptr, nullptr};
  cs_dl** xslot = nullptr;
  cs_dl** yslot = nullptr;
  const void* groupsizes = nullptr;
};
// The records of the OpenMP rebuild running; empty between rebuilds.
extern std::vector<gpthreadargs_record> GPthreadargs_MT;

// The slice of the T slices over buckets 0..N: size m = N / T; slice s < T - 1 is
// [s m, s m + m - 1], the last [(T - 1) m, N].
void B2B_slice_buckets(uint64_t N, uint64_t T, uint64_t s, uint64_t& first, uint64_t& last);

// Thread-packet workers: one word block each. Slice workers: words 0-9 as the record above
// (type, step, first, last, 4 reserved, x slot, y slot), the timed one the packed maximum slack,
// minimum slack and slack threshold at words 10-12. Concatenation: first position, last
// position, triplet; copies its entries into the global triplet there and frees it.
void QP_resetup_B2B_append_components_net_set_to_QPsubarrays_thread_MT(void* words);
void QP_resetup_B2B_append_components_net_set_to_QPsubarrays_timing_weights_thread_MT(void* words);
void QPmatrix_X_concat_thread_MT(void* words);
void QPmatrix_Y_concat_thread_MT(void* words);
// The OpenMP twins, by index into GPthreadargs_MT.
void QP_resetup_B2B_append_components_net_set_to_QPsubarrays_thread_OpenMP_MT(uint64_t slice);
void QPmatrix_X_concat_thread_OpenMP_MT(uint64_t slice);
void QPmatrix_Y_concat_thread_OpenMP_MT(uint64_t slice);

// Storage of the x and y quadratic placement systems A x = b of one run, in the form the solver
// type asks for: dense GSL matrices and vectors for type 0, CXSparse triplet matrices (long
// indices) and plain right-hand sides for types 1 to 4. Every builder stamps through the
// functions below: an edge of weight w between rows i and j adds w to A[i][i] and A[j][j] and
// -w to A[i][j] and A[j][i]; a connection to a fixed point c adds w to A[i][i] and w c to b[i].
// A stamp that touches a row outside 0..n-1 (a row of -1 from a stale index table) is dropped
// whole, for every storage type. Also the solution vectors the solvers fill and the width and
// height vector QPwh (widths of the n rows, then their heights).
#pragma once

#include <gsl/gsl_matrix.h>
#include <gsl/gsl_vector.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "cs.h"

struct triplet_merge_scratch;

// The systems of one run, their solutions and the width and height vector: one record, so that
// runs over different multi-level scopes can each hold their own (one per worker thread).
struct qpsystems_record {
  gsl_matrix* QPmatrix_X_gsl = nullptr;
  gsl_matrix* QPmatrix_Y_gsl = nullptr;
  gsl_vector* Bvector_X_gsl = nullptr;
  gsl_vector* Bvector_Y_gsl = nullptr;
  cs_dl* QPmatrix_X_cs = nullptr;
  cs_dl* QPmatrix_Y_cs = nullptr;
  std::vector<double> Bvector_X_cs;
  std::vector<double> Bvector_Y_cs;
  // The order n of the systems last allocated.
  uint64_t QPsystemorder = 0;

  // Solutions: type 0 GSL vectors, types 1 to 4 arrays (empty = none).
  gsl_vector* QPx_gsl = nullptr;
  gsl_vector* QPy_gsl = nullptr;
  std::vector<double> QPx_cs;
  std::vector<double> QPy_cs;

  std::vector<double> QPwh;

  // Entry counts the sized-matrix B2B rebuild sizes its matrices by (counted by the cache refresh).
  uint64_t QPmatrix_X_componentsedgesnum = 0, QPmatrix_X_moduleportsedgesnum = 0;
  uint64_t QPmatrix_Y_componentsedgesnum = 0, QPmatrix_Y_moduleportsedgesnum = 0;

  // The duplicate merge's scratch, kept from one rebuild to the next (clear_QPmerge_scratch).
  std::shared_ptr<triplet_merge_scratch> mergescratch;
};
extern qpsystems_record qpserialsystems;
// The record the system code of this thread works on: the serial one unless a worker has bound
// its own (thread_binding).
extern thread_local qpsystems_record* qpsystems;

// Empty systems of order n for the type: dense ones are released and allocated afresh; held
// triplets are emptied and kept, grown to room for capx / capy entries when short (a new triplet
// gets that room). False after an ERROR line when a dense system cannot be allocated (then
// nothing of the type is held). Types outside 0..4 hold no storage: true, nothing done.
bool allocate_QPsystems(int type, uint64_t n, uint64_t capx = 1, uint64_t capy = 1);
void clear_QPmatrices(int type);
void clear_QPBvectors(int type);
void clear_QPwh_vector();

// Adds to one dense element (read, add, write).
void gsl_matrix_add_entry(gsl_matrix* m, size_t i, size_t j, double value);

// Stamps into the systems of the type; direction 0 x, 1 y, other values nothing.
void QP_add_entry(int type, int direction, int64_t row, int64_t column, double value);
void QP_add_rhs(int type, int direction, int64_t row, double value);
void QP_stamp_edge(int type, int direction, int64_t i, int64_t j, double w);
void QP_stamp_anchor(int type, int direction, int64_t i, double w, double c);
// Both directions alike (the clique, point-to-point and hybrid models).
inline void QP_stamp_edge_xy(int type, int64_t i, int64_t j, double w) {
  QP_stamp_edge(type, 0, i, j, w);
  QP_stamp_edge(type, 1, i, j, w);
}

// Types 1 to 4: sums duplicate entries of both triplet matrices, which are then stored again as
// triplets column by column (one entry per position), in the order CXSparse's compression and
// duplicate removal give; the two matrices side by side on the loop threads. Returns 1.
int remove_QPmatrices_duplicates(int type);
// Frees the scratch the merges keep between rebuilds (the end of a run).
void clear_QPmerge_scratch();
// Empty triplets of order n for the sliced stamping of a rebuild, `count` pairs (x, y), kept
// with the merge's scratch from one rebuild to the next so that each slice's triplets keep the
// room they grew to. Null when one cannot be allocated. The pointers stay valid until the next
// call or clear_QPmerge_scratch.
cs_dl* const* QP_slice_triplets(uint64_t count, uint64_t n);
// One matrix merged the same way, in its own arrays (returned; null stays null). When the working
// arrays cannot be allocated, the ERROR line and the triplet unchanged.
cs_dl* merge_triplet_duplicates(cs_dl* triplet, const char* name);
// 1 when every diagonal element is nonzero and the x right-hand side is not all zero.
int check_QPmatrices_QPBvectors(int type);
void dump_QPmatrices(int type);
void dump_QPBvectors(int type);
// Widths and heights of the numbered components (and of the clusters that keep an existing
// organisation); 0 when a cluster has none.
int init_QPwh_vector(int type, int step);

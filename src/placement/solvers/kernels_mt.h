// Multi-threaded twins of the vector kernels, the level-scheduled triangular solves and the
// incomplete Cholesky. Each takes the worker limit T and runs on get_required_threads(n, T)
// OpenMP threads when that is at least 2, else serially on the caller's thread: a region costs
// more than it saves below 10000 elements per worker.
// Results: the product, copies, scaled sums and triangular solves give exactly the serial bits
// (one thread writes each element, sums in storage order). The inner product and the norm are
// the serial sums below 20000 elements; from there on they add the partial sums of fixed
// 1024-element chunks in order (kernel_team.h): the same bits at every worker count.
// Level schedule of a lower-triangular factor L (compressed by columns): level[r] = 0 without
// off-diagonal entries, else 1 + the largest level of the columns it depends on; rows of one
// level never depend on each other (forwards with Lt, nor backwards with L).
#pragma once

#include <cstdint>
#include <vector>

#include "cs.h"
#include "placement/solvers/sparse_kernels.h"

int get_required_threads(uint64_t n, int T);

int dl_gaxpy_MT(const cs_dl* A, const double* x, double* y, int T);
int dl_add_scaled_vectors_MT(const double* x, const double* y, double* z, int n, int T, double a, double b);
double dl_inner_vector_product_MT(const double* x, const double* y, int a, int b, int n, int T);
double dl_vector_norm2_MT(const double* x, uint64_t n, int T);
int dl_vector_cpy_MT(const double* x, double* y, int a, uint64_t n, int T);

// levels: one list of rows per level, rows ascending; sizes: nlevels + 1 entries, the last 0;
// nlevels must be 0 on entry. An empty factor has one empty level.
void extract_lower_triangular_matrix_dependencies(const cs_dl* L, std::vector<std::vector<int>>& levels,
                                                  std::vector<int>& sizes, int& nlevels);
// x = b, then level by level (rows of a level in parallel): mode 1 forward with the second
// matrix (diagonal last), backward with the first (diagonal first); other modes exchange them.
void dl_triangular_matrix_system_solve_MT(const cs_dl* first, const cs_dl* second, const double* b, double* x, int n,
                                          const std::vector<std::vector<int>>& levels, const std::vector<int>& sizes,
                                          int nlevels, int T, int mode);
// The factorisation of extract_CS_ICHOL_Preconditioner_ICT, its column-norm pass on threads.
int extract_CS_ICHOL_Preconditioner_ICT_MT(const cs_dl* A, cs_dl*& L, cs_dl*& Lt, int T);
// The factor L alone (see extract_CS_ICHOL_Preconditioner_ICT).
int extract_CS_ICHOL_Preconditioner_ICT_MT(const cs_dl* A, cs_dl*& L, int T);

// A row order that keeps a product's reads near the row being written, for matrices whose rows
// reach across the whole vector (a netlist's): reverse Cuthill-McKee on the pattern of A read by
// rows. Each connected part is walked breadth first from its first row, a row's unvisited
// neighbours taken by ascending entry count (ties in storage order), and the whole order
// reversed. order[k] is the row placed k-th. Serial and depends on the pattern alone: the same
// order at every thread count. (A pseudo-peripheral start, one more walk each, costs more than
// its narrower profile saves a solve.) The solver bench measures the team's products in it; the
// solvers keep the natural order, as on one thread the order's set-up costs a placement run more
// than its faster products save.
std::vector<int32_t> locality_order(const cs_dl* A);
// P A P^T for that order in the compact form: row k is row order[k] of A with its columns
// renumbered, its entries in their storage order, so each row's product has the bits of the
// original row's. Built on up to T threads (the same matrix at any T).
RowMatrix* reordered_rows(const cs_dl* A, const std::vector<int32_t>& order, int T = 1);

// The solve of the initial quadratic placement systems of a flat run: dense LU (GSL, type 0),
// sparse Cholesky (CXSparse, type 1), sparse LU (UMFPACK, type 2), Nesterov (type 3) or the
// Krylov family (type 4, iterative_solve.h; both start from the present positions) of both
// systems into the solution vectors (qp_systems.h), then every object pulled back inside the
// core. An iterative solver that refuses (and so leaves no solution) fails the solve.
#pragma once

#include <cstdint>
#include <vector>

// 1 solved; 0 after its ERROR lines with the index table and the systems of the type released.
// The solution vectors of the type must be empty.
int QP_solve(int type, int step);
// The same over the components and the level-0 cell-group clusters behind them.
int QP_solve_cellgroups(int type, int step);
// Rows that are not the flat or clustered ones (a multi-level scope): their sizes (widths of the
// m rows, then heights), the start points of the iterative solvers, and the rectangle every row
// is pulled back into.
struct qp_rows_frame {
  std::vector<double> wh, startx, starty;
  double x = 0, y = 0, width = 0, height = 0;
};
int QP_solve_rows_in_frame(int type, uint64_t m, const qp_rows_frame& frame, int step);
// Releases the solution vectors of the type (0: GSL, 1..4: arrays).
void clear_QPsolution(int type);
// Extent of the solution over the component rows; minima start at the largest double, maxima at 0.
void compute_QPsolution_bounds(double& minx, double& maxx, double& miny, double& maxy, int type);

// What the last direct solve cost: factorisation seconds and fill (nonzeros of the factors),
// summed over the factorisations it made.
struct qp_solve_statistics {
  double factorseconds = 0;
  uint64_t factornonzeros = 0;
  int factorisations = 0;
};
extern thread_local qp_solve_statistics lastqpsolve;  // the calling thread's last solve

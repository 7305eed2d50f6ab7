// The direct-solver steps shared by the initial and the iteration solves. UMFPACK: one
// direction's triplet matrix converted to compressed columns and factored, solves with that
// factorisation, and the error lines of each step (the x or y direction named). CXSparse: the
// compressed copy with duplicates summed, and the substitutions with a Cholesky factor.
#pragma once

#include <cstdint>
#include <vector>

#include "cs.h"
#include "shell/sparse_lu.h"

struct umf_system {
  std::vector<long> p, i;
  std::vector<double> x;
  void* numeric = nullptr;
  umf_system() = default;
  umf_system(const umf_system&) = delete;
  umf_system& operator=(const umf_system&) = delete;
  ~umf_system() { release(); }
  void release() {
    if (numeric) sparse_lu::dl_free_numeric(&numeric);
    numeric = nullptr;
    std::vector<long>().swap(p);
    std::vector<long>().swap(i);
    std::vector<double>().swap(x);
  }
};

// what: "Conversion", "Symbolic", "Numeric" or "Solve".
void umfpack_error(const char* what, char axis, long status);
// False after the step's ERROR line; a singular matrix still factors.
bool umf_factor(const cs_dl* t, uint64_t m, char axis, umf_system& u, double* control);
// A singular system answers with the warning block and true.
bool umf_solve(const umf_system& u, const std::vector<double>& b, std::vector<double>& x, char axis, double* control);

// A compressed copy of a triplet matrix with its duplicates summed (null without one); axis 'x'
// or 'y' names the matrix in the error line.
cs_dl* compress_summed(const cs_dl* t, char axis);
// x = A^-1 b with the Cholesky factor (s, n) of A; x holds b.size() values.
void cholesky_substitute(const cs_dls* s, const cs_dln* n, const std::vector<double>& b, std::vector<double>& x);

// FFTW, opened the first time a transform needs it rather than when the program starts: a timing
// or script session that never spreads cells does not map it.
//
// The functions below are FFTW's of the same names without the fftw_ prefix, with its
// declarations' types. When the library cannot be opened (or lacks a function) the first call
// prints an ERROR saying why; plan_r2r_2d then gives no plan, alignment_of 0, and the others do
// nothing (the callers stop at a missing plan).
#pragma once

#include <fftw3.h>

namespace fftw_library {

fftw_plan plan_r2r_2d(int n0, int n1, double* in, double* out, fftw_r2r_kind kind0, fftw_r2r_kind kind1,
                      unsigned flags);
void execute_r2r(const fftw_plan plan, double* in, double* out);
void destroy_plan(fftw_plan plan);
int alignment_of(double* p);

// Whether a call has opened the library (for the tests: nothing opens it before a call).
bool loaded();

}  // namespace fftw_library

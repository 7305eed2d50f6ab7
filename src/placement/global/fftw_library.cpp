#include "placement/global/fftw_library.h"

#include "shell/library_on_first_use.h"

// The library's file name as the build found it (its SONAME), set by the build for this file.
#ifndef TALVO_FFTW3_SONAME
#error "TALVO_FFTW3_SONAME: the build gives FFTW's SONAME"
#endif

namespace fftw_library {
namespace {

struct functions {
  decltype(&::fftw_plan_r2r_2d) plan_r2r_2d = nullptr;
  decltype(&::fftw_execute_r2r) execute_r2r = nullptr;
  decltype(&::fftw_destroy_plan) destroy_plan = nullptr;
  decltype(&::fftw_alignment_of) alignment_of = nullptr;
};

// A local static: made at its first use, whatever the order in which the program's files start.
LibraryOnFirstUse& shared() {
  static LibraryOnFirstUse library(TALVO_FFTW3_SONAME, "the FFT library", RTLD_LAZY);
  return library;
}
functions f;

const functions& library() {
  shared().open([](LibraryOnFirstUse& lib) {
    lib.find("fftw_plan_r2r_2d", f.plan_r2r_2d);
    lib.find("fftw_execute_r2r", f.execute_r2r);
    lib.find("fftw_destroy_plan", f.destroy_plan);
    lib.find("fftw_alignment_of", f.alignment_of);
  });
  return f;
}

}  // namespace

fftw_plan plan_r2r_2d(int n0, int n1, double* in, double* out, fftw_r2r_kind kind0, fftw_r2r_kind kind1,
                      unsigned flags) {
  auto fn = library().plan_r2r_2d;
  return fn ? fn(n0, n1, in, out, kind0, kind1, flags) : nullptr;
}

void execute_r2r(const fftw_plan plan, double* in, double* out) {
  if (auto fn = library().execute_r2r) fn(plan, in, out);
}

void destroy_plan(fftw_plan plan) {
  if (auto fn = library().destroy_plan) fn(plan);
}

int alignment_of(double* p) {
  auto fn = library().alignment_of;
  return fn ? fn(p) : 0;
}

bool loaded() { return shared().opened(); }

}  // namespace fftw_library

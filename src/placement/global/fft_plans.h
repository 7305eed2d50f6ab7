// FFTW plans of the spectral density solves, made once per transform shape and kept. A spreading
// run transforms maps of the same bins every iteration; planning anew each time cost more than
// the transforms of a small grid. A kept plan runs on later buffers of the same shape through
// FFTW's new-array interface, so the arithmetic is that of a plan made for the buffer itself.
#pragma once

#include <fftw3.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>

// FFTW's planner may be entered by one thread at a time; every plan is made and destroyed
// under this lock (executing a plan needs none).
extern std::mutex fftwplannermutex;

// In-place 2-D real-to-real transforms of row-major n0 x n1 buffers. A plan is keyed by the
// grid, the two kinds and the buffer's SIMD alignment (a plan may only run on buffers aligned as
// the one it was made for); past `capacity` shapes, a transform plans for itself and lets the
// plan go. Safe to call from several threads at once.
class R2RPlanCache {
 public:
  explicit R2RPlanCache(size_t capacity = 64) : capacity_(capacity) {}
  ~R2RPlanCache();
  R2RPlanCache(const R2RPlanCache&) = delete;
  R2RPlanCache& operator=(const R2RPlanCache&) = delete;

  // False (the buffer untouched) for an empty grid, or without the library.
  bool transform(double* buf, int n0, int n1, fftw_r2r_kind k0, fftw_r2r_kind k1);

  size_t plans() const;     // plans kept
  uint64_t planned() const;  // plans made so far, kept or not
  void clear();              // lets every kept plan go; no transform may be running

 private:
  using key = std::tuple<int, int, int, int, int>;  // n0, n1, k0, k1, alignment
  mutable std::mutex mutex_;
  std::map<key, fftw_plan> plans_;
  size_t capacity_;
  uint64_t planned_ = 0;
};

// The cache the density solvers share.
R2RPlanCache& density_r2r_plans();

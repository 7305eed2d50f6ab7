#include "placement/global/fft_plans.h"

#include "placement/global/fftw_library.h"

std::mutex fftwplannermutex;

R2RPlanCache::~R2RPlanCache() { clear(); }

bool R2RPlanCache::transform(double* buf, int n0, int n1, fftw_r2r_kind k0, fftw_r2r_kind k1) {
  if (n0 <= 0 || n1 <= 0 || !buf) return false;
  const key k{n0, n1, int(k0), int(k1), fftw_library::alignment_of(buf)};
  fftw_plan p = nullptr;
  bool kept = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = plans_.find(k);
    if (it != plans_.end()) {
      p = it->second;
      kept = true;
    }
  }
  if (!p) {
    // Planning with FFTW_ESTIMATE leaves the buffer as it is.
    {
      std::lock_guard<std::mutex> planner(fftwplannermutex);
      p = fftw_library::plan_r2r_2d(n0, n1, buf, buf, k0, k1, FFTW_ESTIMATE);
    }
    // No plan without the library (its ERROR said why): the buffer stays as it is.
    if (!p) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    ++planned_;
    const auto it = plans_.find(k);
    if (it != plans_.end()) {
      // Another thread kept one for this shape meanwhile: use that, let this one go.
      std::lock_guard<std::mutex> planner(fftwplannermutex);
      fftw_library::destroy_plan(p);
      p = it->second;
      kept = true;
    } else if (plans_.size() < capacity_) {
      plans_.emplace(k, p);
      kept = true;
    }
  }
  fftw_library::execute_r2r(p, buf, buf);
  if (!kept) {
    std::lock_guard<std::mutex> planner(fftwplannermutex);
    fftw_library::destroy_plan(p);
  }
  return true;
}

size_t R2RPlanCache::plans() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return plans_.size();
}

uint64_t R2RPlanCache::planned() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return planned_;
}

void R2RPlanCache::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::lock_guard<std::mutex> planner(fftwplannermutex);
  for (auto& e : plans_) fftw_library::destroy_plan(e.second);
  plans_.clear();
}

R2RPlanCache& density_r2r_plans() {
  static R2RPlanCache cache;
  return cache;
}

#include "placement/global/fftw_library.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

#include "shell/messages.h"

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
  std::string why;  // why the library or a function is missing
};

template <typename F>
void find(void* library, const char* name, F& f, std::string& why) {
  f = reinterpret_cast<F>(dlsym(library, name));
  if (!f && why.empty()) why = std::string("it has no function ") + name;
}

std::atomic<bool> opened{false};
functions f;
std::atomic<bool> looked_up{false};  // f is complete

const functions& library() {
  // The calls of a solve come by the thousand: once the functions are known, no once-call.
  if (looked_up.load(std::memory_order_acquire)) return f;
  static std::once_flag once;
  std::call_once(once, [] {
    // Kept open to the end of the process, its own calls bound as they are first made, as for a
    // library the program linked.
    void* library = dlopen(TALVO_FFTW3_SONAME, RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
      const char* e = dlerror();
      f.why = e ? e : "it cannot be opened";
    } else {
      find(library, "fftw_plan_r2r_2d", f.plan_r2r_2d, f.why);
      find(library, "fftw_execute_r2r", f.execute_r2r, f.why);
      find(library, "fftw_destroy_plan", f.destroy_plan, f.why);
      find(library, "fftw_alignment_of", f.alignment_of, f.why);
      opened = true;
    }
    looked_up.store(true, std::memory_order_release);
    if (!f.why.empty()) print_error("ERROR: Cannot use the FFT library %s: %s.\n", TALVO_FFTW3_SONAME, f.why.c_str());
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

bool loaded() { return opened; }

}  // namespace fftw_library

// A shared library that the program opens by its SONAME at the first call that needs it, rather
// than links: a session that never calls it never maps it (and the libraries it brings). It stays
// open to the end of the process. Each wrapper (the sparse LU and sparse matrix libraries, GSL,
// FFTW) keeps a table of the library's functions, filled once by `open`.
#pragma once

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

class LibraryOnFirstUse {
 public:
  // `what` names the library in the ERROR line ("the FFT library"); `mode` is dlopen's binding
  // (RTLD_LAZY: its own calls bound as they are first made, as for a linked library).
  LibraryOnFirstUse(const char* soname, const char* what, int mode) : soname_(soname), what_(what), mode_(mode) {}

  // Opens the library and runs lookup(*this) once, which takes each symbol with `find`; with
  // `report`, a library or symbol that is missing gets its ERROR line then. Once the lookup has run,
  // a call costs one load: the calls of a solve come by the thousand.
  template <typename Lookup>
  void open(Lookup&& lookup, bool report = true) {
    if (looked_up_.load(std::memory_order_acquire)) return;
    std::call_once(once_, [&] {
      handle_ = dlopen(soname_, mode_ | RTLD_LOCAL);
      if (!handle_) {
        const char* e = dlerror();
        why_ = e ? e : "it cannot be opened";
      } else {
        lookup(*this);
        opened_ = true;
      }
      looked_up_.store(true, std::memory_order_release);
      if (report && !why_.empty()) report_missing();
    });
  }
  // The symbol `name` into f (null when it is missing, and the first missing one is the reason
  // given); `kind` says what it is in that reason ("function", or "symbol" for data).
  template <typename F>
  void find(const char* name, F& f, const char* kind = "function") {
    f = reinterpret_cast<F>(dlsym(handle_, name));
    if (!f && why_.empty()) why_ = std::string("it has no ") + kind + " " + name;
  }
  // "ERROR: Cannot use <what> <soname>: <why>."
  void report_missing() const;

  bool opened() const { return opened_; }
  const std::string& why() const { return why_; }
  const char* soname() const { return soname_; }

 private:
  const char* soname_;
  const char* what_;
  int mode_;
  void* handle_ = nullptr;
  std::atomic<bool> opened_{false};
  std::atomic<bool> looked_up_{false};
  std::once_flag once_;
  std::string why_;
};

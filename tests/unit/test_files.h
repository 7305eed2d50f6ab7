// Files for tests and benchmarks: whole-file reads and writes, and scratch directories of
// their own, so that tests run in parallel never share a path.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "placement/run_clock.h"

inline std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A generated script or file without its comment lines: the banner tells when it was written.
inline std::string without_comments(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line))
    if (line.empty() || line[0] != '#') out += line + "\n";
  return out;
}

inline bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

// The bound of a speed check, in seconds of processor time, given as measured on a fast core. The
// machines the suite runs on differ by two to three times per core, and a loaded machine slows a
// thread's own time too, so the bound is three times wider; instrumented builds (AddressSanitizer)
// run several times slower again, so theirs is thirty times wider. Both stay far below what a
// quadratic blow-up costs, which is what these checks are there to catch.
inline double cpu_bound(double seconds) {
#if defined(__SANITIZE_ADDRESS__)
  return 30 * seconds;
#else
  return 3 * seconds;
#endif
}

// True when an executable of that name lies in a directory of PATH (tests of outside
// programs skip without them).
inline bool program_on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string d; std::getline(dirs, d, ':');)
    if (!d.empty() && access((d + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// A fresh directory under the system's temporary directory, removed with all it holds by the
// destructor. One that cannot be made (a full disk) ends the test with an exception: an empty
// path would turn file("bin") into /bin, and a test's stand-in programs would replace the
// system's own.
struct ScratchDir {
  ScratchDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "talvo-test-XXXXXX").string();
    if (!mkdtemp(templ.data()))
      throw std::runtime_error("cannot make a scratch directory " + templ + ": " + std::strerror(errno));
    path = templ;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

// A gzip-compressed file unpacked into a file of this process's own (ctest runs the cases as
// parallel processes), removed by the destructor. `path` is empty when it could not be
// unpacked.
struct UnpackedGzip {
  UnpackedGzip(const std::string& gz, const std::string& name) {
    const std::string out = (std::filesystem::temp_directory_path() /
                             ("talvo_" + std::to_string(getpid()) + "_" + name)).string();
    const std::string cmd = "gzip -dc '" + gz + "' > '" + out + "'";
    if (std::system(cmd.c_str()) == 0) path = out;
  }
  ~UnpackedGzip() {
    if (!path.empty()) std::remove(path.c_str());
  }
  UnpackedGzip(const UnpackedGzip&) = delete;
  UnpackedGzip& operator=(const UnpackedGzip&) = delete;
  std::string path;
};

// A device node of this process's own (character device major 1: 7 takes no write, "no space
// left"; 5 reads zeros for ever) in a scratch directory removed at exit, for the tests of write
// failures and of readers given a device. The system's own nodes are never written to. Empty
// when no node can be made (not root, or a file system without devices).
inline std::string private_device_node(const std::string& name, unsigned minor) {
  static ScratchDir dir;
  const std::string path = dir.path.empty() ? "" : dir.file(name);
  struct stat st;
  if (path.empty()) return "";
  if (stat(path.c_str(), &st) == 0) return S_ISCHR(st.st_mode) ? path : "";
  return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0 ? path : "";
}
// The full device: every write fails with "no space left".
inline std::string full_device() { return private_device_node("full", 7); }

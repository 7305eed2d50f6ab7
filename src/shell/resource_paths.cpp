#include "shell/resource_paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#ifndef TALVO_INSTALL_DATA_DIR
#define TALVO_INSTALL_DATA_DIR ""
#endif
#ifndef TALVO_SOURCE_ROOT
#define TALVO_SOURCE_ROOT ""
#endif

namespace fs = std::filesystem;

std::string find_resource(const std::string& relative) {
  std::vector<fs::path> roots;
  if (const char* install = std::getenv("Talvo_INSTALL_DIR"); install && *install) roots.emplace_back(install);
  std::error_code ec;
  // The running image itself: a program found through PATH or a link still finds its files.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path dir = exe.parent_path();
    roots.push_back(dir);
    roots.push_back(dir.parent_path());
    roots.push_back(dir.parent_path() / "share" / "talvo");
  }
  for (const char* d : {TALVO_INSTALL_DATA_DIR, TALVO_SOURCE_ROOT})
    if (*d) roots.emplace_back(d);
  for (const fs::path& root : roots) {
    const fs::path candidate = root / relative;
    if (fs::is_regular_file(candidate, ec)) return candidate.string();
  }
  return std::string();
}

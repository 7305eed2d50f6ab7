// A fresh folder under /tmp for a benchmark's files, removed with all it holds when the object
// goes (a static one at exit), so that repeated runs leave nothing behind. `path` is empty when
// no folder could be made.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

struct BenchScratch {
  explicit BenchScratch(const std::string& name) {
    std::string t = "/tmp/" + name + "_XXXXXX";
    if (mkdtemp(t.data())) path = t;
  }
  ~BenchScratch() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  BenchScratch(const BenchScratch&) = delete;
  BenchScratch& operator=(const BenchScratch&) = delete;
  std::string path;
};

// The generated flat designs of the cell-group benches: a Verilog module that the bench writes
// to a temporary file, loaded on flow step 0 over the OSU 0.18 um LEF of the tests.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "io/lef_reader.h"
#include "io/verilog_reader.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/library_tables.h"
#include "quiet_stdout.h"

// A register name of letters for index k: "ra" .. "rz", "raa", ...
inline std::string register_letters(uint64_t k) {
  std::string name;
  ++k;
  while (k > 0) {
    --k;
    name.insert(name.begin(), char('a' + k % 26));
    k /= 26;
  }
  return "r" + name;
}

// /tmp/talvo_bench_<stem>_<pid>.v with what `write` puts in it; empty when it cannot be made.
inline std::string write_generated_module(const std::string& stem, const std::function<void(std::FILE*)>& write) {
  const std::string path = "/tmp/talvo_bench_" + stem + "_" + std::to_string(getpid()) + ".v";
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return "";
  write(f);
  std::fclose(f);
  return path;
}

// The generated module loaded (the OSU LEF first while no LEF is loaded), its file removed, and
// the placeable modules made; false when any of it fails.
inline bool load_generated_module(const std::string& stem, const std::function<void(std::FILE*)>& write) {
  const std::string path = write_generated_module(stem, write);
  if (path.empty()) return false;
  QuietStdout quiet;
  bool ok = true;
  if (lefloaded == 0) {
    library_data fresh;
    ok = load_lef_files({TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lef"}, fresh) == 0;
    if (ok) {
      std::swap(library, fresh);
      lefloaded = 1;
    }
  }
  ok = ok && load_verilog_netlist(path, 0) == 0;
  std::remove(path.c_str());
  if (!ok) return false;
  if (!plmodules_built(0) || plmodulesexist[0] == 0) prepare_placeable_modules(0);
  return plmodules_built(0);
}

// The designs of the timing benchmarks, from the shared data directory: 0 aes_core (TAU 2015,
// its Late library), 1 the EPFL "big" netlist with the OSU 0.18 um library. load() keeps the
// last design loaded.
#pragma once

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "../tests/common/shared_data.h"
#include "io/lef_reader.h"
#include "io/verilog_reader.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "quiet_stdout.h"
#include "timing/graph/sdc_records.h"
#include "timing/graph/timing_tables.h"
#include "timing/graph/timing_clear.h"
#include "timing/library/liberty_loader.h"

namespace {

struct Design {
  std::string netlist;
  std::vector<std::string> lefs;
  std::string lib;
};

inline Design design_of(int which) {
  const std::string data = shared_data_dir();
  if (which == 0)
    return {data + "/tau2015/aes_core/aes_core.v",
            {TALVO_SOURCE_DIR "/tests/data/nangate45/NangateOpenCellLibrary.tech.lef",
             TALVO_SOURCE_DIR "/tests/data/nangate45/NangateOpenCellLibrary.macro.mod.lef"},
            data + "/tau2015/aes_core/aes_core_Late.lib"};
  return {data + "/epfl/big_osu018.v", {TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lef"},
          TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lib"};
}

// A fresh longest-delay table of step 0 whose output ports all carry an output delay of 0, so
// that the required-time walk starts from every one of them.
inline void init_table_with_zero_output_delays() {
  init_delaylongestgatepinhash(0);
  const DesignStep& d = design[0];
  if (d.modules.valid(d.topmodule)) {
    const ModuleRec& top = d.modules[d.topmodule];
    for (size_t p = 0; p < top.ports.size(); ++p) {
      hashref g;
      if (top.ports[p].direction == PORT_OUTPUT &&
          get_gatepin_from_component_or_moduleport(d.topmodule, int(p), g, 1, 0) == 1 && d.gatepins.valid(g))
        init_gatepin_SDC(delaylongestgatepinhash, g);
    }
  }
}

inline bool load(int which) {
  static int loaded = -1;
  if (loaded == which) return true;
  const Design d = design_of(which);
  if (access(d.netlist.c_str(), R_OK) != 0 || access(d.lib.c_str(), R_OK) != 0) return false;
  QuietStdout quiet;
  clear_all_timing_data();
  clear_verilog_designdata(0);
  clear_librarydata();
  library_data fresh;
  if (load_lef_files(d.lefs, fresh) != 0) return false;
  std::swap(library, fresh);
  lefloaded = 1;
  if (!load_liberty_library({{d.lib}})) return false;
  if (load_verilog_netlist(d.netlist, 0) != 0) return false;
  loaded = which;
  return true;
}

}  // namespace

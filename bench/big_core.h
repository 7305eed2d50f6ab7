// The EPFL "big" netlist (217,717 OSU 0.18 um cells) with a 3000 x 3000 um core, for the
// benchmarks that then place its cells their own way. False when the shared data are absent or
// a step fails.
#pragma once

#include <unistd.h>

#include <string>
#include <utility>

#include "../tests/common/shared_data.h"
#include "io/design_state.h"
#include "io/lef_reader.h"
#include "io/verilog_reader.h"
#include "netlist/tables/library_tables.h"
#include "placement/floorplan/floorplan_init.h"

inline bool load_big_on_core() {
  const std::string netlist = shared_data_dir() + "/epfl/big_osu018.v";
  if (access(netlist.c_str(), R_OK) != 0) return false;
  library_data fresh;
  if (load_lef_files({TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lef"}, fresh) != 0) return false;
  std::swap(library, fresh);
  lefloaded = 1;
  if (load_verilog_netlist(netlist, 0) != 0) return false;
  floorplan_request fp;
  fp.explicitsize = true;
  fp.width = fp.height = 3000;
  fp.exactcore = true;
  return initialise_floorplan(fp, 0) == 0;
}

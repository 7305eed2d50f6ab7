// The EPFL "big" netlist (217,717 OSU 0.18 um cells) with a 3000 x 3000 um core, for the
// benchmarks that then place its cells their own way, and the other EPFL netlists. False when the shared data are absent or
// a step fails.
#pragma once

#include <unistd.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "../tests/common/shared_data.h"
#include "io/lef_reader.h"
#include "io/verilog_reader.h"
#include "io/verilog_reader_mt.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/toplevel_pins.h"
#include "netlist/tables/library_tables.h"
#include "placement/floorplan/floorplan_init.h"

// An EPFL netlist synthesised to OSU 0.18 um cells ("big", "multiplier", ...) with the OSU LEF;
// read by the multi-threaded reader when `threads` > 1 (the same tables, sooner).
inline bool load_epfl_osu018(const std::string& name, int threads = 1) {
  const std::string netlist = shared_data_dir() + "/epfl/" + name + "_osu018.v";
  if (access(netlist.c_str(), R_OK) != 0) return false;
  library_data fresh;
  if (load_lef_files({TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lef"}, fresh) != 0) return false;
  std::swap(library, fresh);
  lefloaded = 1;
  return (threads > 1 ? load_verilog_netlist_MT(netlist, 0, threads) : load_verilog_netlist(netlist, 0)) == 0;
}

inline bool load_big_on_core() {
  if (!load_epfl_osu018("big")) return false;
  floorplan_request fp;
  fp.explicitsize = true;
  fp.width = fp.height = 3000;
  fp.exactcore = true;
  return initialise_floorplan(fp, 0) == 0;
}

// Every cell of big on its core at a random x on one of its 300 rows of 10 um, seed 1: rows share
// their y, as after legalisation. `each`, when given, sees every cell; the generator is returned
// for whatever the caller places next.
inline std::mt19937 place_on_rows_at_random(const std::function<void(const std::string&)>& each = {}) {
  std::mt19937 random(1);
  std::uniform_real_distribution<double> where(0, 2990);
  std::uniform_int_distribution<int> row(0, 298);
  design[0].components.for_each([&](hashref, auto& s) {
    s.rec.x = corexoffset[0] + where(random);
    s.rec.y = coreyoffset[0] + 10.0 * row(random);
    if (each) each(s.name);
  });
  return random;
}

// Every cell and top-level pin of the loaded design at a uniformly random point of [0, side)^2
// (seed 1): a placement with nets of every length. `cells`, when given, gets the cells in table
// order.
inline void scatter_at_random(std::vector<hashref>* cells = nullptr, double side = 3000) {
  std::mt19937 random(1);
  std::uniform_real_distribution<double> where(0, side);
  design[0].components.for_each([&](hashref c, auto& s) {
    s.rec.x = where(random);
    s.rec.y = where(random);
    if (cells) cells->push_back(c);
  });
  const hashref top = design[0].topmodule;
  moduleportspmhash[0] = top;
  ensure_port_pin_arrays(0);
  plmodule_record& pm = plmodule(0, top);
  for (size_t p = 0; p < pm.portpinx.size(); ++p) {
    pm.portpinx[p] = where(random);
    pm.portpiny[p] = where(random);
  }
}

// big on its core, scattered at random, with the cells' and the top-level ports' connection
// tables: the start of the placement-system benchmarks.
inline bool load_big_scattered_with_nets(std::vector<hashref>* cells = nullptr) {
  if (!load_big_on_core()) return false;
  scatter_at_random(cells);
  extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
  extract_moduleports_connected_components(design[0].topmodule, 0);
  return true;
}

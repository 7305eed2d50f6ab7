// The OSU 0.18 adder placed by hand for the DEF and design-directory round trips: cells side by
// side along the core rows, every orientation used, the eighth cell fixed.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "design_session.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/design/design_state.h"

inline const char* const kOrientations[8] = {"N", "S", "FN", "FS", "W", "E", "FW", "FE"};

class PlacedAdderSession : public DesignSession {
 protected:
  // offgrid: the movable cells are nudged off the site grid by a fraction of a nanometre, so
  // only an exactly written number brings them back (the commands then carry 17 digits).
  void place_adder_cells(bool offgrid) {
    ASSERT_EQ(run("load_verilog " + std::string(TALVO_SOURCE_DIR) + "/examples/adder_osu018.v").status, TCL_OK);
    ASSERT_EQ(run("initialise_floorplan -utilisation 60 -aspectratio 1 -dietocoreoffset {20 20}").status, TCL_OK);
    ASSERT_EQ(run("io_place").status, TCL_OK);
    names_.clear();
    design[0].components.for_each([&](hashref, const KeyedSlot<ComponentRec>& sl) { names_.push_back(sl.name); });
    double x = corexoffset[0], y = coreyoffset[0];
    for (size_t i = 0; i < names_.size(); ++i) {
      hashref c;
      design[0].components.find(names_[i], c);
      const double w = library.libhash[design[0].components[c].libcell].width;
      if (x + w > corexoffset[0] + coreareax[0]) x = corexoffset[0], y += 10;
      const bool fixed = i == 7;
      std::ostringstream cmd;
      if (offgrid) cmd.precision(17);
      cmd << (fixed ? "set_component_fixed_constraint" : "set_component_location") << " -coordinate {"
          << x + (offgrid && !fixed ? 1e-7 * double(i) : 0.0) << " " << y << "} -orientation "
          << kOrientations[i % 8] << " {" << names_[i] << "}";
      ASSERT_EQ(run(cmd.str()).status, TCL_OK) << cmd.str();
      x += w;
    }
  }
  std::vector<std::string> names_;  // the components in table order
};

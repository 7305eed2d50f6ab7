// A placement session whose floorplan state (the one tree, its modes and connections, the pin
// parameters, the site name) is back at its start-up values after every test.
#pragma once

#include "../pin_parameters.h"
#include "../placement_session.h"
#include "netlist/design/design_state.h"
#include "netlist/design/fptree.h"
#include "netlist/design/placement_rows.h"
#include "placement/floorplan/fptree_connections.h"

class FloorplanSession : public PlacementSession {
 protected:
  void TearDown() override {
    PlacementSession::TearDown();
    clear_fptree();
    clear_fptree_connections();
    clear_intermodule_connections();
    clear_userdefinedfpmodules();
    fphierarchymode = 1;
    fpfirstcutmethodtype = fpflatmodecutmethodtype = 0;
    plsitename = "CORE";
    // A library without the named layers makes the pin placement choose others: the next
    // session's library must start from the names of start-up again.
    restore_pin_parameters();
    for (int s = 0; s < FLOWSTEPNUM; ++s)
      dieareax[s] = dieareay[s] = coreareax[s] = coreareay[s] = corexoffset[s] = coreyoffset[s] = 0;
  }
  void load_adder() {
    use_osu();
    ASSERT_EQ(load_file(TALVO_SOURCE_DIR "/examples/adder_osu018.v").status, TCL_OK);
  }
  // The core, die and offsets of step 0 as one string, to see that a refusal changed nothing.
  static std::string geometry() {
    char b[256];
    snprintf(b, sizeof b, "%.4f %.4f %.4f %.4f %.4f %.4f %lu", coreareax[0], coreareay[0], corexoffset[0],
             coreyoffset[0], dieareax[0], dieareay[0], (unsigned long)fptreesize());
    return b;
  }
};

// A placement session whose floorplan state (the one tree, its modes and connections, the pin
// parameters, the site name) is back at its start-up values after every test.
#pragma once

#include <initializer_list>
#include <string>

#include "../pin_parameters.h"
#include "../placement_session.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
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
  // A netlist of Nangate cells on a 40 x 28 core at (5, 5) of a 50 x 38 die.
  void load_on_core(const std::string& verilog) {
    ASSERT_EQ(load_text(verilog).status, TCL_OK);
    ASSERT_EQ(run("initialise_floorplan -corewidth 40 -coreheight 28 -dietocoreoffset {5 5} -exactcore").status,
              TCL_OK);
  }
  // Four Nangate inverters (0.38 x 1.4): u1 drives u2 and u3, u3 drives the output y, u2 drives
  // u4, which drives z.
  static constexpr const char* kFourInverters =
      "module top (a, y, z);\n input a;\n output y, z;\n wire n1, n2;\n"
      " INV_X1 u1 (.A(a), .ZN(n1));\n INV_X1 u2 (.A(n1), .ZN(n2));\n"
      " INV_X1 u3 (.A(n1), .ZN(y));\n INV_X1 u4 (.A(n2), .ZN(z));\nendmodule\n";
  // Components at "{x y} [-orientation O] name" and top-level ports at "{x y} name" (forced).
  void place_components(std::initializer_list<const char*> places) {
    for (const char* p : places) ASSERT_EQ(run(std::string("set_component_location -coordinate ") + p).status, TCL_OK);
  }
  void place_ports(std::initializer_list<const char*> pins) {
    for (const char* p : pins)
      ASSERT_EQ(run(std::string("set_port_location -forcecoordinates -coordinate ") + p).status, TCL_OK);
  }
  // The gate-output CC model of the components and the top-level ports, both by object and by pin.
  static void extract_gateout_ccs() {
    extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
    extract_componenthashp_connected_components(CC_GATEOUT, 0);
    extract_moduleports_connected_components(design[0].topmodule, 0);
    extract_moduleportsp_connected_components(design[0].topmodule, 0);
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

// A session with the TAU 2015 c17 design and its late library loaded once per test suite;
// every test starts and ends without RC nets, in RC mode lumped, on flow step 0.
#pragma once

#include <gtest/gtest.h>
#include <tcl.h>

#include <string>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "timing/interconnect/rc_net.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/liberty_loader.h"
#include "timing/library/timing_library.h"
#include "../../command_session.h"
#include "../../netlist/netlist_test_util.h"

inline const std::string kTauData = TALVO_SOURCE_DIR "/tests/data/tau2015/";

class InterconnectSession : public CommandSession {
 protected:
  // The design and both libraries dropped: a suite run before in the same process may have
  // left a timing library that the cell library's clear does not reach.
  static void clear_design_and_library() {
    CommandSession::clear_design_and_library();
    clear_liberty_library_data();
  }
  static void SetUpTestSuite() {
    clear_design_and_library();
    Tcl_Interp* interp = Tcl_CreateInterp();
    tclregistercommands(interp);
    const std::string load = "load_lib {{" + kTauData + "c17_Late.lib}}; load_verilog " + kTauData + "c17.v";
    int status = TCL_OK;
    const std::string out = captured([&] { status = Tcl_Eval(interp, load.c_str()); });
    Tcl_DeleteInterp(interp);
    ASSERT_EQ(status, TCL_OK) << out;
  }
  static void TearDownTestSuite() { clear_design_and_library(); }
  void SetUp() override {
    CommandSession::SetUp();
    release_spefnets(0);
    RCmode = RCMODE_LUMPED;
  }
  void TearDown() override {
    release_spefnets(0);
    RCmode = RCMODE_LUMPED;
    CommandSession::TearDown();
  }

  static hashref gatepin(const std::string& name) {
    hashref g;
    EXPECT_EQ(get_gatepinhash_indices(name.c_str(), g, 0), 1) << name;
    return g;
  }
  // The receiver pin capacitance (pF) the simulators add at a node.
  static double pin_capacitance(const spefnode_record& node, int step) {
    if (node.gatepin.none()) return 0.0;
    hashref libcell;
    const int pin = get_gatepin_libindices(node.gatepin, libcell, step);
    const timinghash_pin_record* p = pin >= 0 ? timing_pin(libcell.bucket, libcell.slot, 0, pin) : nullptr;
    return p ? p->capacitance : 0.0;
  }

  // Hand-made longest-corner RC nets of the driver inst_0/ZN, with their node indices.
  struct HandNet {
    hashref driver;
    spefnet_record* net;
    int d, a, b;
  };
  // d -1 kOhm- a = n1 (1 pF) -1 kOhm- b = inst_2/A2 (1 pF), a ladder towards inst_2's input.
  static HandNet rc_chain() {
    HandNet h = rc_nodes("n1", "c17/inst_2/A2");
    insert_gatepin_spefresistor(RCNET_LONGEST, h.driver, h.d, h.a, 0, 1.0);
    insert_gatepin_spefresistor(RCNET_LONGEST, h.driver, h.a, h.b, 0, 1.0);
    insert_gatepin_grounded_spefcapacitor(RCNET_LONGEST, h.driver, h.a, 0, 1.0);
    insert_gatepin_grounded_spefcapacitor(RCNET_LONGEST, h.driver, h.b, 0, 1.0);
    return h;
  }
  // d - a - b - d, 1 kOhm each and no capacitance: a resistor loop through the driver node.
  static HandNet rc_loop() {
    HandNet h = rc_nodes("a", "b");
    insert_gatepin_spefresistor(RCNET_LONGEST, h.driver, h.d, h.a, 0, 1.0);
    insert_gatepin_spefresistor(RCNET_LONGEST, h.driver, h.a, h.b, 0, 1.0);
    insert_gatepin_spefresistor(RCNET_LONGEST, h.driver, h.b, h.d, 0, 1.0);
    return h;
  }

 private:
  static HandNet rc_nodes(const char* a, const char* b) {
    HandNet h;
    h.driver = gatepin("c17/inst_0/ZN");
    h.net = allocate_spefnet(RCNET_LONGEST, h.driver, 0);
    h.d = insert_gatepin_spefnode(RCNET_LONGEST, h.driver, "c17/inst_0/ZN", 0);
    h.a = insert_gatepin_spefnode(RCNET_LONGEST, h.driver, a, 0);
    h.b = insert_gatepin_spefnode(RCNET_LONGEST, h.driver, b, 0);
    return h;
  }
};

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
};

// Shell commands whose state no script can reach.
#include <gtest/gtest.h>

#include <tcl.h>

#include <string>

#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"

namespace {

TEST(ShellCommands, NoFlowStepsInStackedDieModes) {
  Tcl_FindExecutable(nullptr);
  Tcl_Interp* interp = Tcl_CreateInterp();
  tclregistercommands(interp);
  currentflowstep = 2;
  for (int mode : {1, 2}) {
    currentvintegrationmode = mode;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Tcl_Eval(interp, "report_flowstep"), TCL_ERROR);
    EXPECT_EQ(Tcl_Eval(interp, "set_flowstep 4"), TCL_ERROR);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(currentflowstep, 2);
    const std::string line = "ERROR: Selected Vertical Integration Mode: 2.5D/3D - No flow step exists";
    const size_t first = out.find(line);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find(line, first + 1), std::string::npos) << out;
  }
  currentvintegrationmode = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Tcl_Eval(interp, "set_flowstep 4"), TCL_OK);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("INFO: Current Flow Step is Post-CTS IPO (4)."),
            std::string::npos);
  EXPECT_EQ(currentflowstep, 4);
  currentflowstep = 0;
  Tcl_DeleteInterp(interp);
}

}  // namespace

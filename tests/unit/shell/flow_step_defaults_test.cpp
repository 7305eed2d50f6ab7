// The start-up reset and the flow-step names the shell prints.
#include <gtest/gtest.h>

#include "netlist/tables/flow_step.h"
#include "shell/startup.h"

namespace {

TEST(FlowStepDefaults, ResetAndNames) {
  currentflowstep = 4;
  currentvintegrationmode = 2;
  init_globals();
  EXPECT_EQ(currentflowstep, 0);
  EXPECT_EQ(currentvintegrationmode, 0);

  testing::internal::CaptureStdout();
  for (int step : {-1, 0, 1, 2, 3, 4, 5, 6}) {
    print_flowstep(step);
    fputs("|", stdout);
  }
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "|Synthesis|Placement|Post-Placement IPO|Clock Synthesis|Post-CTS IPO|Post-Routing||");
}

}  // namespace

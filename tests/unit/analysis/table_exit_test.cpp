// The analysis tables that live until the process ends (the power tables of a step, the SET
// analysis table) must go quietly at exit: each table-building command runs in a child process
// of the build under test, which must end with status 0, by `exit` and at the script's end. In
// the instrumented build (make test-sanitize) the child is instrumented too, so a table that is
// destroyed after the registry it unregisters from fails here with the sanitizer's report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../shell/run_talvo.h"

namespace {

const std::string kData = TALVO_SOURCE_DIR "/tests/data/";

TEST(AnalysisTablesAtExit, EveryTableBuildingCommandExitsCleanly) {
  ScratchDir dir;
  write_file(dir.file("a.saif"),
             "(SAIFILE\n(SAIFVERSION \"2.0\")\n(DIRECTION \"backward\")\n(DESIGN \"c17\")\n(DATE \"today\")\n"
             "(VENDOR \"v\")\n(PROGRAM_NAME \"p\")\n(PROGRAM_VERSION \"1\")\n(DIVIDER /)\n(TIMESCALE 1 ns)\n"
             "(DURATION 500)\n(INSTANCE \"c17\" top)\n"
             "(INSTANCE \"NAND2X1\" top/U1 (PORT (Y (T0 100) (T1 300) (TC 5))))\n)\n");
  const std::string design = "load_lef {" + kData + "osu/osu018_stdcells.lef}\nload_lib {{" + kData +
                             "osu/osu018_stdcells.lib}}\nload_verilog " + kData + "set/c17_osu018.v\n";
  const struct {
    const char* what;
    std::string commands;
  } cases[] = {
      {"leakage power", "report_total_leakage_power -corner 0\n"},
      {"SAIF", "load_saif {" + dir.file("a.saif") + "}\n"},
      {"switching power", "load_saif {" + dir.file("a.saif") +
                              "}\ncompute_delay -corner 0 -longest\nreport_total_switching_power\n"},
      // A scenario whose generation made no pulse: propagation builds the table and is done.
      {"SET propagation", "foreach p {N1 N2 N3 N6 N7} { set_input_delay 0 $p }\n"
                          "report_timing -corner 0 -longest -backannotate\n"
                          "create_SET_scenario c17/U1/Y 0 10p 50p 20f\n"
                          "propagate_SET_scenario_glitch -scenario 0\n"},
  };
  for (const auto& c : cases)
    for (const char* end : {"exit\n", ""}) {
      const std::string script = dir.file("s.tcl");
      write_file(script, design + c.commands + "puts \"@@ done\"\n" + end);
      const TalvoRun run = run_talvo({"-no_gui", "-qamode", "-f", script}, "", {}, 300);
      SCOPED_TRACE(std::string(c.what) + (*end ? ", exit" : ", end of script"));
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_NE(run.output.find("@@ done"), std::string::npos) << run.output;
      EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << run.output;
    }
}

}  // namespace

// The library listings of the console: depths of list_timing_library, cell and pin reports for
// chosen corners, constraint arcs, flip-flop edges, and the refusals.
#include <gtest/gtest.h>

#include <string>

#include "../../io/design_session.h"

namespace {

class LibraryTimingReports : public DesignSession {
 protected:
  void load_library(const std::string& file) {
    clear_design_and_library();
    ASSERT_EQ(run("load_lib {{" TALVO_SOURCE_DIR "/tests/data/" + file + "}}").status, TCL_OK);
  }
};

TEST_F(LibraryTimingReports, ListingDepths) {
  load_library("tau2015/c17_Late.lib");
  const std::string full = run("list_timing_library").out;
  EXPECT_EQ(run("list_timing_library -arcs").out, full);
  EXPECT_EQ(run("list_timing_library -corners").out, run("list_timing_library -cells").out);
  const std::string pins = run("list_timing_library -pins").out;
  const std::string containers = run("list_timing_library -arccontainers").out;
  EXPECT_LT(run("list_timing_library -cells").out.size(), pins.size());
  EXPECT_LT(pins.size(), containers.size());
  EXPECT_LT(containers.size(), full.size());
  EXPECT_EQ(run("list_timing_library -pins -arcs").status, TCL_ERROR);
  EXPECT_EQ(run("list_timing_library -cells -pins -arcs").status, TCL_ERROR);
}

TEST_F(LibraryTimingReports, CellAndPinReports) {
  load_library("osu/osu018_stdcells.lib");
  struct Case {
    const char* command;
    int status;
    const char* text;  // in the output ("" for a usage failure)
  };
  const Case cases[] = {
      {"report_ff_type DFFPOSX1 -corner 0", TCL_OK, "INFO: FF DFFPOSX1 is Positive Edge."},
      {"report_ff_type DFFNEGX1 -corner 0", TCL_OK, "INFO: FF DFFNEGX1 is Negative Edge."},
      {"report_ff_type INVX1 -corner 0", TCL_OK, "INFO: FF INVX1 is of Unknown Type."},
      {"report_ff_type NOSUCH -corner 0", TCL_ERROR, "ERROR: Specified Library Cell NOSUCH, does not exist!"},
      {"report_ff_type DFFPOSX1 -corner 2", TCL_ERROR, "ERROR: Invalid Corner Number."},
      {"report_ff_type DFFPOSX1 0", TCL_ERROR, ""},
      {"report_cell_logic_type INVX1", TCL_OK, "Type: Combinational"},
      {"report_cell_logic_type DFFPOSX1", TCL_OK, "Type: Sequential"},
      {"report_cell_logic_type NOSUCH", TCL_ERROR, "ERROR: Specified Component NOSUCH, does not exist!"},
      {"report_cell_timing_constraints -cell INVX1 -corner {0}", TCL_OK,
       "No Constrained Pins Exist for Combinational Cell INVX1."},
      {"report_cell_timing_constraints -cell DFFPOSX1 -corner {0}", TCL_OK, "Pin: Q"},
      {"report_cell_timing_info -cell INVX1 -corner {0 5}", TCL_ERROR, "ERROR: Invalid Corner Number."},
      {"report_cell_timing_info -cell INVX1 -corner {zero}", TCL_ERROR, "ERROR: TCL Error reading .lib corners"},
      {"report_cell_timing_info -cell INVX1 -corner {}", TCL_ERROR, ""},
      {"report_cell_timing_info -cell INVX1 -corner {0}", TCL_OK, "Corner: 0"},
      {"report_cell_timing_arc_containers -cell INVX1 -corner {0}", TCL_OK, "pin (Y) {"},
      {"report_pin_timing_info -cell INVX1 -pin Q -corner {0}", TCL_ERROR,
       "ERROR: No Pin Q Exists in Component's INVX1 Definition."},
      {"report_pin_timing_info -cell INVX1 -pin Y -corner {0}", TCL_OK, "Corner: 0"},
      {"list_library_cell_timing_info INVX1", TCL_OK, "DEBUG: Library Cell ("},
      {"list_library_cell_timing_info NOSUCH", TCL_ERROR, "ERROR: Specified Library Cell NOSUCH, does not exist!"},
      {"list_timing_wireloads extra", TCL_ERROR, ""},
  };
  for (const Case& c : cases) expect_outcome(c.command, c.status, c.text);
}

TEST_F(LibraryTimingReports, NeedALibrary) {
  clear_design_and_library();
  for (const char* command : {"list_timing_structures", "list_timing_library -cells", "report_cell_logic_type INVX1",
                              "report_ff_type DFFPOSX1 -corner 0", "report_cell_timing_info -cell INVX1 -corner {0}"}) {
    const Result r = run(command);
    EXPECT_EQ(r.status, TCL_ERROR) << command;
    EXPECT_NE(r.out.find("ERROR: No Timing Library Loaded."), std::string::npos) << command << "\n" << r.out;
  }
}

}  // namespace

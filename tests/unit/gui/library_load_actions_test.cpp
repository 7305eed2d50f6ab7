// The library and annotation loads of the window: LEF (the timing library read again onto the
// new cells, a bad file keeping both), Liberty (a second load adds a corner), STA reports and
// SDF files onto the step's gatepin table.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../placement/placement_session.h"
#include "gui/dialogs/load_actions.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "timing/library/liberty_loader.h"
#include "window_harness.h"
#include "window_session.h"

namespace {

namespace wh = window_harness;

const std::string kEarly = kDesignData + "tau2015/c17_Early.lib";
const std::string kLate = kDesignData + "tau2015/c17_Late.lib";
const std::string kReport = kDesignData + "opensta/aes_core_report_checks_full.txt";
const std::string kSdf = kDesignData + "opensta/s27_write_sdf.sdf";

class LibraryLoadActions : public WindowSession {
 protected:
  // The body's output and the text of the error box it showed ("" when none).
  std::string with_box(const std::function<void()>& body, std::string& box) {
    box.clear();
    auto hand = wh::answer_error_box(box);
    std::string out = without_colour(captured(body));
    wh::pump(100);
    return out;
  }
};

TEST_F(LibraryLoadActions, LefReloadsTheTimingLibraryAndABadLefKeepsBoth) {
  // What the console's load_lef leaves.
  ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
  ASSERT_EQ(run("load_lib {{" + kEarly + "} {" + kLate + "}}").status, TCL_OK);
  ASSERT_EQ(run("load_lef " + kOsuLef).status, TCL_OK);
  const std::string console = run("list_library_corners").out;
  ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
  ASSERT_EQ(run("load_lib {{" + kEarly + "} {" + kLate + "}}").status, TCL_OK);
  const std::string corners = run("list_library_corners").out;

  std::string box;
  std::string out = with_box([&] { EXPECT_EQ(loadlefbody({kDesignData + "lef/bad/nothing_declared.lef"}), -1); }, box);
  EXPECT_NE(out.find("ERROR: LEF File Error! No Library Elements, Sites Layers or Vias Declared."), std::string::npos)
      << out;
  EXPECT_EQ(box, "ERROR: LEF File Error! No Library Elements, Sites Layers or Vias Declared.\n");
  EXPECT_EQ(libloaded, 1);
  EXPECT_EQ(lefloaded, 0);
  EXPECT_EQ(run("list_library_corners").out, corners);

  out = with_box([&] { EXPECT_EQ(loadlefbody({kOsuLef}), 0); }, box);
  EXPECT_EQ(box, "");
  EXPECT_NE(out.find("DEBUG: Reloading previously loaded .lib file, after loading LEF...\nload_lib {{"), std::string::npos)
      << out;
  EXPECT_EQ(lefloaded, 1);
  EXPECT_EQ(libloaded, 1);
  EXPECT_EQ(libfilenames, (std::vector<std::vector<std::string>>{{kEarly}, {kLate}}));
  const std::string after = run("list_library_corners").out;
  EXPECT_EQ(after, console);
  // The same two corners (the cell count now holds the LEF's cells too).
  EXPECT_EQ(after.substr(0, after.find("LIB Library Cells Number")), corners.substr(0, corners.find("LIB Library Cells Number")));

  // 101 files are refused before anything is read.
  out = with_box([&] { EXPECT_EQ(loadlefbody(std::vector<std::string>(101, kOsuLef)), -1); }, box);
  EXPECT_NE(out.find("ERROR: Too many LEF Files Selected. Supported maximum in current version is 100.\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(box, "ERROR: Too many LEF Files Selected!");
  EXPECT_EQ(lefloaded, 1);
}

TEST_F(LibraryLoadActions, ASecondLibraryLoadAddsACornerAndAFailingOneKeepsTheFirst) {
  ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
  std::string box;
  with_box([&] { EXPECT_EQ(loadlibbody({kEarly}), 0); }, box);
  EXPECT_EQ(libfilenames, (std::vector<std::vector<std::string>>{{kEarly}}));
  const std::string out = with_box([&] { EXPECT_EQ(loadlibbody({kLate}), 0); }, box);
  EXPECT_NE(out.find("DEBUG: libfilenames[0][1] = " + kLate), std::string::npos) << out;
  EXPECT_EQ(libfilenames, (std::vector<std::vector<std::string>>{{kEarly}, {kLate}}));
  const std::string corners = run("list_library_corners").out;
  ASSERT_EQ(run("clear_lib_data").status, TCL_OK);
  ASSERT_EQ(run("load_lib {{" + kEarly + "} {" + kLate + "}}").status, TCL_OK);
  EXPECT_EQ(run("list_library_corners").out, corners);

  // A third corner that does not read leaves the two loaded.
  with_box([&] { EXPECT_EQ(loadlibbody({scratch_.file("absent.lib")}), -1); }, box);
  EXPECT_EQ(libloaded, 1);
  EXPECT_EQ(libfilenames, (std::vector<std::vector<std::string>>{{kEarly}, {kLate}}));
  EXPECT_EQ(run("list_library_corners").out, corners);
}

TEST_F(LibraryLoadActions, AnnotationsSizeTheTableOrAppendAndATooSmallTableRefuses) {
  const int step = currentflowstep;
  std::string box;
  // An empty step: the SDF sizes the table; a second SDF appends onto it.
  std::string out = with_box([&] { EXPECT_EQ(loadsdfbody(kSdf), 0); }, box);
  EXPECT_EQ(sdfloaded[step], 1);
  EXPECT_EQ(flowdata[step], 1);
  const uint64_t size = gatepinnum(step);
  EXPECT_GT(size, 0u);
  out = with_box([&] { EXPECT_EQ(loadsdfbody(kSdf), 0); }, box);
  EXPECT_NE(out.find("Appending Gate Data.\n"), std::string::npos) << out;
  EXPECT_EQ(gatepinnum(step), size);

  // A report over a small design's table is refused and loads nothing.
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  ASSERT_EQ(run("load_def tests/data/def/saved_hier.def").status, TCL_OK);
  const std::string def = run("report_design").out;
  out = with_box([&] { EXPECT_EQ(loadstabody(kReport), -1); }, box);
  EXPECT_NE(out.find("ERROR: Insufficient Memory Allocated during STA Report loading for design's Gates.\nPlease use "
                     "the Import Wizard, or Clear Data and Reload STA Report Data last.\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(staloaded[step], 0);
  EXPECT_EQ(numpaths(step), 0u);
  EXPECT_EQ(run("report_design").out, def);

  // Onto an empty step the report loads its paths.
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  out = with_box([&] { EXPECT_EQ(loadstabody(kReport), 0); }, box);
  EXPECT_EQ(staloaded[step], 1);
  EXPECT_GT(numpaths(step), 0u);
  // A file that does not read changes nothing.
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  with_box([&] { EXPECT_EQ(loadsdfbody(scratch_.file("absent.sdf")), -1); }, box);
  EXPECT_EQ(sdfloaded[step], 0);
  EXPECT_EQ(gatepinnum(step), 0u);
}

TEST_F(LibraryLoadActions, ChosenPathsAreTakenLiterally) {
  ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
  const std::string lef = scratch_.file("my lef [1] $x.lef");
  const std::string sdf = scratch_.file("my sdf [2] $y.sdf");
  write_file(lef, read_file(kOsuLef));
  write_file(sdf, read_file(kSdf));
  std::string box;
  with_box([&] { EXPECT_EQ(loadlefbody({lef}), 0); }, box);
  EXPECT_EQ(leffilenames, std::vector<std::string>{lef});
  with_box([&] { EXPECT_EQ(loadsdfbody(sdf), 0); }, box);
  EXPECT_EQ(sdffilenames[currentflowstep], sdf);
  EXPECT_EQ(sdfloaded[currentflowstep], 1);
}

TEST_F(LibraryLoadActions, CancelledLefChooserKeepsTheTimingLibrary) {
  ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
  ASSERT_EQ(run("load_lib {{" + kEarly + "}}").status, TCL_OK);
  const std::string corners = run("list_library_corners").out;
  bool question = false;
  const std::string out = without_colour(captured([&] {
    wh::Hand hand([&] {
      question = question || wh::find_window("cleardesigndatadialog");
      GtkWidget* chooser = wh::find_window("loadfilechooser");
      if (!chooser) return false;
      gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
      return true;
    });
    wh::activate("LoadLEFAction");
    EXPECT_TRUE(hand.done());
  }));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(question);
  EXPECT_EQ(libloaded, 1);
  EXPECT_EQ(run("list_library_corners").out, corners);
}

}  // namespace

namespace {

// The last SDF load's annotated gatepins over the last DEF load's components, printed by the load
// that completes the pair; a change of flow step forgets both.
TEST_F(LibraryLoadActions, SdfToDefRatioFollowsTheLastLoads) {
  ASSERT_EQ(run("set_flowstep 0").status, TCL_OK);
  std::string box;
  std::string out = with_box([&] { EXPECT_EQ(loadsdfbody(kSdf), 0); }, box);
  EXPECT_EQ(out.find("SDF Net to DEF Component Ratio"), std::string::npos) << out;
  const uint64_t annotated = gatepinnum(0);
  EXPECT_EQ(sdfnets, annotated);
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  Result r = run("load_def tests/data/def/saved_hier.def");
  ASSERT_EQ(r.status, TCL_OK);
  char line[96];
  std::snprintf(line, sizeof line, "INFO: SDF Net to DEF Component Ratio is %.2f", double(annotated) / double(componentnum(0)));
  EXPECT_EQ(defcomponents, componentnum(0));
  EXPECT_NE(without_colour(r.out).find(line), std::string::npos) << r.out;
  ASSERT_EQ(run("set_flowstep 0").status, TCL_OK);
  EXPECT_EQ(defcomponents, 0u);
  EXPECT_EQ(sdfnets, 0u);
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  r = run("load_def tests/data/def/saved_hier.def");
  EXPECT_EQ(r.out.find("SDF Net to DEF Component Ratio"), std::string::npos) << r.out;
}

}  // namespace

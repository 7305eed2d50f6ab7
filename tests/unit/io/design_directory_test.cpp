// Design directories: a saved placed design loads back to the same design and state; a save
// writes only what the step holds and removes what an earlier save left; the commands refuse
// what they cannot do without writing or loading anything; set_placementstate checks the state
// it restores.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "design_session.h"
#include "design_snapshot.h"
#include "placed_adder.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/design/blockages.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"

namespace {

const std::string kOsuLef = kDesignData + "osu/osu018_stdcells.lef";
const std::string kAdder = std::string(TALVO_SOURCE_DIR) + "/examples/adder_osu018.v";

class DesignDirectoryTest : public PlacedAdderSession {
 protected:
  void SetUp() override {
    DesignSession::SetUp();
    reset();
    ASSERT_EQ(run("load_lef " + kOsuLef).status, TCL_OK);
  }
  std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The adder placed by hand off the site grid, one component entered into a row, and a
  // blockage.
  void place_adder() {
    place_adder_cells(true);
    ASSERT_EQ(run("create_placement_blockage -bbox {30 30 40 50} -name {b [1]}").status, TCL_OK);
    ASSERT_EQ(run("set_component_row_location -row 3 -offset 60 {" + names_[20] + "}").status, TCL_OK);
  }
  std::string rows_snapshot() {
    std::ostringstream o;
    for (size_t r = 0; r < rows[0].size(); ++r)
      for (const rows_element_record& e : rows[0][r].elements)
        o << r << " " << e.kind << " " << e.bucket << " " << e.slot << " " << e.x << " " << e.width << "\n";
    return o.str();
  }
  ScratchDir dir_;
};

TEST_F(DesignDirectoryTest, PlacedDesignLoadsBackToTheSameDesignAndState) {
  place_adder();
  const std::string saved = dir_.file("adder");
  const Result r = run("save_design " + saved);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Saving Design Complete."), std::string::npos);
  EXPECT_EQ(files_in(saved), (std::vector<std::string>{"components.5", "floorplan.2", "floorplan.2.blockages",
                                                        "floorplan.2.dontcluster", "floorplan.2.fixed", "io.3",
                                                        "rowcontents.6", "sourcefiles.1", "state.0"}));
  // The placement script alone, under both names, is the directory's components.5.
  for (const char* command : {"save_components_placement", "save_placement"}) {
    const std::string alone = dir_.file(std::string(command) + ".tcl");
    const Result s = run(std::string(command) + " " + alone);
    ASSERT_EQ(s.status, TCL_OK) << s.out;
    EXPECT_NE(s.out.find("INFO: Saving Components Placement Complete."), std::string::npos);
    EXPECT_EQ(without_comments(read_file(alone)), without_comments(read_file(saved + "/components.5")));
    const Result bad = run(std::string(command) + " " + dir_.file("no/such/dir.tcl"));
    EXPECT_EQ(bad.status, TCL_ERROR);
    EXPECT_NE(bad.out.find("ERROR: Unable to create file"), std::string::npos) << bad.out;
    EXPECT_EQ(bad.out.find("Complete"), std::string::npos) << bad.out;
  }
  const std::string before = design_snapshot(0, 17), rowsbefore = rows_snapshot();
  const std::string blockages = listing("list_placement_blockages"), fixed = listing("list_fixed_components");
  const int state = placementstate[0];
  const placement_state_vector vector = get_placement_state_vector(0);
  EXPECT_EQ(vector, (placement_state_vector{1, 0, 0, 0, 1}));

  ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
  const Result loaded = run("load_design " + saved);
  ASSERT_EQ(loaded.status, TCL_OK) << loaded.out;
  EXPECT_NE(loaded.out.find("INFO: Loading Design Complete."), std::string::npos);
  expect_same_lines(design_snapshot(0, 17), before);
  EXPECT_EQ(rows_snapshot(), rowsbefore);
  EXPECT_EQ(listing("list_placement_blockages"), blockages);
  EXPECT_EQ(listing("list_fixed_components"), fixed);
  EXPECT_EQ(placementstate[0], state);
  EXPECT_EQ(get_placement_state_vector(0), vector);

  // Saved again, every file is the same but for the banner.
  const std::string again = dir_.file("again");
  ASSERT_EQ(run("save_design " + again).status, TCL_OK);
  for (const std::string& f : files_in(saved))
    EXPECT_EQ(without_comments(read_file(again + "/" + f)), without_comments(read_file(saved + "/" + f))) << f;
}

TEST_F(DesignDirectoryTest, SaveWritesWhatTheStepHoldsAndRemovesWhatAnEarlierSaveLeft) {
  ASSERT_EQ(run("load_verilog " + kAdder).status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -utilisation 60 -aspectratio 1").status, TCL_OK);
  const std::string saved = dir_.file("plain");
  std::filesystem::create_directory(saved);
  // What a save of a placed, grouped design left, and a file that is none of the design's.
  for (const char* f : {"components.5", "rowcontents.6", "cellgroups.4", "cellgroups.4.parameters",
                        "cellgroups.4.placement", "notes.txt"})
    write_file(saved + "/" + f, "error stale\n");
  const Result r = run("save_design " + saved);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(files_in(saved), (std::vector<std::string>{"floorplan.2", "floorplan.2.blockages",
                                                        "floorplan.2.dontcluster", "floorplan.2.fixed", "io.3",
                                                        "notes.txt", "sourcefiles.1", "state.0"}));
  EXPECT_EQ(without_comments(read_file(saved + "/state.0")), "set_placementstate 0 {0 0 0 0 0}\n");
  // Without a timing library only the LEF and Verilog lines.
  EXPECT_EQ(without_comments(read_file(saved + "/sourcefiles.1")),
            "load_lef " + kOsuLef + "\n\nload_verilog " + kAdder + "\n\n");
  // A core of whole sites is written as the usual line and rounds back to itself.
  const std::string floorplan = without_comments(read_file(saved + "/floorplan.2"));
  EXPECT_EQ(floorplan.rfind("initialise_floorplan -corewidth ", 0), 0u) << floorplan;
  EXPECT_EQ(floorplan.find("-exactcore"), std::string::npos) << floorplan;
}

// A netlist without a floorplan, and a core that is no whole number of sites (as DEF gives).
TEST_F(DesignDirectoryTest, FloorplansThatTheUsualLineCannotBringBack) {
  struct Case {
    const char* floorplan;
    const char* written;  // in floorplan.2
  } cases[] = {
      {"", ""},
      {"initialise_floorplan -corewidth 100.05 -coreheight 77.7 -dietocoreoffset {3.3 1.1} -exactcore",
       "initialise_floorplan -corewidth 100.05 -coreheight 77.7 -dietocoreoffset {3.3 1.1} -exactcore\n\n"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(run("load_verilog " + kAdder).status, TCL_OK);
    if (*c.floorplan) {
      ASSERT_EQ(run(c.floorplan).status, TCL_OK);
    }
    const std::string saved = dir_.file(std::string("design ") + (*c.floorplan ? "exact" : "netlist"));
    ASSERT_EQ(run("save_design {" + saved + "}").status, TCL_OK);
    EXPECT_EQ(without_comments(read_file(saved + "/floorplan.2")), c.written);
    const std::string before = design_snapshot(0, 17);
    ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
    const Result r = run("load_design {" + saved + "}");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    expect_same_lines(design_snapshot(0, 17), before);
    EXPECT_EQ(placementstate[0], 0);
    ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  }
}

TEST_F(DesignDirectoryTest, RefusalsWriteAndLoadNothing) {
  const std::string out = dir_.file("out");
  // Before any design: the design guard; with a LEF loaded, load_design refuses.
  struct Case {
    std::string command, error;
  } nodesign[] = {
      {"save_design " + out, "ERROR: No Design Information Loaded For the Current Flow Step."},
      {"save_placement " + out, "ERROR: No Design Information Loaded For the Current Flow Step."},
      {"load_design " + out, "ERROR: LEF design data Exist in Memory!"},
  };
  for (const Case& c : nodesign) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_NE(r.out.find(c.error), std::string::npos) << c.command << "\n" << r.out;
  }
  ASSERT_EQ(run("load_verilog " + kAdder).status, TCL_OK);
  write_file(dir_.file("plainfile"), "x");
  Case designed[] = {
      {"save_design", ""},
      {"save_design a b", ""},
      {"save_design -x", "ERROR: Unknown switch -x"},
      {"save_placement -x", "ERROR: Unknown switch -x"},
      {"save_components_placement " + out, "ERROR: No Component Placement Data Exists For the Current Flow Step!"},
      {"save_design " + dir_.file("plainfile"),
       "ERROR: Directory " + dir_.file("plainfile") + " produces System Error"},
      {"save_design " + dir_.file("no/such/dir"), "ERROR: Unable to Save Design."},
      {"load_design " + out, "ERROR: LEF design data Exist in Memory!"},
  };
  for (const Case& c : designed) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_NE(r.out.find(c.error), std::string::npos) << c.command << "\n" << r.out;
  }
  EXPECT_FALSE(file_exists(out));
  EXPECT_EQ(verilogloaded[0], 1);

  // A netlist read from DEF has no Verilog file to load again.
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  ASSERT_EQ(run("load_def " + kDesignData + "def/adder_qflow.def").status, TCL_OK);
  const Result def = run("save_design " + out);
  EXPECT_EQ(def.status, TCL_ERROR);
  EXPECT_NE(def.out.find("save_def"), std::string::npos) << def.out;
  EXPECT_FALSE(file_exists(out));
}

TEST_F(DesignDirectoryTest, LoadStopsAtTheFirstFailingFileAndNamesIt) {
  ASSERT_EQ(run("load_verilog " + kAdder).status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -utilisation 60 -aspectratio 1").status, TCL_OK);
  const std::string saved = dir_.file("broken");
  ASSERT_EQ(run("save_design " + saved).status, TCL_OK);
  ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
  // Without the directory: its first file is missing.
  Result r = run("load_design " + dir_.file("none"));
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: TCL Error with Design File " + dir_.file("none") + "/sourcefiles.1"), std::string::npos)
      << r.out;
  EXPECT_EQ(lefloaded, 0);
  // A required file missing in the middle: what came before stays loaded, nothing after runs.
  std::filesystem::remove(saved + "/io.3");
  write_file(saved + "/components.5", "error never sourced\n");
  r = run("load_design " + saved);
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: TCL Error with Design File " + saved + "/io.3"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("INFO: Loading Design Complete."), std::string::npos);
  EXPECT_EQ(verilogloaded[0], 1);
  EXPECT_EQ(placementstate[0], 0);
}

TEST_F(DesignDirectoryTest, SetPlacementStateChecksWhatTheStepHolds) {
  // No design: refused before the words are read.
  Result r = run("set_placementstate x {1 2}");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: No Design Information Loaded"), std::string::npos);
  place_adder();  // pins placed and a row holding cells: {1 0 0 0 1}
  struct Case {
    std::string words;
    int status;
    int state;  // afterwards
    bool invalid, mismatch;
    std::string error;
  } cases[] = {
      {"9 {1 0 0 0 1}", TCL_OK, 9, false, false, ""},
      {"13 {1 0 0 0 1}", TCL_OK, 13, true, false, ""},
      {"7 {1 0 0 0 1}", TCL_OK, 7, true, false, ""},
      {"9 {1 0 0 0 0}", TCL_OK, 9, false, true, ""},
      {"0 {0 0 0 0 0}", TCL_OK, 0, true, true, ""},
      {"9 {1 0 0 0}", TCL_ERROR, 0, false, false, ""},
      {"9", TCL_ERROR, 0, false, false, ""},
      {"nine {1 0 0 0 1}", TCL_ERROR, 0, false, false, "ERROR: TCL Error reading placementstatevalue."},
      {"9 {1 0 x 0 1}", TCL_ERROR, 0, false, false,
       "ERROR: TCL Error reading savedplmodulecellgroupspreplacementBBs."},
      {"14 {1 0 0 0 1}", TCL_ERROR, 0, false, false, "ERROR: Placement State 14 does not exist"},
      {"-1 {1 0 0 0 1}", TCL_ERROR, 0, false, false, "ERROR: Placement State -1 does not exist"},
  };
  for (const Case& c : cases) {
    placementstate[0] = 0;
    r = run("set_placementstate " + c.words);
    EXPECT_EQ(r.status, c.status) << c.words;
    EXPECT_EQ(placementstate[0], c.state) << c.words;
    EXPECT_EQ(r.out.find("WARNING: Invalid State Vector!") != std::string::npos, c.invalid) << c.words << r.out;
    EXPECT_EQ(r.out.find("WARNING: State Vector does not match Saved State Vector!") != std::string::npos, c.mismatch)
        << c.words << r.out;
    if (!c.error.empty()) {
      EXPECT_NE(r.out.find(c.error), std::string::npos) << c.words << r.out;
    }
  }
}

}  // namespace

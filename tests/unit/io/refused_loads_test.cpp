// Loads that are refused change nothing and fail: DEF files with a repeated section, a blockage
// that cannot be placed, coordinates beyond DEF's database units, or (onto a netlist) a pin with
// no port or a row missing; capacitance tables and Innovus pin files that are garbage or cut
// short; outside reports that are missing; report switches that are no number.
#include <gtest/gtest.h>

#include <string>

#include "placed_adder.h"
#include "io/def_reader.h"
#include "netlist/design/design_state.h"
#include "netlist/design/fptree.h"

namespace {

class RefusedLoads : public PlacedAdderSession {
 protected:
  void SetUp() override {
    DesignSession::SetUp();
    reset();
    unitvalue = 1000;
    ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
  }
  std::string file(const std::string& text, const char* suffix = ".def") {
    const std::string p = dir_.file("t" + std::to_string(++files_) + suffix);
    write_file(p, text);
    return p;
  }
  // The saved hierarchical design, every component listed.
  static std::string saved_hier() { return read_file(kDesignData + "def/saved_hier.def"); }
  static std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }
  ScratchDir dir_;
  int files_ = 0;
};

TEST_F(RefusedLoads, DefFilesBuildingADesignLeaveNone) {
  const std::string good = saved_hier();
  const std::string nets = good.substr(good.find("NETS "), good.find("END NETS") + 9 - good.find("NETS "));
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"NETS twice", replaced(good, "END NETS\n", "END NETS\n" + nets), "Repeated NETS Section"},
      {"COMPONENTS twice", replaced(good, "END COMPONENTS\n", "END COMPONENTS\nCOMPONENTS 0 ;\nEND COMPONENTS\n"),
       "Repeated COMPONENTS Section"},
      {"blockage outside the core", replaced(good, "BLOCKAGES 1 ;\n", "BLOCKAGES 2 ;\n- PLACEMENT\nRECT ( 500000 300000 ) ( 700000 500000 ) ;\n"),
       "ERROR: Blockage BB Width too small!"},
      {"placed beyond the units", replaced(good, "PLACED ( 14300 12800 )", "PLACED ( 1e300 1e300 )"), "1e300"},
      {"die beyond the units", replaced(good, "DIEAREA ( 0 0 ) ( 73600 80000 )", "DIEAREA ( 0 0 ) ( 73600 3e9 )"),
       "3e9"},
  };
  const Result ok = run("load_def " + file(good));
  ASSERT_EQ(ok.status, TCL_OK) << "the recorded save loads back\n" << ok.out;
  for (const Case& c : cases) {
    ASSERT_EQ(run("clear_design_data").status, TCL_OK);
    const Result r = run("load_def " + file(c.text));
    EXPECT_EQ(r.status, TCL_ERROR) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_EQ(run("list_components").status, TCL_ERROR) << c.what << ": a design was left";
    EXPECT_EQ(defloaded[0], 0) << c.what;
  }
}

TEST_F(RefusedLoads, DefOntoANetlistChangesNothing) {
  const std::string good = saved_hier();
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"pin of no port", replaced(good, "- qb + NET qb", "- nosuch + NET qb"), "ERROR: Port nosuch NOT found"},
      {"a row missing", replaced(good, "ROW COREROW_5 core 4800 60000 N DO 80 BY 1 STEP 800 0 ;\n", ""),
       "Rows Number Times Row Height do not Match"},
  };
  ASSERT_EQ(run("load_verilog " + kDesignData + "def/saved_hier.v").status, TCL_OK);
  const std::string before = listing("list_components");
  for (const Case& c : cases) {
    const Result r = run("load_def " + file(c.text));
    EXPECT_EQ(r.status, TCL_ERROR) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_FALSE(floorplan_exists(0)) << c.what;
    EXPECT_EQ(listing("list_components"), before) << c.what;
  }
  const Result r = run("load_def " + file(good));
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(floorplan_exists(0));
}

TEST_F(RefusedLoads, CoordinatesBeyondTheDatabaseUnits) {
  place_adder_cells(false);
  if (HasFatalFailure()) return;
  const std::string c = "{" + names_[0] + "}";
  for (const std::string xy : {"inf 1", "1 -inf", "1e300 1", "3e6 0", "nan 0"}) {
    for (const std::string command : {"set_component_location", "set_component_fixed_constraint"}) {
      const Result r = run(command + " -coordinate {" + xy + "} " + c);
      EXPECT_EQ(r.status, TCL_ERROR) << command << " " << xy << "\n" << r.out;
    }
    const Result p = run("set_port_location -coordinate {" + xy + "} x");
    EXPECT_EQ(p.status, TCL_ERROR) << xy << "\n" << p.out;
  }
  // The DEF written afterwards holds no number that wrapped.
  const std::string out = dir_.file("out.def");
  ASSERT_EQ(run("save_def " + out).status, TCL_OK);
  EXPECT_EQ(read_file(out).find("-9223372036854775808"), std::string::npos);
}

TEST_F(RefusedLoads, CapacitanceTablesAndPinFiles) {
  const std::string table = read_file(kDesignData + "captable/nangate45_metal12.captable");
  const std::string folder = dir_.file("folder");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  struct Case {
    const char* what;
    std::string path;
    const char* message;
  } captables[] = {
      {"folder", folder, "is not a regular file"},
      {"garbage", file("just some words\nand more\n", ".captable"), "No PROCESS_VARIATION or BASIC_CAP_TABLE"},
      {"cut short", file(table.substr(0, table.rfind("END_BASIC_CAP_TABLE")), ".captable"),
       "Unexpected End of Captable File"},
      {"header misspelt", file(replaced(table, "Cfrg(Ff/um)", "Cfringe"), ".captable"), "ERROR: Expected Cfrg(Ff/um)."},
  };
  for (const Case& c : captables) {
    const Result r = run("load_captable " + c.path);
    EXPECT_EQ(r.status, TCL_ERROR) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
  }
  ASSERT_EQ(run("load_verilog " + kDesignData + "def/saved_hier.v").status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -utilisation 10 -aspectratio 1 -dietocoreoffset {5 5}").status, TCL_OK);
  const std::string pins =
      "(globals\n    version = 3\n)\n(iopin\n  (left\n    (pin name=\"cin\" offset=5 layer=2 width=0.1 depth=0.5 "
      "place_status=placed )\n  )\n)\n";
  ASSERT_EQ(run("load_innovus_io " + file(pins, ".io")).status, TCL_OK);
  Case innovus[] = {
      {"folder", folder, "is not a regular file"},
      {"garbage", file("just some words\n", ".io"), "No iopin Section"},
      {"cut short", file(pins.substr(0, pins.find("  )\n)")), ".io"), "Unexpected End of Innovus IO File"},
  };
  for (const Case& c : innovus) {
    const Result r = run("load_innovus_io " + c.path);
    EXPECT_EQ(r.status, TCL_ERROR) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
  }
  for (const std::string& bad : {dir_.file("missing.rpt"), folder}) {
    const Result r = run("load_primetime_global_slack_report " + bad);
    EXPECT_EQ(r.status, TCL_ERROR) << bad << "\n" << r.out;
  }
}

TEST_F(RefusedLoads, TimingReportsRefuseWhatTheyCannotRead) {
  place_adder_cells(false);
  if (HasFatalFailure()) return;
  const std::string lib = kDesignData + "osu/osu018_stdcells.lib";
  ASSERT_EQ(run("load_lib {{" + lib + "}}").status, TCL_OK);
  ASSERT_EQ(run("set_input_delay 0 [all_inputs]").status, TCL_OK);
  ASSERT_EQ(run("set_output_delay 0 [all_outputs]").status, TCL_OK);
  ASSERT_EQ(run("report_timing -corner 0 -longest").status, TCL_OK);
  struct Case {
    std::string command;
    const char* message;
  } cases[] = {
      {"report_top_longest_delay_paths -paths 4294967297", "ERROR: TCL Error reading paths value."},
      {"report_top_longest_delay_paths -paths abc", "ERROR: TCL Error reading paths value."},
      {"get_timing_paths -longest -corner 0 -mode blcall -comparetopt " + dir_.file("missing.rpt") + " -threshold 5",
       "does NOT Exist!"},
      {"get_timing_paths -longest -corner 0 -mode blcall -comparetopt " + file("x\n", ".rpt") + " -threshold abc",
       "ERROR: TCL Error Reading Error Percentage Threshold."},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.command << "\n" << r.out;
  }
  ASSERT_EQ(run("report_top_longest_delay_paths -paths 2").status, TCL_OK);
  // The slews script on a device that takes nothing.
  const std::string full = full_device();
  if (full.empty()) GTEST_SKIP() << "no private full device node (mknod refused)";
  const Result r = run("save_gatepin_slews -filename " + full);
  EXPECT_EQ(r.status, TCL_ERROR) << r.out;
  EXPECT_NE(r.out.find("ERROR: Unable to write the slews script file " + full + "."), std::string::npos) << r.out;
}

}  // namespace

#include "io/lef_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netlist/tables/library_tables.h"
#include "timing/library/liberty_loader.h"
#include "timing/library/timing_library.h"
#include "../command_session.h"

namespace {

const std::string kData = TALVO_SOURCE_DIR "/tests/data/";
const std::string kTech = kData + "nangate45/NangateOpenCellLibrary.tech.lef";
const std::string kCells = kData + "nangate45/NangateOpenCellLibrary.macro.mod.lef";

int timingclears = 0;
std::vector<std::string> reloads;  // the arguments load_lib was called with
bool reloadfails = false;

int fake_load_lib(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  reloads.push_back(objc > 1 ? Tcl_GetString(objv[1]) : "");
  if (reloadfails) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("reload failed", -1));
    return TCL_ERROR;
  }
  return TCL_OK;
}

// A timing library of two corners: x.lib; y.lib and z.lib.
Tcl_Obj* two_corner_reload() {
  Tcl_Obj* corners = Tcl_NewListObj(0, nullptr);
  Tcl_Obj* c0 = Tcl_NewListObj(0, nullptr);
  Tcl_ListObjAppendElement(nullptr, c0, Tcl_NewStringObj("x.lib", -1));
  Tcl_Obj* c1 = Tcl_NewListObj(0, nullptr);
  Tcl_ListObjAppendElement(nullptr, c1, Tcl_NewStringObj("y.lib", -1));
  Tcl_ListObjAppendElement(nullptr, c1, Tcl_NewStringObj("z.lib", -1));
  Tcl_ListObjAppendElement(nullptr, corners, c0);
  Tcl_ListObjAppendElement(nullptr, corners, c1);
  Tcl_Obj* cmd = Tcl_NewListObj(0, nullptr);
  Tcl_ListObjAppendElement(nullptr, cmd, Tcl_NewStringObj("load_lib", -1));
  Tcl_ListObjAppendElement(nullptr, cmd, corners);
  return cmd;
}

// The session holds a timing library loaded without LEF: its cell LIBCELL was created by the
// Liberty reader, and a LEF load must reload that library after replacing the cells.
class LefCommands : public CommandSession {
 protected:
  void SetUp() override {
    clear_librarydata();
    CommandSession::SetUp();
    Tcl_CreateObjCommand(interp_, "load_lib", fake_load_lib, nullptr, nullptr);
    reloadfails = false;
    savedhook_ = set_timinglibrary_clear_hook([] { ++timingclears; });
    savedbuilder_ = set_liberty_reload_builder(two_corner_reload);
    seed_liberty_cells();
  }
  // The cells a Liberty load without LEF would have made.
  static void seed_liberty_cells() {
    clear_librarydata();
    timingclears = 0;
    reloads.clear();
    library.init_libhash(3);
    uint64_t b;
    int s;
    insert_libhash_component("LIBCELL", &b, &s);
    insert_libhash_pin("A", b, s);
  }
  // The timing library's own hook and builder go back, for the tests that run after these.
  void TearDown() override {
    set_liberty_reload_builder(savedbuilder_);
    set_timinglibrary_clear_hook(savedhook_);
    clear_librarydata();
    CommandSession::TearDown();
  }

  int run(const std::string& script) {
    testing::internal::CaptureStdout();
    const int status = Tcl_Eval(interp_, script.c_str());
    output = testing::internal::GetCapturedStdout();
    return status;
  }
  bool printed(const std::string& text) const { return output.find(text) != std::string::npos; }
  static bool has_cell(const char* name) {
    uint64_t b;
    int s;
    return get_libhash_indices(name, &b, &s) == 1;
  }
  void expect_previous_library_intact(const std::string& what) {
    EXPECT_TRUE(has_cell("LIBCELL")) << what;
    EXPECT_EQ(library.librarycompnum(), 3u) << what;
    EXPECT_EQ(lefloaded, 0) << what;
    EXPECT_EQ(timingclears, 0) << what;
    EXPECT_TRUE(reloads.empty()) << what;
  }
  std::string output;
  TimingLibraryClearHook savedhook_ = nullptr;
  LibertyReloadBuilder savedbuilder_ = nullptr;
};

// Only a malformed command keeps the library; any later failure has already dropped it.
TEST_F(LefCommands, BadInputFailsAndLeavesNoTimingLibrary) {
  const std::string bad = kData + "lef/bad/";
  std::string many = "load_lef {";
  for (int i = 0; i < 101; ++i) many += " " + kTech;
  many += "}";
  struct Case {
    std::string script;
    std::vector<std::string> messages;
  } cases[] = {
      {"load_lef " + bad + "pin_outside_macro.lef",
       {"ERROR: Syntax Error at Line 1: PIN", "ERROR: LEF File Error! No Library Elements, Sites or Layers Declared."}},
      {"load_lef " + bad + "pin_without_direction.lef", {"ERROR: Syntax Error at Line 6: A"}},
      {"load_lef " + bad + "propertydefinitions_end.lef", {"ERROR: Syntax Error at Line 4: PROPERTIES"}},
      {"load_lef " + bad + "truncated_macro.lef", {"ERROR: Syntax Error at Line 6: End of File inside MACRO INV"}},
      // A file cut short loads none of the cells before the cut.
      {"load_lef {" + kTech + " " + bad + "cut_before_end_library.lef}",
       {"ERROR: Syntax Error at Line 13: End of File before END LIBRARY"}},
      {"load_lef " + bad + "cut_inside_statement.lef",
       {"ERROR: Syntax Error at Line 8: End of File inside USEMINSPACING"}},
      {"load_lef {" + kTech + " " + bad + "negative_size.lef}",
       {"ERROR: Negative SIZE -0.38 BY 1.4 of MACRO INV at Line 4.",
        "ERROR: LEF File Error! No Library Elements, Sites or Layers Declared."}},
      {"load_lef " + bad + "nothing_declared.lef",
       {"ERROR: LEF File Error! No Library Elements, Sites or Layers Declared."}},
      {"load_lef {" + kTech + " " + bad + "missing.lef}",
       {"ERROR: Unable to open LEF file " + bad + "missing.lef."}},
      // Pass 1 passes; pass 2 finds a full bucket. The whole command fails.
      {"load_lef {" + kTech + " " + bad + "full_bucket.lef}",
       {"ERROR: Unable to allocate hash memory space at depth 50."}},
      {many, {"ERROR: Too many LEF Files Specified. Supported maximum in current version is 100."}},
      {"load_lef [list \\{a.lef]", {"ERROR: TCL Error reading filename"}},
  };
  for (const auto& c : cases) {
    seed_liberty_cells();
    EXPECT_EQ(run(c.script), TCL_ERROR) << c.script;
    for (const auto& m : c.messages) EXPECT_TRUE(printed(m)) << c.script << "\nmissing: " << m << "\n" << output;
    expect_previous_library_intact(c.script);
  }
  for (const char* usage : {"load_lef {a b} c", "load_lef"}) {
    seed_liberty_cells();
    EXPECT_EQ(run(usage), TCL_ERROR) << usage;
    expect_previous_library_intact(usage);
  }
}

TEST_F(LefCommands, LoadReplacesTheCellsAndReloadsTheTimingLibrary) {
  ASSERT_EQ(run("read_lef {" + kTech + " " + kCells + "}"), TCL_OK) << output;
  EXPECT_TRUE(printed("LEF Contains 0 Components, 1 Sites"));
  EXPECT_TRUE(printed("LEF Contains 135 Components, 0 Sites"));
  EXPECT_TRUE(printed("LEF Library Output Pin Names List: "));
  EXPECT_TRUE(printed("DEBUG: Reloading previously loaded .lib file, after loading LEF...\nload_lib {x.lib {y.lib z.lib}}\n"));
  EXPECT_EQ(timingclears, 1);
  ASSERT_EQ(reloads.size(), 1u);
  // The reload's argument is a list of the corners' file lists.
  Tcl_Obj* arg = Tcl_NewStringObj(reloads[0].c_str(), -1);
  Tcl_IncrRefCount(arg);
  int n = 0;
  Tcl_Obj** corners = nullptr;
  ASSERT_EQ(Tcl_ListObjGetElements(nullptr, arg, &n, &corners), TCL_OK);
  ASSERT_EQ(n, 2);
  EXPECT_STREQ(Tcl_GetString(corners[0]), "x.lib");
  EXPECT_STREQ(Tcl_GetString(corners[1]), "y.lib z.lib");
  Tcl_DecrRefCount(arg);

  EXPECT_EQ(lefloaded, 1);
  EXPECT_FALSE(has_cell("LIBCELL"));
  EXPECT_TRUE(has_cell("DFF_X1"));
  EXPECT_EQ(library.librarycompnum(), 135u);
  EXPECT_EQ(library.libhash.count(), 135u);
  EXPECT_EQ(library.sitenum(), 1u);
  EXPECT_EQ(library.lefsites[0].name, "FreePDK45_38x28_10R_NP_162NW_34O");
  EXPECT_EQ(library.librarylayernum(), 22u);
  EXPECT_EQ(library.layersorder[LAYER_ROUTING].size(), 10u);
  EXPECT_EQ(library.layersorder[LAYER_CUT].size(), 9u);
  EXPECT_GT(library.libraryvianum(), 0u);
  EXPECT_EQ(leffilenames, (std::vector<std::string>{kTech, kCells}));

  // Pins of LEF cells with more than two pins are in name order.
  uint64_t b;
  int s;
  ASSERT_EQ(get_libhash_indices("AOI21_X1", &b, &s), 1);
  const auto& pins = get_libcell(b, s)->pins;
  for (size_t k = 1; k < pins.size(); ++k) EXPECT_LT(pins[k - 1].name, pins[k].name);

  // A second load is refused and changes nothing.
  EXPECT_EQ(run("load_lef " + kTech), TCL_ERROR);
  EXPECT_TRUE(printed("ERROR: LEF design data Exist in Memory!\nLoading a new LEF file requires clearing any loaded "
                      "LEF, LIB, VERILOG, DEF, SDF and STA design data."));
  EXPECT_EQ(library.librarycompnum(), 135u);
}

TEST_F(LefCommands, FailedReloadFailsTheCommandButKeepsTheLef) {
  reloadfails = true;
  EXPECT_EQ(run("load_lef {" + kTech + " " + kCells + "}"), TCL_ERROR);
  EXPECT_TRUE(printed("reload failed\n"));
  EXPECT_EQ(lefloaded, 1);
  EXPECT_EQ(library.librarycompnum(), 135u);
}

TEST_F(LefCommands, FileListForms) {
  set_liberty_reload_builder(nullptr);  // no timing library: nothing to reload
  // Each element contributes its first word.
  ASSERT_EQ(run("load_lef {" + kTech + " {" + kCells + " ignored.lef}}"), TCL_OK) << output;
  EXPECT_FALSE(printed("DEBUG: Reloading"));
  EXPECT_FALSE(printed("ignored.lef"));
  EXPECT_EQ(library.librarycompnum(), 135u);

  clear_librarydata();
  ASSERT_EQ(run("load_lef {}"), TCL_OK) << output;
  EXPECT_EQ(lefloaded, 1);
  EXPECT_EQ(library.librarycompnum(), 0u);
  EXPECT_FALSE(has_cell("INV_X1"));
  EXPECT_EQ(run("list_library_cell_info INV_X1"), TCL_ERROR);
  EXPECT_TRUE(printed("ERROR: Specified Library Cell INV_X1, does not exist!"));
}

// The real Liberty reader and reload: a library loaded without LEF is read again onto the LEF
// cells, so that they carry both the LEF shapes and the timing data.
class LefAfterLiberty : public CommandSession {
 protected:
  void SetUp() override {
    clear_design_and_library();
    CommandSession::SetUp();
  }
  void TearDown() override {
    CommandSession::TearDown();
    clear_design_and_library();
  }
  int run(const std::string& script) {
    testing::internal::CaptureStdout();
    const int status = Tcl_Eval(interp_, script.c_str());
    output = testing::internal::GetCapturedStdout();
    return status;
  }
  bool printed(const std::string& text) const { return output.find(text) != std::string::npos; }
  // The cell has its LEF size and, at every loaded corner, timing data for its pin.
  static void expect_lef_and_liberty(const char* cell, const char* pin) {
    uint64_t b;
    int s;
    ASSERT_EQ(get_libhash_indices(cell, &b, &s), 1) << cell;
    const libcell_record* rec = get_libcell(b, s);
    EXPECT_GT(rec->width, 0.0) << cell;
    EXPECT_TRUE(rec->hasshapes) << cell;
    int k = -1;
    for (size_t i = 0; i < rec->pins.size(); ++i)
      if (rec->pins[i].name == pin) k = int(i);
    ASSERT_GE(k, 0) << cell << "/" << pin;
    for (int c = 0; c < libcornerscount; ++c) EXPECT_NE(timing_pin(b, s, c, k), nullptr) << cell << " corner " << c;
  }

  std::string output;
};

const std::string kOsuLib = kData + "osu/osu018_stdcells.lib";
const std::string kOsuLef = kData + "osu/osu018_stdcells.lef";

TEST_F(LefAfterLiberty, ReloadPutsTheLibraryOntoTheLefCells) {
  ASSERT_EQ(run("load_lib {{" + kOsuLib + "}}"), TCL_OK) << output;
  ASSERT_EQ(run("load_lef {" + kOsuLef + "}"), TCL_OK) << output;
  EXPECT_TRUE(printed("DEBUG: Reloading previously loaded .lib file, after loading LEF...\nload_lib {{" + kOsuLib +
                      "}}\n\n"))
      << output;
  EXPECT_FALSE(printed("ERROR")) << output;
  EXPECT_EQ(lefloaded, 1);
  EXPECT_EQ(libloaded, 1);
  EXPECT_EQ(libcornerscount, 1);
  EXPECT_EQ(library.librarycompnum(), 33u);  // sized by the LEF cells, not the Liberty ones
  expect_lef_and_liberty("INVX1", "A");
  expect_lef_and_liberty("DFFPOSX1", "CLK");
}

TEST_F(LefAfterLiberty, TwoCornersComeBackAsTwoCorners) {
  const std::string early = kData + "tau2015/c17_Early.lib", late = kData + "tau2015/c17_Late.lib";
  ASSERT_EQ(run("load_lib {{" + early + "} {" + late + "}}"), TCL_OK) << output;
  ASSERT_EQ(run("load_lef {" + kTech + " " + kCells + "}"), TCL_OK) << output;
  EXPECT_TRUE(printed("\nload_lib {{" + early + "} {" + late + "}}\n")) << output;
  EXPECT_EQ(libcornerscount, 2);
  ASSERT_EQ(libfilenames.size(), 2u);
  EXPECT_EQ(libfilenames[1], std::vector<std::string>{late});
  expect_lef_and_liberty("NAND2_X1", "A1");
}

// A technology LEF declares no cells; the Liberty files then size the cell table themselves.
TEST_F(LefAfterLiberty, TechnologyLefAloneStillReloads) {
  ASSERT_EQ(run("load_lib {{" + kOsuLib + "}}"), TCL_OK) << output;
  ASSERT_EQ(run("load_lef {" + kTech + "}"), TCL_OK) << output;
  EXPECT_FALSE(printed("Libhash is NOT Allocated")) << output;
  EXPECT_EQ(libloaded, 1);
  EXPECT_EQ(library.librarycompnum(), 32u);
  EXPECT_GT(library.librarylayernum(), 0u);
}

// A failing LEF load keeps the timing library loaded without LEF; a later successful one
// reloads it onto the LEF cells.
TEST_F(LefAfterLiberty, FailedLefLoadKeepsTheLibraryForTheNextLoad) {
  ASSERT_EQ(run("load_lib {{" + kOsuLib + "}}"), TCL_OK) << output;
  EXPECT_EQ(run("load_lef {" + kData + "osu/missing.lef}"), TCL_ERROR);
  EXPECT_FALSE(printed("DEBUG: Reloading")) << output;
  EXPECT_EQ(libloaded, 1);
  EXPECT_EQ(lefloaded, 0);
  EXPECT_TRUE(timinghash_exists());
  EXPECT_TRUE(library.libhash.built());
  uint64_t b;
  int sl;
  EXPECT_EQ(get_libhash_indices("INVX1", &b, &sl), 1);
  ASSERT_EQ(run("load_lef {" + kOsuLef + "}"), TCL_OK) << output;
  EXPECT_TRUE(printed("DEBUG: Reloading")) << output;
  EXPECT_EQ(libloaded, 1);
  EXPECT_EQ(lefloaded, 1);
}

}  // namespace

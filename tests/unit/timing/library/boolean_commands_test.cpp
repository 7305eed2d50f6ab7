// The library-dependent Boolean commands, run through a Tcl interpreter on a hand-made library.
#include <gtest/gtest.h>
#include <tcl.h>

#include <map>
#include <string>

#include "netlist/tables/library_tables.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "timing/library/cell_function.h"
#include "timing/library/functional_classes.h"

namespace {

class View : public fc_library_view {
 public:
  struct Cell {
    std::vector<std::string> functions;
    std::vector<pce_matrix> covers;
    std::vector<int> ns;
  };
  std::map<hashref, Cell> cells;
  bool present(hashref c) const override { return cells.count(c) > 0; }
  int cell_type(hashref) const override { return CELLTYPE_COMBINATIONAL; }
  const char* pin_function(hashref c, int pin) const override {
    const auto& f = cells.at(c).functions[size_t(pin)];
    return f.empty() ? nullptr : f.c_str();
  }
  const pce_matrix* pin_cover(hashref c, int, int pin, int& n) const override {
    const auto& cell = cells.at(c);
    if (cell.ns[size_t(pin)] < 0) return nullptr;
    n = cell.ns[size_t(pin)];
    return &cell.covers[size_t(pin)];
  }
  fc_sequential_group sequential_group(hashref) const override { return {}; }
};

class BooleanCommands : public testing::Test {
 protected:
  void SetUp() override {
    library.clear();
    library.init_libhash(5);
    saved_view = get_fc_library_view();
    set_fc_library_view(&view);
    outputtologfile = 1;
    interp = Tcl_CreateInterp();
    tclregistercommands(interp);
  }
  void TearDown() override {
    Tcl_DeleteInterp(interp);
    clear_functionally_identical_components();
    set_fc_library_view(saved_view);
    library.clear();
    lefloaded = 0;
    outputtologfile = 0;
  }
  // Pins "A:I B:I Y:O"; `store` false leaves the output without a stored cover.
  void add(const std::string& name, const std::vector<std::pair<std::string, int>>& pins,
           const std::map<std::string, std::string>& functions, bool store = true) {
    hashref_out h;
    ASSERT_EQ(insert_libhash_component(name.c_str(), &h.bucket, &h.slot), 0);
    libcell_record& cell = library.libhash[h];
    cell.width = 1.5;
    cell.height = 2.0;
    View::Cell vc;
    for (const auto& p : pins) {
      libpin_record pin;
      pin.name = p.first;
      pin.direction = p.second;
      cell.pins.push_back(pin);
      auto it = functions.find(p.first);
      vc.functions.push_back(it == functions.end() ? "" : it->second);
    }
    for (size_t p = 0; p < cell.pins.size(); ++p) {
      pce_matrix cover;
      int n = -1;
      if (store && cell.pins[p].direction == LIBPIN_OUTPUT && !vc.functions[p].empty())
        build_libcell_pin_cover(cell, name, vc.functions[p].c_str(), cover, n);
      vc.covers.push_back(cover);
      vc.ns.push_back(n);
    }
    view.cells[h] = vc;
  }
  // Runs a command; returns its output, and its Tcl status through `code`.
  std::string run(const std::string& script, int* code = nullptr) {
    testing::internal::CaptureStdout();
    const int c = Tcl_Eval(interp, script.c_str());
    fflush(stdout);
    if (code) *code = c;
    return testing::internal::GetCapturedStdout();
  }
  void nand() { add("NAND2X1", {{"A", LIBPIN_INPUT}, {"B", LIBPIN_INPUT}, {"Y", LIBPIN_OUTPUT}}, {{"Y", "!(A & B)"}}); }

  View view;
  const fc_library_view* saved_view = nullptr;
  Tcl_Interp* interp = nullptr;
};

const char* const kNandCover =
    "Positional Cube Matrix: literals count = 2/16 (horizontal), cubes count = 2 (vertical)\n"
    "\n\t\t order: B A\n\t\t ~ ~ ~ ~ ~ ~\n"
    "\t\tcube #00: [ 0 - ]\n\t\tcube #01: [ - 0 ]\n";
const char* const kDivider = "--------------------------------------\n";

TEST_F(BooleanCommands, CellInfoShowsPinsAndStoredCover) {
  nand();
  int code = 0;
  const std::string out = run("list_library_cell_boolean_info NAND2X1", &code);
  EXPECT_EQ(code, TCL_OK);
  EXPECT_EQ(out, std::string(kDivider) + "Cell: NAND2X1 (1.500, 2.000)\n" + kDivider +
                     "Pin: A (I)\tFunction: \nPin: B (I)\tFunction: \nPin: Y (O)\tFunction: !(A & B)\n" + kDivider +
                     kNandCover + kDivider);
}

TEST_F(BooleanCommands, CellInfoCofactorAndUnateness) {
  nand();
  std::string out = run("list_library_cell_boolean_info NAND2X1 -cofactorvector 3 3 -unateness");
  EXPECT_NE(out.find("INFO: Executing \"cofactor\" PCE Operation [list_library_cell_boolean_info()]\n\tA-"),
            std::string::npos);
  EXPECT_NE(out.find("\t\t< c >\n\tB-Cubical Vector: [ - - ]\n\t\t< = >\n\tPositional Cube Matrix"),
            std::string::npos);
  EXPECT_NE(out.find("\nINFO: Calculated unateness for 'NAND2X1', ouput value 'logic-x'(= 255): \n"
                     "\t\"A\" <Negative Unate>\n\t\"B\" <Negative Unate>\n"),
            std::string::npos);

  // A tied to 0 makes the output constant 1.
  out = run("list_library_cell_boolean_info NAND2X1 -cofactorvector 3 2 -unateness");
  EXPECT_NE(out.find("\nINFO: Calculated unateness for 'NAND2X1', ouput value 'logic-1'\n"), std::string::npos);

  // Unateness needs a cofactor vector.
  out = run("list_library_cell_boolean_info NAND2X1 -unateness");
  EXPECT_EQ(out.find("Calculated unateness"), std::string::npos);
}

TEST_F(BooleanCommands, CellInfoExpansionsAndOffset) {
  nand();
  std::string out = run("list_library_cell_boolean_info NAND2X1 -expand_min");
  EXPECT_NE(out.find("INFO: Executing \"expand_min\" PCE Operation [list_library_cell_boolean_info()]\n3\n"
                     "\tMinTerms-Positional Cube Matrix: literals count = 2/16 (horizontal), cubes count = 3 (vertical)\n"
                     "\n\t\t order: B A\n\t\t ~ ~ ~ ~ ~ ~\n"
                     "\t\tcube #00: [ 0 0 ]\n\t\tcube #01: [ 0 1 ]\n\t\tcube #02: [ 1 0 ]\n"),
            std::string::npos)
      << out;
  // Position 0 is the leftmost literal, B: it stays unexpanded.
  out = run("list_library_cell_boolean_info NAND2X1 -expand_min_except 0");
  EXPECT_NE(out.find("DEBUG: Literal 1 is NOT going to be expaned.\n"), std::string::npos);
  EXPECT_NE(out.find("\t\tcube #00: [ 0 0 ]\n\t\tcube #01: [ 0 1 ]\n\t\tcube #02: [ - 0 ]\n"), std::string::npos)
      << out;
  out = run("list_library_cell_boolean_info NAND2X1 -offset");
  EXPECT_NE(out.find("INFO: Executing \"offset\" PCE Operation [list_library_cell_boolean_info()]\n\tOFF-"
                     "Positional Cube Matrix: literals count = 2/16 (horizontal), cubes count = 1 (vertical)"),
            std::string::npos);
  EXPECT_NE(out.find("\t\tcube #00: [ 1 1 ]\n\tOFF_elim-"), std::string::npos);
  out = run("list_library_cell_boolean_info NAND2X1 -recalculate");
  EXPECT_NE(out.find("Boolean Expression Tree:\n\nA\n\t! &\nB\n"), std::string::npos) << out;
}

TEST_F(BooleanCommands, CellInfoRefusals) {
  nand();
  add("NOCOVER", {{"A", LIBPIN_INPUT}, {"Y", LIBPIN_OUTPUT}}, {{"Y", "!A"}}, false);
  struct Case {
    const char* script;
    int code;
    const char* text;
  } cases[] = {
      {"list_library_cell_boolean_info NOPE", TCL_ERROR, "ERROR: Specified Library Cell NOPE, does not exist!\n"},
      {"list_library_cell_boolean_info NAND2X1 -cofactorvector 3", TCL_ERROR,
       "ERROR: Incompatible component's literal count #2 and given vector's literal count #1!\n"},
      {"list_library_cell_boolean_info NAND2X1 -cofactorvector 3 5", TCL_ERROR, "ERROR: Invalid Value Number.\n"},
      {"list_library_cell_boolean_info NAND2X1 -cofactorvector 3 x", TCL_ERROR, "ERROR: Invalid Value Number.\n"},
      {"list_library_cell_boolean_info NAND2X1 -cofactorvector -offset", TCL_ERROR, ""},
      {"list_library_cell_boolean_info NAND2X1 -expand_min_except 2", TCL_ERROR, "ERROR: Invalid Value Number.\n"},
      {"list_library_cell_boolean_info NAND2X1 -expand_min_except -1", TCL_ERROR, "ERROR: Invalid Value Number.\n"},
      {"list_library_cell_boolean_info NAND2X1 junk -expand_min_except", TCL_ERROR,
       "ERROR: Literals indices that should not be expanded were NOT specified!\n"},
      {"list_library_cell_boolean_info NAND2X1 -offset -expand_min_except", TCL_ERROR, ""},
      {"list_library_cell_boolean_info -offset", TCL_ERROR, ""},
      {"list_library_cell_boolean_info", TCL_ERROR, ""},
      {"list_library_cell_boolean_info NOCOVER", TCL_OK,
       "ERROR: Empty input PCE matrix [dump_positional_cube_matrix()]\n"},
  };
  for (const auto& c : cases) {
    int code = -1;
    const std::string out = run(c.script, &code);
    EXPECT_EQ(code, c.code) << c.script;
    EXPECT_NE(out.find(c.text), std::string::npos) << c.script << "\n" << out;
    if (c.code == TCL_ERROR && !*c.text) {
      EXPECT_NE(std::string(Tcl_GetStringResult(interp)).find("wrong # args"), std::string::npos) << c.script;
    }
  }
}

TEST_F(BooleanCommands, WideCellsAreRefusedPerOutput) {
  std::vector<std::pair<std::string, int>> pins;
  std::string f;
  for (int i = 0; i < 17; ++i) {
    pins.push_back({"I" + std::to_string(i), LIBPIN_INPUT});
    f += (i ? " + " : "") + pins.back().first;
  }
  pins.push_back({"Y", LIBPIN_OUTPUT});
  add("OR17", pins, {{"Y", f}});
  const std::string out = run("list_library_cell_boolean_info OR17 -expand_min");
  EXPECT_NE(out.find("WARNING: Ammount of input gatepins for \"OR17\" library component exceed machine's static "
                     "allocated size of \"MAXPCELITERALS\".\n\tNo PCE representation is stored or can be calculated "
                     "for the related component gatepins. Contact developers for more info.\n"),
            std::string::npos);
  EXPECT_EQ(out.find("expand_min"), std::string::npos);
}

TEST_F(BooleanCommands, FlopTrays) {
  add("t0hdsdfx1", {{"D", LIBPIN_INPUT}, {"Q", LIBPIN_OUTPUT}, {"X", LIBPIN_UNKNOWN}, {"Z", LIBPIN_INOUT}}, {});
  add("t0hdinvx1", {{"A", LIBPIN_INPUT}}, {});
  add("x0hdsdfx1", {{"A", LIBPIN_INPUT}}, {});
  int code = 0;
  std::string out = run("list_library_flop_trays", &code);
  EXPECT_EQ(code, TCL_ERROR);
  EXPECT_EQ(out, "ERROR: No LEF Library Loaded For the Current Flow Step.\n");
  lefloaded = 1;
  out = run("list_library_flop_trays", &code);
  EXPECT_EQ(code, TCL_OK);
  EXPECT_EQ(out, "Cell: t0hdsdfx1 (1.500, 2.000), Pins: D (I), Q (O), X (U), Z (IO), \n");
  run("list_library_flop_trays extra", &code);
  EXPECT_EQ(code, TCL_ERROR);
}

}  // namespace

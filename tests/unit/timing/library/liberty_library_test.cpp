// Loading, listing, writing and clearing the timing library through its commands.
#include <gtest/gtest.h>
#include <tcl.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "netlist/tables/library_tables.h"
#include "shell/command_registry.h"
#include "shell/shell_commands.h"
#include "timing/library/liberty_commands.h"
#include "timing/library/liberty_loader.h"
#include "timing/library/liberty_parser.h"
#include "timing/library/liberty_scanner.h"
#include "timing/library/timing_library.h"
#include "../../command_session.h"
#include "../../test_files.h"

namespace {

const std::string datadir = std::string(TALVO_SOURCE_DIR) + "/tests/data/";
const std::string osu018 = datadir + "osu/osu018_stdcells.lib";
const std::string osu035 = datadir + "osu/osu035_stdcells.lib";
const std::string tauearly = datadir + "tau2015/c17_Early.lib";
const std::string taulate = datadir + "tau2015/c17_Late.lib";
const std::string ccs = datadir + "liberty/ccs_small.lib";

template <class F>
std::string capture(F&& f) {
  FILE* tmp = tmpfile();
  f(tmp);
  fflush(tmp);
  rewind(tmp);
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, tmp)) > 0) out.append(buf, n);
  fclose(tmp);
  return out;
}

// The cell listing at full depth, cut into one block per cell and sorted by cell: the
// order of the cells follows the table size, which a written file need not reproduce.
std::string sorted_cell_listing() {
  const std::string all = capture([](FILE* f) { dump_timinglibrary(1, 1, 1, f); });
  std::vector<std::string> blocks;
  size_t pos = 0;
  while (pos < all.size()) {
    size_t next = all.find("\nCell: ", pos + 1);
    next = next == std::string::npos ? all.size() : next + 1;
    blocks.push_back(all.substr(pos, next - pos));
    pos = next;
  }
  std::sort(blocks.begin(), blocks.end());
  std::string out;
  for (auto& b : blocks) out += b;
  return out;
}

std::string library_listing() {
  return sorted_cell_listing() + capture([](FILE* f) {
           dump_tarctemplates(f);
           dump_toutputcurrenttemplates(f);
           dump_wireloads(f);
           dump_wireloadtables(f);
           dump_libcorners(f);
           dump_lib_units(f);
         });
}

hashref cell_ref(const char* name) {
  hashref_out r;
  EXPECT_EQ(get_libhash_indices(name, &r.bucket, &r.slot), 1) << name;
  return r;
}

int count_present_cells() {
  int n = 0;
  for (const auto& b : timinghash)
    for (const auto& s : b) n += s.present == 1;
  return n;
}

// Equal listings, or a failure that shows where they part: whole listings are too long to
// print, and a file written for a look would be shared by tests run in parallel.
void expect_same_listing(const std::string& before, const std::string& after) {
  if (after == before) return;
  size_t at = 0;
  while (at < before.size() && at < after.size() && before[at] == after[at]) ++at;
  const size_t nl = before.rfind('\n', at);
  const size_t line = nl == std::string::npos ? 0 : nl + 1;
  ADD_FAILURE() << "listings part at offset " << at << "\nbefore: " << before.substr(line, 300)
                << "\nafter:  " << after.substr(line, 300);
}

class TimingLibrary : public CommandSession {
 protected:
  void SetUp() override {
    reset();
    CommandSession::SetUp();
    ASSERT_FALSE(tmpdir_.empty());
  }
  void TearDown() override {
    CommandSession::TearDown();
    reset();
  }
  static void reset() {
    clear_liberty_library_data();
    library.clear();
    lefloaded = 0;
    libfilenames.clear();
  }

  int run(const std::string& cmd) { return Tcl_Eval(interp_, cmd.c_str()); }
  std::string file(const std::string& name, const std::string& text) {
    const std::string path = tmpdir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  std::string path(const std::string& name) const { return tmpdir_ + "/" + name; }

  // Runs a command with standard output sent to a file; returns the status and the text.
  int run_captured(const std::string& cmd, std::string& out) {
    fflush(stdout);
    const std::string log = path("stdout.txt");
    FILE* saved = fdopen(dup(fileno(stdout)), "w");
    if (!freopen(log.c_str(), "w", stdout)) return -1;
    const int rc = run(cmd);
    fflush(stdout);
    dup2(fileno(saved), fileno(stdout));
    fclose(saved);
    out = read_file(log);
    return rc;
  }

  // A cell table as LEF data would leave it: one cell KEEP with pins A and Y.
  void lef_cells(uint64_t buckets) {
    library.init_libhash(buckets);
    lefloaded = 1;
    hashref_out r;
    ASSERT_EQ(insert_libhash_component("KEEP", &r.bucket, &r.slot), 0);
    insert_libhash_pin("A", r.bucket, r.slot);
    insert_libhash_pin("Y", r.bucket, r.slot);
  }

  const ScratchDir scratch_;
  const std::string tmpdir_ = scratch_.path;
};

TEST_F(TimingLibrary, RealLibrariesLoadWithTheirSequentialCells) {
  struct real_case {
    const std::string* file;
    int cells;
    const char* negativeedgeff;
  };
  for (const real_case& c : {real_case{&osu018, 32, "DFFNEGX1"}, real_case{&osu035, 39, "DFFNEGX1"}}) {
    SCOPED_TRACE(*c.file);
    reset();
    ASSERT_EQ(run("load_lib {{" + *c.file + "}}"), TCL_OK);
    EXPECT_EQ(libloaded, 1);
    EXPECT_EQ(count_present_cells(), c.cells);
    EXPECT_EQ(*libraryname, c.file == &osu018 ? "osu018_stdcells" : "osu035_stdcells");
    EXPECT_EQ(timeunit, -9);
    EXPECT_EQ(capacitanceunit, -12);
    EXPECT_EQ(currentunit, -6);
    const hashref ff = cell_ref(c.negativeedgeff);
    EXPECT_EQ(timing_cell(ff.bucket, ff.slot)->celltype, CELLTYPE_SEQUENTIAL);
    EXPECT_EQ(get_ff_edge_type(ff.bucket, ff.slot), 1);  // clocked_on : "(!CLK)"
    const hashref dff = cell_ref("DFFPOSX1");
    EXPECT_EQ(get_ff_edge_type(dff.bucket, dff.slot), 0);
    EXPECT_EQ(run("clear_lib_data"), TCL_OK);
  }
}

TEST_F(TimingLibrary, ListingOfAChosenCellPinAndArc) {
  ASSERT_EQ(run("load_lib {{" + osu018 + "}}"), TCL_OK);
  const hashref inv = cell_ref("INVX1");
  const int y = find_libhashpin(inv.bucket, inv.slot, "Y");
  ASSERT_GE(y, 0);
  const std::string cell = capture([&](FILE* f) { dump_cell_logic_type_pins(inv.bucket, inv.slot, 0, nullptr, 1, 1, 1, f); });
  EXPECT_NE(cell.find("Cell: INVX1 \t\n\tType: Combinational \nCorner: 0\nPin: A\n\tDirection: Input\n"
                      "\tCapacitance: 0.009325\n\tFall_Capacitance: 0.009325\n\tRise_Capacitance: 0.009322\n"),
            std::string::npos)
      << cell;
  EXPECT_NE(cell.find("Pin: Y\n\tMax_Capacitance: 0.503808\n\tDirection: Output\n\tFunction: (!A)\n"
                      "\t\trelated pin: \"A\"\n\t\tsense: \"negative_unate\"\n\t\ttiming_type : combinational\n"
                      "\t\tcell_fall (delay_template_5x5) {\n\t\t\tindex_1 0.0050000 0.0125000 0.0250000 0.0750000 "
                      "0.1500000 \n\n\t\t\tindex_2 0.0600000 0.1800000 0.4200000 0.6000000 1.2000000 \n\n"
                      "\t\t\tvalues (\"0.0309060, 0.0374340, 0.0385840, 0.0390880, 0.0303180\", \\\n"),
            std::string::npos)
      << cell;
  int container = -1, arc = -1;
  find_tarc(inv.bucket, inv.slot, 0, y, "fall_transition", 0, "A", &container, &arc);
  ASSERT_EQ(container, 0);
  ASSERT_EQ(arc, 1);
  const std::string lut = capture([&](FILE* f) { dump_LUT(inv.bucket, inv.slot, 0, container, arc, y, f); });
  EXPECT_EQ(lut.rfind("\n\t\t\tindex_1 0.0050000 0.0125000 0.0250000 0.0750000 0.1500000 \n", 0), 0u) << lut;
  EXPECT_NE(lut.find("\n\t\t\tvalues (\"0.0322690, 0.0648000, 0.0870000, 0.1032000, 0.1476000\", \\\n"),
            std::string::npos)
      << lut;
  EXPECT_EQ(lut.size() - lut.rfind("0.4920000\");\n\t\t\t"), std::string("0.4920000\");\n\t\t\t").size());
  // A constraint listing of the sequential cells names the constraint arcs.
  const hashref dff = cell_ref("DFFPOSX1");
  const std::string constraints = capture([&](FILE* f) { dump_cell_constraints(dff.bucket, dff.slot, 0, nullptr, f); });
  EXPECT_NE(constraints.find("Pin: Q\n\trelated pin: \"CLK\"\n\t\ttiming_type : rising_edge\n"), std::string::npos)
      << constraints;
}

TEST_F(TimingLibrary, ThreeStateCellsUseOneVariableTemplates) {
  ASSERT_EQ(run("load_lib {{" + osu018 + "}}"), TCL_OK);
  const hashref tbuf = cell_ref("TBUFX1");
  const int y = find_libhashpin(tbuf.bucket, tbuf.slot, "Y");
  int container = -1, arc = -1;
  find_tarc(tbuf.bucket, tbuf.slot, 0, y, nullptr, 4, "EN", &container, &arc);  // three_state_disable
  ASSERT_GE(container, 0);
  EXPECT_EQ(arc, -1);
  const auto& c = timing_pin(tbuf.bucket, tbuf.slot, 0, y)->containers[container];
  ASSERT_GT(c.arccount(), 0);
  EXPECT_EQ(c.arcs[0].templ->variablecount(), 1);
  EXPECT_EQ(c.arcs[0].values.size(), size_t(c.arcs[0].templ->indexlengths[0]));
  // The latch enabled by CLK with falling-edge checks.
  const hashref latch = cell_ref("LATCH");
  const int q = find_libhashpin(latch.bucket, latch.slot, "Q");
  EXPECT_EQ(timing_cell(latch.bucket, latch.slot)->seqgroup.type, SEQ_LATCH);
  EXPECT_EQ(get_latch_type(latch.bucket, latch.slot, 0, q), 1);
}

TEST_F(TimingLibrary, TwoCornersOfTauLibraries) {
  std::string out;
  ASSERT_EQ(run_captured("load_lib {{" + tauearly + "} {" + taulate + "}}", out), TCL_OK) << out;
  EXPECT_NE(out.find("Parsing file: " + tauearly + " (0 of 1) (0 of 2)\nTime Unit 1ps\nPass 1 complete.\n"
                     "Pass 2 complete.\n"),
            std::string::npos);
  EXPECT_NE(out.find("Parsing file: " + taulate + " (0 of 1) (1 of 2)\n"), std::string::npos);
  ASSERT_EQ(libcornerscount, 2);
  EXPECT_EQ(*operatingconditions[0]->name, "P0.50_V0.950_T85.00");
  EXPECT_EQ(timeunit, -12);
  EXPECT_EQ(capacitanceunit, -15);
  const hashref c = cell_ref("AOI222_X2");
  const int a1 = find_libhashpin(c.bucket, c.slot, "A1");
  EXPECT_NEAR(timing_pin(c.bucket, c.slot, 0, a1)->capacitance, 0.00316418, 1e-12);  // fF -> pF
  // Templates repeated by the second corner are kept once: scalar, the shared delay
  // template and each corner's own constraint template.
  EXPECT_EQ(tarctemplatesarray.size(), 4u);
  const int zn = find_libhashpin(c.bucket, c.slot, "ZN");
  const auto* early = timing_pin(c.bucket, c.slot, 0, zn);
  const auto* late = timing_pin(c.bucket, c.slot, 1, zn);
  ASSERT_TRUE(early && late);
  ASSERT_FALSE(early->containers.empty());
  EXPECT_NE(early->containers[0].arcs[0].values, late->containers[0].arcs[0].values);
}

// Every corner written, the library cleared, the written files read back: the same library.
TEST_F(TimingLibrary, WrittenLibrariesReadBackIdentically) {
  struct trip {
    std::vector<std::vector<std::string>> corners;
  };
  const trip trips[] = {{{{osu018}}}, {{{tauearly}, {taulate}}}, {{{ccs}}}};
  for (const auto& t : trips) {
    SCOPED_TRACE(t.corners[0][0]);
    reset();
    std::string list, written;
    for (const auto& files : t.corners) {
      list += "{";
      for (const auto& f : files) list += f + " ";
      list += "} ";
    }
    ASSERT_EQ(run("load_lib {" + list + "}"), TCL_OK);
    const std::string before = library_listing();
    for (int c = 0; c < int(t.corners.size()); ++c) {
      const std::string out = path("corner" + std::to_string(c) + ".lib");
      ASSERT_EQ(run("save_lib " + out + " -corner " + std::to_string(c)), TCL_OK);
      written += "{" + out + "} ";
    }
    ASSERT_EQ(run("clear_lib_data"), TCL_OK);
    ASSERT_EQ(run("load_lib {" + written + "}"), TCL_OK);
    const std::string after = library_listing();
    expect_same_listing(before, after);
  }
}

// A dropped library takes its units with it: a ps library's time unit must not stay behind for
// the numbers typed in after it (the clock relation grid is set by it).
TEST_F(TimingLibrary, ClearedLibraryLeavesTheStartUpUnits) {
  ASSERT_EQ(run("load_lib {{" + taulate + "}}"), TCL_OK);
  EXPECT_EQ(timeunit, -12);
  EXPECT_EQ(capacitanceunit, -15);
  ASSERT_EQ(run("clear_lib_data"), TCL_OK);
  EXPECT_EQ(timeunit, -9);
  EXPECT_EQ(capacitanceunit, -12);
  EXPECT_EQ(voltageunit, 0);
}

// A library whose pad pins are inout (of unknown direction without a LEF) keeps those that carry
// timing in the written text, as inout; from then on writing and reading is a fixed point.
TEST_F(TimingLibrary, WrittenLibraryIsAFixedPointAfterOneTrip) {
  ASSERT_EQ(run("load_lib {{" + osu035 + "}}"), TCL_OK);
  ASSERT_EQ(run("save_lib " + path("a.lib") + " -corner 0"), TCL_OK);
  ASSERT_EQ(run("clear_lib_data"), TCL_OK);
  ASSERT_EQ(run("load_lib {{" + path("a.lib") + "}}"), TCL_OK);
  const std::string first = library_listing();
  ASSERT_EQ(run("save_lib " + path("b.lib") + " -corner 0"), TCL_OK);
  ASSERT_EQ(run("clear_lib_data"), TCL_OK);
  ASSERT_EQ(run("load_lib {{" + path("b.lib") + "}}"), TCL_OK);
  EXPECT_EQ(library_listing(), first);
}

// A written library says its tables are lookup tables, and keeps the inout pin that a pad's
// function and timing name (PADINOUT's YPAD): without the first another reader takes the linear
// default model and finds no timing arc in any cell; without the pin it refuses the library
// ("function references unknown port YPAD"). The reference analyser reads it and times a path.
TEST_F(TimingLibrary, WrittenLibraryIsReadByAnotherAnalyser) {
  ASSERT_EQ(run("load_lib {{" + osu035 + "}}"), TCL_OK);
  ASSERT_EQ(run("save_lib " + path("w.lib") + " -corner 0"), TCL_OK);
  std::ifstream in(path("w.lib"));
  std::stringstream text;
  text << in.rdbuf();
  const std::string lib = text.str();
  EXPECT_NE(lib.find("library(osu035_stdcells) {\n\ndelay_model : table_lookup;\n"), std::string::npos);
  const size_t pad = lib.find("cell (\"PADINOUT\")");
  ASSERT_NE(pad, std::string::npos);
  EXPECT_NE(lib.find("\tpin (\"YPAD\") {\n", pad), std::string::npos);
  EXPECT_NE(lib.find("\t\tdirection : inout;\n\t\tfunction : \"DO\";\n", pad), std::string::npos);
  if (!program_on_path("sta")) GTEST_SKIP() << "OpenSTA (sta) is not installed";
  file("top.v",
       "module top (a, b, en, y, di, pad);\ninput a, b, en;\noutput y, di;\ninout pad;\n"
       "NAND2X1 u1 (.A(a), .B(b), .Y(y));\nPADINOUT p1 (.DO(a), .OEN(en), .DI(di), .YPAD(pad));\nendmodule\n");
  file("run.tcl", "read_liberty w.lib\nread_verilog top.v\nlink_design top\n"
                  "report_checks -unconstrained -from a -to y -digits 4\nexit\n");
  program_options options;
  options.workdir = tmpdir_;
  options.output = path("sta.out");
  EXPECT_EQ(run_program({"sta", "-no_init", "-no_splash", "-exit", "run.tcl"}, options), 0);
  std::ifstream result(path("sta.out"));
  std::stringstream out;
  out << result.rdbuf();
  EXPECT_EQ(out.str().find("Error"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("data arrival time"), std::string::npos) << out.str();
}

TEST_F(TimingLibrary, ForcedTimeUnitWritesPicoseconds) {
  ASSERT_EQ(run("load_lib {{" + osu018 + "}}"), TCL_OK);
  ASSERT_EQ(run("save_lib " + path("ns.lib") + " -corner 0"), TCL_OK);
  ASSERT_EQ(run("save_lib " + path("ps.lib") + " -corner 0 -forcetimeunit -12"), TCL_OK);
  EXPECT_EQ(timeunit, -9);  // restored
  const std::string ns = read_file(path("ns.lib")), ps = read_file(path("ps.lib"));
  EXPECT_NE(ns.find("time_unit : \"1ns\";\n"), std::string::npos);
  EXPECT_NE(ps.find("time_unit : \"1ps\";\n"), std::string::npos);
  // INVX1 fall_transition first row, and a template time index, times 1000.
  EXPECT_NE(ns.find("\"0.032269000, 0.064800000"), std::string::npos);
  EXPECT_NE(ps.find("\"32.269000000, 64.800000000"), std::string::npos);
  // Capacitance indices keep their unit, transition indices are in ps.
  EXPECT_NE(ps.find("index_1 (\"0.005000000, 0.012500000, 0.025000000, 0.075000000, 0.150000000\");"),
            std::string::npos);
  EXPECT_NE(ps.find("index_2 (\"60.000000000, 180.000000000, 420.000000000, 600.000000000, 1200.000000000\");"),
            std::string::npos);
  // Capacitances keep their unit, unless it is forced too.
  EXPECT_NE(ps.find("capacitive_load_unit(1, pf);"), std::string::npos);
  ASSERT_EQ(run("save_lib " + path("ff.lib") + " -corner 0 -forcecapacitanceunit -15"), TCL_OK);
  EXPECT_EQ(capacitanceunit, -12);
  const std::string ff = read_file(path("ff.lib"));
  EXPECT_NE(ff.find("capacitive_load_unit(1, ff);"), std::string::npos);
  EXPECT_NE(ff.find("\t\tcapacitance : 9.324560000;\n"), std::string::npos);  // INVX1 A: 0.00932456 pF
  // Read back, the ps file gives the same library.
  const std::string before = sorted_cell_listing();
  ASSERT_EQ(run("clear_lib_data"), TCL_OK);
  ASSERT_EQ(run("load_lib {{" + path("ps.lib") + "}}"), TCL_OK);
  EXPECT_EQ(timeunit, -12);
  const std::string after = sorted_cell_listing();
  expect_same_listing(before, after);
}

TEST_F(TimingLibrary, ThresholdsAndDerateSurviveAWrite) {
  ASSERT_EQ(run("load_lib {{" + ccs + "}}"), TCL_OK);
  EXPECT_DOUBLE_EQ(slewlowerthresholdpctrise, 0.29);
  ASSERT_EQ(run("save_lib " + path("t.lib") + " -corner 0"), TCL_OK);
  const std::string text = read_file(path("t.lib"));
  EXPECT_NE(text.find("slew_lower_threshold_pct_rise : 29;\n"), std::string::npos);
  EXPECT_NE(text.find("slew_derate_from_library : 0.5;\n"), std::string::npos);
  ASSERT_EQ(run("clear_lib_data"), TCL_OK);
  slewlowerthresholdpctrise = 0;
  slewderatefromlibrary = 0;
  ASSERT_EQ(run("load_lib {{" + path("t.lib") + "}}"), TCL_OK);
  EXPECT_DOUBLE_EQ(slewlowerthresholdpctrise, 0.29);
  EXPECT_DOUBLE_EQ(slewderatefromlibrary, 0.5);
}

TEST_F(TimingLibrary, CurrentVectorsAndTheTimeIndexFix) {
  ASSERT_EQ(run("load_lib {{" + ccs + "}}"), TCL_OK);
  const hashref c = cell_ref("INVC");
  const int y = find_libhashpin(c.bucket, c.slot, "Y");
  const auto* rise = get_current_vector_set(c.bucket, c.slot, 0, y, 0, 1);
  const auto* fall = get_current_vector_set(c.bucket, c.slot, 0, y, 0, 0);
  ASSERT_TRUE(rise && fall);
  ASSERT_EQ(rise->vectorcount(), 3);
  EXPECT_EQ(fall->vectorcount(), 1);
  EXPECT_EQ(rise->inputslewstarts, (std::vector<int>{0, 2}));
  // The first vector fits its template; the longer ones moved to a template of 4 points.
  EXPECT_EQ(rise->vectors[0]->templ->name, "ccs_t");
  EXPECT_EQ(rise->vectors[0]->pointcount(), 2);
  EXPECT_EQ(rise->vectors[1]->templ->name, "ccs_t_4");
  EXPECT_EQ(rise->vectors[2]->templ, rise->vectors[1]->templ);
  EXPECT_EQ(rise->vectors[1]->timevalues, (std::vector<double>{0.006, 0.007, 0.008, 0.009}));
  EXPECT_DOUBLE_EQ(rise->vectors[1]->totaloutputnetcapacitance, 0.01);
  EXPECT_DOUBLE_EQ(get_current_vector_slew_index_value(c.bucket, c.slot, 0, y, 0, 1, 2), 0.1);
  EXPECT_DOUBLE_EQ(get_current_vector_referencetime_index_value(c.bucket, c.slot, 0, y, 0, 1, 2), 0.006);
  EXPECT_EQ(tcurrentvectortemplatesarray.size(), 2u);
  const std::string listing = capture([&](FILE* f) { dump_current_arc(c.bucket, c.slot, 0, 0, y, 1, f); });
  EXPECT_NE(listing.find("\t\t\toutput_current_rise () {\n\t\t\t\tvector (ccs_t) {\n\t\t\t\t\treference_time : "
                         "0.005000\n\t\t\t\t\tindex_1 (\"0.010000\");\n\t\t\t\t\tindex_2 (\"0.001000\");\n\t\t\t\t\t"
                         "index_3 (\"0.006000, 0.007000\");\n\t\t\t\t\tvalues (\"-0.100000, -0.200000\");\n"),
            std::string::npos)
      << listing;
  // Leakage as read, in the library unit (1nW).
  EXPECT_DOUBLE_EQ(timing_cellcorner(c.bucket, c.slot, 0)->cellleakagepower, 2.5);
}

struct bad_case {
  const char* name;
  std::string text;
  std::string message;
};

// "at Line N" for the line of `text` that holds the first `what`.
std::string at_line(const std::string& text, const std::string& what) {
  const size_t at = text.find(what);
  return "at Line " + std::to_string(1 + std::count(text.begin(), text.begin() + long(at), '\n'));
}

// Each bad file fails the load with its message, and the cell table of the LEF data loaded
// before is left exactly as it was.
TEST_F(TimingLibrary, BadFilesFailTheLoadAndKeepTheCellsLoadedBefore) {
  const std::string head =
      "library (bad) {\n time_unit : \"1ns\";\n lu_table_template (t2) {\n variable_1 : input_net_transition;\n"
      " variable_2 : total_output_net_capacitance;\n index_1 (\"1, 2\");\n index_2 (\"1, 2\");\n }\n"
      " output_current_template (c3) {\n variable_1 : input_net_transition;\n variable_2 : "
      "total_output_net_capacitance;\n variable_3 : time;\n index_3 (\"1, 2\");\n }\n";
  auto cell = [&](const std::string& timingbody, const std::string& extra = "") {
    return head + " cell (INV) {\n" + extra + " pin (A) { direction : input; capacitance : 1; }\n pin (Y) {\n"
                  " direction : output;\n timing () {\n related_pin : \"A\";\n" + timingbody + " }\n }\n }\n}\n";
  };
  // A table is looked up on the whole grid of its template, between increasing index values.
  const std::string fewvalues = cell(" cell_rise (t2) {\n values (\"1, 2\");\n }\n");
  const std::string novalues = cell(" cell_rise (t2) {\n index_1 (\"1, 2\");\n }\n");
  const std::string fewindex = cell(" cell_rise (t2) {\n index_2 (\"1\");\n values (\"1, 2\", \"3, 4\");\n }\n");
  const std::string falling = cell(" cell_rise (t2) {\n index_1 (\"2, 1\");\n values (\"1, 2\", \"3, 4\");\n }\n");
  const std::string equal = cell(" cell_rise (t2) {\n index_2 (\"1, 1\");\n values (\"1, 2\", \"3, 4\");\n }\n");
  std::string badtemplate = head;
  badtemplate.insert(badtemplate.find(" output_current_template"),
                     " lu_table_template (t3) {\n variable_1 : input_net_transition;\n index_1 (\"0.5, 0.2, 0.9\");\n }\n");
  badtemplate += "}\n";
  std::string manycells = "library (full) {\n";
  for (int i = 0; i < 51; ++i) manycells += " cell (C" + std::to_string(i) + ") { area : 1; }\n";
  manycells += "}\n";
  const bad_case cases[] = {
      {"text after the library", cell("") + "cell (X) { }\n", "syntax error, unexpected CELL, expecting end of file"},
      {"undefined attribute", cell("", " my_flag : 1;\n"), "ERROR: Unknown Token my_flag"},
      {"truncated file", cell("").substr(0, cell("").size() - 12), "syntax error, unexpected end of file"},
      {"token longer than any buffer", head + " cell (" + std::string(LIBERTY_MAX_TOKEN + 1, 'x') + ") { }\n}\n",
       "is longer than the"},
      {"unknown table template", cell(" cell_rise (t9) { values (\"1\"); }\n"), "names the undefined template t9"},
      {"index beyond the template's variables",
       cell(" cell_rise (t2) { index_1 (\"1, 2\"); index_2 (\"1, 2\"); index_3 (\"1\"); }\n"),
       "more index groups than its template t2"},
      {"more index values than the template's length", cell(" cell_rise (t2) { index_1 (\"1, 2, 3\"); }\n"),
       "more index values than its template t2"},
      {"more values than the template's lengths", cell(" cell_rise (t2) { values (\"1, 2\", \"3, 4\", \"5\"); }\n"),
       "more values than its template t2"},
      {"fewer values than the template's grid", fewvalues,
       "ERROR: .lib Table cell_rise " + at_line(fewvalues, "values") + " holds fewer values than its template t2!"},
      {"a table without values", novalues,
       "ERROR: .lib Table cell_rise " + at_line(novalues, "cell_rise") + " holds fewer values than its template t2!"},
      {"fewer index values than the template's length", fewindex,
       "ERROR: .lib Table cell_rise " + at_line(fewindex, "index_2 (\"1\")") + " holds fewer index values than its template t2!"},
      {"table index values that fall", falling,
       "ERROR: .lib Table cell_rise " + at_line(falling, "index_1 (\"2, 1\")") + " has index values that do not increase!"},
      {"table index values that repeat", equal,
       "ERROR: .lib Table cell_rise " + at_line(equal, "index_2 (\"1, 1\")") + " has index values that do not increase!"},
      {"template index values that fall", badtemplate,
       "ERROR: .lib Template t3 " + at_line(badtemplate, "0.5, 0.2") + " has index values that do not increase!"},
      {"vector of an unknown template",
       cell(" output_current_rise () { vector (nope) { reference_time : 1; values (\"1\"); } }\n"),
       "Current Vector at Line"},
      {"syntax error at a defined attribute's name",
       "library (d) {\n define (foo, pin, string);\n cell (A) { pin (Y) { direction : foo; } }\n}\n",
       "syntax error, unexpected STRING"},
      {"misplaced free text", head + " cell (A) { function : x\n a:b : 1; }\n}\n",
       "syntax error, unexpected READABLE_STRING"},
      {"timing outside a pin", head + " cell (A) { timing () { } }\n}\n", "syntax error, unexpected TIMING"},
      {"cell named by a keyword", head + " cell (input) { }\n}\n", "syntax error, unexpected INPUT"},
      {"full bucket of the cell table", manycells, "could not be stored in the library cell table"},
      {"pins nested in a bus member",
       head + " cell (A) { bus (D) { pin (D[0]) { pin (X) { } } } }\n}\n", "syntax error, unexpected PIN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    lef_cells(1);
    const std::string f = file("bad.lib", c.text);
    std::string out;
    EXPECT_EQ(run_captured("load_lib {{" + f + "}}", out), TCL_ERROR);
    EXPECT_NE(out.find(c.message), std::string::npos) << out.substr(0, 2000);
    EXPECT_EQ(libloaded, 0);
    EXPECT_FALSE(timinghash_exists());
    EXPECT_TRUE(libfilenames.empty());
    EXPECT_EQ(library.libhash.count(), 1u);
    const hashref keep = cell_ref("KEEP");
    EXPECT_EQ(get_libcell(keep.bucket, keep.slot)->pins.size(), 2u);
  }
}

TEST_F(TimingLibrary, FilesOfOneCornerMustAgreeOnItsConditions) {
  const std::string a = file("a.lib", "library (a) {\n operating_conditions (typ) { process : 1; temperature : 25; }\n}\n");
  const std::string b = file("b.lib", "library (a) {\n operating_conditions (typ) { process : 2; temperature : 25; }\n}\n");
  const std::string c = file("c.lib", "library (a) {\n input_threshold_pct_rise : 50;\n}\n");
  const std::string d = file("d.lib", "library (a) {\n input_threshold_pct_rise : 51;\n}\n");
  const std::string e = file("e.lib", "library (a) {\n input_threshold_pct_rise : 50.000001;\n}\n");
  std::string out;
  EXPECT_EQ(run_captured("load_lib {{" + a + " " + b + "}}", out), TCL_ERROR);
  EXPECT_NE(out.find("ERROR: Inconsistent Process Value 2.000000!"), std::string::npos) << out;
  EXPECT_EQ(libloaded, 0);
  EXPECT_EQ(run_captured("load_lib {{" + c + " " + d + "}}", out), TCL_ERROR);
  EXPECT_NE(out.find("ERROR: Inconsistent input_threshold_pct_rise Value 51.000000!"), std::string::npos) << out;
  EXPECT_EQ(run("load_lib {{" + c + " " + e + "}}"), TCL_OK);
  // Two corners may differ.
  ASSERT_EQ(run("clear_lib_data"), TCL_OK);
  EXPECT_EQ(run("load_lib {{" + a + "} {" + b + "}}"), TCL_OK);
  EXPECT_EQ(operatingconditions[1]->process, 2.0);
}

TEST_F(TimingLibrary, UserDefinedAttributesAreAcceptedAndDropped) {
  const std::string f = file("d.lib",
                             "library (d) {\n define (my_flag, cell, string);\n define (\"pin_note\", pin, string);\n"
                             " define (process, cell, float);\n"
                             " cell (A) { my_flag : \"x; y\"; pin (Y) { direction : output; pin_note : 3.5; } }\n}\n");
  EXPECT_EQ(run("load_lib {{" + f + "}}"), TCL_OK);
  EXPECT_TRUE(definedattributes.empty());  // emptied after each file
}

TEST_F(TimingLibrary, SaveLibRefusesWhatItCannotWrite) {
  std::string out;
  EXPECT_EQ(run_captured("save_lib " + path("x.lib") + " -corner 0", out), TCL_ERROR);
  EXPECT_NE(out.find("ERROR: No Timing Library Loaded!"), std::string::npos);
  ASSERT_EQ(run("load_lib {{" + ccs + "}}"), TCL_OK);
  EXPECT_EQ(run_captured("save_lib " + path("x.lib") + " -corner 3", out), TCL_ERROR);
  EXPECT_NE(out.find("ERROR: Invalid Corner 3! The library has 1 corner(s)."), std::string::npos) << out;
  EXPECT_EQ(run_captured("save_lib " + path("x.lib") + " x -corner", out), TCL_ERROR);
  EXPECT_NE(out.find("ERROR: Invalid Corner!"), std::string::npos) << out;
  EXPECT_EQ(run("save_lib " + path("x.lib") + " -corner"), TCL_ERROR);  // usage
  EXPECT_EQ(run("save_lib " + path("x.lib") + " -corner 0 -forcetimeunit ps"), TCL_ERROR);
  EXPECT_EQ(run("save_lib /nonexistent/dir/x.lib -corner 0"), TCL_ERROR);
  EXPECT_EQ(access(path("x.lib").c_str(), F_OK), -1);
  EXPECT_EQ(run("write_lib " + path("x.lib") + " -corner 0"), TCL_OK);
}

// A device that takes nothing: the library is not written whole.
TEST_F(TimingLibrary, SaveLibToAFullDeviceFails) {
  const std::string full = full_device();
  if (full.empty()) GTEST_SKIP() << "no private full device node (mknod refused)";
  ASSERT_EQ(run("load_lib {{" + ccs + "}}"), TCL_OK);
  std::string out;
  EXPECT_EQ(run_captured("save_lib " + full + " -corner 0", out), TCL_ERROR);
  EXPECT_NE(out.find("ERROR: Unable to write the LIB file " + full + "."), std::string::npos) << out;
}

TEST_F(TimingLibrary, LoadLibRefusesAndLimits) {
  ASSERT_EQ(run("load_lib {{" + ccs + "}}"), TCL_OK);
  std::string out;
  EXPECT_EQ(run_captured("load_lib {{" + ccs + "}}", out), TCL_ERROR);
  EXPECT_NE(out.find("ERROR: LIB design data Exist in Memory!"), std::string::npos);
  EXPECT_EQ(libloaded, 1);
  EXPECT_EQ(run("load_lib {{a}} -errors extra"), TCL_ERROR);
  ASSERT_EQ(run("clear_lib_data"), TCL_OK);
  // Beyond the limits nothing is recorded or loaded.
  std::string corners;
  for (int i = 0; i < 65; ++i) corners += "{" + ccs + "} ";
  libfilenames = {{"previous.lib"}};
  EXPECT_EQ(run_captured("load_lib {" + corners + "}", out), TCL_ERROR);
  EXPECT_NE(out.find("ERROR: Too many LIB Corners Specified. Supported maximum is 64."), std::string::npos);
  EXPECT_EQ(libfilenames, (std::vector<std::vector<std::string>>{{"previous.lib"}}));
  EXPECT_EQ(run("load_lib {{" + std::string(2048, 'a') + "}}"), TCL_ERROR);
  EXPECT_EQ(run("load_lib {{" + path("missing.lib") + "}}"), TCL_ERROR);
  // What is no regular file (here: a directory) fails the load; the session goes on.
  EXPECT_EQ(run_captured("load_lib {{" + tmpdir_ + "}}", out), TCL_ERROR);
  EXPECT_NE(out.find("ERROR: " + tmpdir_ + " is not a regular file."), std::string::npos) << out;
  EXPECT_FALSE(library.libhash.built());
  // An empty corner list loads an empty library.
  EXPECT_EQ(run("load_lib {}"), TCL_OK);
  EXPECT_EQ(libloaded, 1);
}

TEST_F(TimingLibrary, ReloadCommandIsATclListOfCorners) {
  EXPECT_EQ(build_liberty_reload_command(), nullptr);
  const std::string spaced = file("with space.lib", read_file(ccs));
  // Each file element is a list whose first word is the name.
  ASSERT_EQ(run("load_lib [list [list [list {" + spaced + "}]] [list " + ccs + " " + ccs + "]]"), TCL_OK);
  Tcl_Obj* cmd = build_liberty_reload_command();
  ASSERT_NE(cmd, nullptr);
  Tcl_IncrRefCount(cmd);
  int n = 0;
  Tcl_Obj** words = nullptr;
  ASSERT_EQ(Tcl_ListObjGetElements(interp_, cmd, &n, &words), TCL_OK);
  ASSERT_EQ(n, 2);
  EXPECT_STREQ(Tcl_GetString(words[0]), "load_lib");
  Tcl_Obj* c0 = nullptr;
  Tcl_ListObjIndex(interp_, words[1], 0, &c0);
  Tcl_Obj* e0 = nullptr;
  Tcl_ListObjIndex(interp_, c0, 0, &e0);
  Tcl_Obj* f0 = nullptr;
  Tcl_ListObjIndex(interp_, e0, 0, &f0);
  EXPECT_EQ(std::string(Tcl_GetString(f0)), spaced);
  // Evaluated after a clear, the command loads the same corners again.
  ASSERT_EQ(run("clear_lib_data"), TCL_OK);
  EXPECT_EQ(Tcl_EvalObjEx(interp_, cmd, 0), TCL_OK);
  EXPECT_EQ(libcornerscount, 2);
  EXPECT_EQ(libfilenames[1].size(), 2u);
  Tcl_DecrRefCount(cmd);
}

TEST_F(TimingLibrary, ClearingCommands) {
  ASSERT_EQ(run("load_lib {{" + ccs + "}}"), TCL_OK);
  EXPECT_EQ(run("clear_lib_data extra"), TCL_ERROR);
  EXPECT_EQ(run("list_library_corners extra"), TCL_ERROR);
  EXPECT_EQ(run("list_library_corners"), TCL_OK);
  EXPECT_EQ(run("clear_lib_data"), TCL_OK);
  EXPECT_FALSE(timinghash_exists());
  EXPECT_FALSE(library.libhash.built());
  EXPECT_TRUE(tcurrentvectortemplatesarray.empty());
  EXPECT_EQ(run("clear_lib_data"), TCL_OK);
  // With LEF data the cells stay and a later load reads incrementally.
  lef_cells(4);
  std::string out;
  EXPECT_EQ(run_captured("load_lib {{" + ccs + "}}", out), TCL_OK);
  EXPECT_NE(out.find("WARNING: Undefined Library Cell INVC at Line"), std::string::npos);
  EXPECT_EQ(run_captured("clear_lib_data", out), TCL_OK);
  EXPECT_NE(out.find("WARNING: LEF Data Exists in Memory."), std::string::npos);
  EXPECT_EQ(library.libhash.count(), 2u);
  EXPECT_EQ(incrementalparsing, 1);
}

TEST_F(TimingLibrary, UnitsAndTheirTexts) {
  struct unit_case {
    int exponent;
    char letter;
    const char* text;
  };
  for (const auto& u : {unit_case{-12, 's', "1ps"}, unit_case{-10, 's', "100ps"}, unit_case{-9, 's', "1ns"},
                        unit_case{0, 's', "1s"}, unit_case{1, 's', "10s"}, unit_case{-15, 'F', "1fF"},
                        unit_case{3, 'F', "1KF"}})
    EXPECT_EQ(unit_text(u.exponent, u.letter), u.text);
  insert_time_unit("100ps");
  EXPECT_EQ(timeunit, -10);
  insert_voltage_unit("1mV");
  EXPECT_EQ(voltageunit, -3);
  insert_current_unit("1uA");
  EXPECT_EQ(currentunit, -6);
  insert_capacitance_unit(-15, 1);
  EXPECT_EQ(capacitanceunit, -15);
  init_lib_units();
  EXPECT_EQ(timeunit, -9);
}

}  // namespace

namespace {

TEST_F(TimingLibrary, ConstructsStoredAndDropped) {
  const std::string f = file("mix.lib", R"(library (mix) {
  time_unit : "1ps";
  capacitive_load_unit (1, ff);
  voltage_unit : "1mV";
  slew_upper_threshold_pct_rise : 80
  default_wire_load : "wl_small";
  wire_load ("wl_small") {
    capacitance : 0.5; resistance : 2; slope : 3;
    fanout_length (1, 10);
    fanout_length (2, 20);
  }
  wire_load_table (wlt) {
    fanout_capacitance (1, 10);
    fanout_length (1, 12);
    fanout_resistance (5, 5);
    fanout_capacitance (5, 50);
  }
  operating_conditions (slow) { process : 1; temperature : 0; voltage : 1200; }
  lu_table_template (t1) { variable_1 : input_net_transition; index_1 (10, 20); }
  power_lut_template (p1) { variable_1 : input_transition_time; index_1 ("1, 2"); }
  cell (SEQ) {
    ff (IQ, IQN) { clocked_on : "CK"; clocked_on : "other"; next_state : "D"; clear_preset_var1 : L; }
    statetable ("D CK", "IQ") { table : "L R : - : L"; }
    bus (DATA) { bus_type : bus4; pin (DATA[0]) { direction : input; } }
    pin (CK) { direction : input; clock : true; min_pulse_width_high : 100; }
    pin (D) {
      direction : input;
      timing () { related_pin : "CK"; timing_type : setup_rising;
        rise_constraint (t1) { index_1 ("10, 20"); values ("5, 6"); sigma_type : late; }
        rise_propagation (t1) { values ("7, 8"); } }
    }
    test_cell () { pin (D) { direction : input; input_ccb (d_ccb) { } } ff (T1, T2) { clocked_on : "X"; } }
    pin (Q) { direction : output; function : "IQ";
      timing () { related_pin : "NOPE"; timing_type : rising_edge; when : "!D"; sdf_cond : "D == 1'b0"; } }
  }
})");
  std::string out;
  ASSERT_EQ(run_captured("load_lib {{" + f + "}}", out), TCL_OK) << out;
  // The unsupported table warns once, in the second pass; the bus warns in both passes.
  size_t first = out.find("WARNING: .lib propagation Attribute in Line");
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(out.find("WARNING: .lib propagation Attribute in Line", first + 1), std::string::npos);
  EXPECT_NE(out.find("WARNING: BUS pin DATA, Line"), out.rfind("WARNING: BUS pin DATA, Line"));

  EXPECT_NE(out.find("DEBUG: test_pin_body, input_output_ccb = d_ccb, (Line = "), std::string::npos);
  EXPECT_DOUBLE_EQ(slewupperthresholdpctrise, 0.8);  // no final ';'
  EXPECT_DOUBLE_EQ(operatingconditions[0]->voltage, 1.2);
  ASSERT_EQ(wireload.size(), 1u);
  EXPECT_EQ(selectedwireloadindex, 0);
  EXPECT_DOUBLE_EQ(get_wireload_value(0, 2), 10.0);
  EXPECT_DOUBLE_EQ(get_wireload_value(0, 7), 10.0);
  ASSERT_EQ(wireloadtables.size(), 1u);
  EXPECT_EQ(wireloadtables[0].pointcount(), 2);
  EXPECT_DOUBLE_EQ(wireloadtables[0].capacitances[0], 0.01);  // fF -> pF
  EXPECT_DOUBLE_EQ(wireloadtables[0].lengths[1], 0.0);
  ASSERT_EQ(tarctemplatesarray.size(), 2u);  // scalar and t1; the power template is not stored
  EXPECT_EQ(tarctemplatesarray[1]->indexvalues[0], (std::vector<double>{0.01, 0.02}));  // unquoted list, ps -> ns

  const hashref seq = cell_ref("SEQ");
  const timinghash_slot* ts = timing_cell(seq.bucket, seq.slot);
  EXPECT_EQ(ts->celltype, CELLTYPE_SEQUENTIAL);  // a setup_rising arc
  EXPECT_EQ(ts->seqgroup.type, SEQ_FF);          // the statetable is refused with a warning
  EXPECT_NE(out.find("WARNING: Library Cell SEQ Sequential Group Type is already set to FF!"), std::string::npos);
  // The first clocked_on stays; the table line is kept (as written) beside the ff attributes.
  EXPECT_EQ(ts->seqgroup.attributecodes, (std::vector<int>{1, 4, 8, STATETABLE_LINE_CODE}));
  EXPECT_EQ(ts->seqgroup.attributevalues, (std::vector<std::string>{"CK", "D", "L", "\"L R : - : L\""}));
  EXPECT_GE(find_libhashpin(seq.bucket, seq.slot, "DATA[*]"), 0);
  const int ck = find_libhashpin(seq.bucket, seq.slot, "CK");
  EXPECT_DOUBLE_EQ(timing_pin(seq.bucket, seq.slot, 0, ck)->minpulsewidthhigh, 0.1);
  const int d = find_libhashpin(seq.bucket, seq.slot, "D");
  const auto& dcont = timing_pin(seq.bucket, seq.slot, 0, d)->containers;
  ASSERT_EQ(dcont.size(), 1u);
  ASSERT_EQ(dcont[0].arccount(), 1);  // the propagation table is dropped
  EXPECT_EQ(dcont[0].arcs[0].values, (std::vector<double>{0.005, 0.006}));
  EXPECT_EQ(dcont[0].arcs[0].ocvsigmatype, OCV_LATE);
  const int q = find_libhashpin(seq.bucket, seq.slot, "Q");
  const auto& qcont = timing_pin(seq.bucket, seq.slot, 0, q)->containers;
  ASSERT_EQ(qcont.size(), 1u);
  EXPECT_EQ(qcont[0].relatedpin, -1);  // a pin the cell lacks is dropped silently
  EXPECT_EQ(*qcont[0].when, "!D");
  EXPECT_EQ(*qcont[0].sdfcond, "D == 1'b0");
  EXPECT_EQ(*timing_pin(seq.bucket, seq.slot, 0, q)->function, "IQ");
}

}  // namespace

namespace {

TEST_F(TimingLibrary, LibraryWithoutOperatingConditionsIsWrittenReadably) {
  const std::string f = file("plain.lib",
                             "library (plain) {\n cell (BUF) { pin (A) { direction : input; capacitance : 1; }\n"
                             " pin (Y) { direction : output; function : \"A\"; } }\n}\n");
  ASSERT_EQ(run("load_lib {{" + f + "}}"), TCL_OK);
  const std::string before = library_listing();
  ASSERT_EQ(run("save_lib " + path("w.lib") + " -corner 0"), TCL_OK);
  EXPECT_EQ(read_file(path("w.lib")).find("operating_conditions"), std::string::npos);
  ASSERT_EQ(run("clear_lib_data"), TCL_OK);
  ASSERT_EQ(run("load_lib {{" + path("w.lib") + "}}"), TCL_OK);
  EXPECT_EQ(library_listing(), before);
}

}  // namespace

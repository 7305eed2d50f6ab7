// The design load, clear and listing commands, run through the interpreter.
#include "design_session.h"

#include <malloc.h>

#include <fstream>
#include <functional>
#include <vector>

#include "netlist/design/design_state.h"
#include "netlist/tables/design_clear.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/parse_tables.h"
#include "netlist/connectivity/successors.h"
#include "netlist/design/placeable_modules.h"

namespace {

using DesignCommands = DesignSession;

TEST_F(DesignCommands, LoadsARealDesignAndListsIt) {
  Result r = load("tau2015/s27.v");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Initial Verilog Syntax Analysis Successful."));
  EXPECT_TRUE(contains(r.out, "INFO: Found Total of 1 Verilog Module Declarations, 28 Gate-Level Instances"));
  EXPECT_TRUE(contains(r.out, "INFO: Verilog Netlist Loaded."));
  EXPECT_TRUE(contains(r.out, "INFO: Top-level Verilog Module Detected as s27 (28 Components)."));
  EXPECT_EQ(verilogloaded[0], 1);
  EXPECT_EQ(flowdata[0], 1);
  EXPECT_EQ(verilogfilenames[0], kDesignData + "tau2015/s27.v");

  const std::string design = listing("report_design");
  EXPECT_TRUE(contains(design, "INFO: Top-Level Module is \"s27\""));
  EXPECT_TRUE(contains(design, "Contains Total of 1 Verilog Module Declarations, 28 Gate-Level Instances"));
  EXPECT_TRUE(contains(design, "INFO: 0 Special Nets across all Modules (HIGHFANOUT = 128)."));
  EXPECT_TRUE(contains(design, "INFO: Top-Level Module Pins (7):\nG1 (#0, INPUT), G2 (#1, INPUT)"));
  EXPECT_TRUE(contains(design, "G17 (#6, OUTPUT)."));
  EXPECT_TRUE(contains(design, "INFO: Design is in Placement State: nodata - no placement data available."));

  const std::string comp = listing("list_component s27/inst_0");
  EXPECT_TRUE(contains(comp, "Library Cell Type: NOR3_X4\n"));
  EXPECT_TRUE(contains(comp, "Library Cell Pins: A1 (Corresponding Gatepin s27/inst_0/A1), "));
  EXPECT_TRUE(contains(comp, "VDD (Corresponding Gatepin NONE)"));
  EXPECT_TRUE(contains(comp, "Width = 2.660um, Height = 1.400um, Area = 3.724um^2, Layout Location: (0.000, 0.000)"));

  EXPECT_EQ(result_of("get_current_design"), "s27");
  EXPECT_TRUE(contains(listing("current_design"), "INFO: Top-Level Module is \"s27\""));
  EXPECT_TRUE(contains(listing("report_area"), "INFO: Total Cells = 28"));
}

// A core that is not full never reads as full in the summary; one that is, does.
TEST_F(DesignCommands, SummaryUtilisationIsNeverRoundedUpToFull) {
  ASSERT_EQ(load("tau2015/s27.v").status, TCL_OK);
  const double saved = coreutilisation;
  const struct {
    double utilisation;
    const char* line;
  } cases[] = {{0.996, "INFO: Core Utilisation: 99%\n"},
               {0.9999, "INFO: Core Utilisation: 99%\n"},
               {1.0, "INFO: Core Utilisation: 100%\n"},
               {0.7, "INFO: Core Utilisation: 70%\n"},
               {0.695, "INFO: Core Utilisation: 70%\n"}};
  for (const auto& c : cases) {
    coreutilisation = c.utilisation;
    EXPECT_TRUE(contains(listing("report_design"), c.line)) << c.utilisation;
  }
  coreutilisation = saved;
}

TEST_F(DesignCommands, HierarchyContainersAndHierarchicalNames) {
  ASSERT_EQ(load("verilog/hier.v").status, TCL_OK);
  const std::string modules = listing("list_verilog_modules");
  EXPECT_TRUE(contains(modules, "Module: top, Hierarchical Name: top\n"));
  EXPECT_TRUE(contains(modules, "Module: mid, Hierarchical Name: top/u_mid\n"));
  EXPECT_TRUE(contains(modules, "Module: leaf, Hierarchical Name: top/u_mid/u_leaf\n"));
  // mid holds a cell besides its submodule: its own cells get a physical container.
  EXPECT_TRUE(contains(modules, "Module: top/u_mid/ (*)\n"));
  EXPECT_TRUE(contains(modules, "Module Submodules: leaf, top/u_mid/.\n"));
  EXPECT_FALSE(contains(modules, "Module: top/u_mid/u_leaf/ (*)"));

  EXPECT_TRUE(contains(listing("list_hierarchyname top/u_mid/u_leaf"),
                       "INFO: Hierarchical Name top/u_mid/u_leaf corresponds to Module leaf"));
  // Without the index the table scan gives the same answer.
  clear_hierarchymodulehash();
  EXPECT_TRUE(contains(listing("list_hierarchyname top/u_mid"), "INFO: Hierarchical Name top/u_mid corresponds to Module mid"));
  Result r = run("list_hierarchyname top/nothing");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Could not Determine Module Name for Hierarchical Name top/nothing"));

  // A user's instance path names the component of the module instantiated there.
  const std::string comp = listing("list_component_by_hierarchyname u_mid/u_leaf/g1");
  EXPECT_TRUE(contains(comp, "Component: leaf/g1 ("));
  EXPECT_TRUE(contains(comp, "Library Cell Pins: A1, A2, VDD, VSS, ZN\n"));
  EXPECT_TRUE(contains(listing("list_component_by_hierarchyname g3"), "Component: top/g3 ("));
  const std::string pin = listing("list_gatepin_by_hierarchyname u_mid/u_leaf/g1/ZN");
  EXPECT_TRUE(contains(pin, "Gate Pin: leaf/g1/ZN ("));
  EXPECT_TRUE(contains(pin, "Corresponds to Component/Pin leaf/g1/ZN."));

  const std::string subs = listing("list_verilog_module_submodules top");
  EXPECT_TRUE(contains(subs, "Module Submodules: mid ("));
  const std::string pins = listing("list_verilog_module_pins mid");
  EXPECT_TRUE(contains(pins, "Module Pins (4):\na (#0, INPUT), b (#1, INPUT), c (#2, INPUT), y (#3, OUTPUT).\n"));
  EXPECT_FALSE(contains(pins, "Corresponding Gatepin"));
  const std::string mid = listing("list_verilog_module mid");
  EXPECT_TRUE(contains(mid, "a (#0, INPUT)[Corresponding Gatepin: mid/a]"));
  EXPECT_TRUE(contains(mid, "Module Components (1):\nmid/g2.\n"));

  // A port gatepin of a module is recognised as such.
  EXPECT_TRUE(contains(listing("list_gatepin leaf/a"), "(Module leaf, Gatepin Validated as a Moduleport)"));
  // Module areas: the top's area is the sum of the cells below it.
  EXPECT_TRUE(contains(listing("report_area"), "INFO: Top-Level Module Area = 2.13um^2"));
}

TEST_F(DesignCommands, PortDirectionsAndCellInstanceCounts) {
  ASSERT_EQ(load("verilog/hier.v").status, TCL_OK);
  struct Case {
    const char* gatepin;
    int result, direction;
  } cases[] = {{"leaf/a", 1, PORT_INPUT}, {"leaf/y", 1, PORT_OUTPUT}, {"top/a", 1, PORT_INPUT},
               {"top/z", 1, PORT_OUTPUT}, {"top/g3/A", 0, PORT_UNKNOWN}, {"top/u_mid/y", 0, PORT_UNKNOWN}};
  for (const Case& c : cases) {
    hashref g;
    ASSERT_TRUE(design[0].gatepins.find(c.gatepin, g)) << c.gatepin;
    int direction = -1;
    EXPECT_EQ(get_direct_moduleport_gatepin_type(g, direction, 0), c.result) << c.gatepin;
    EXPECT_EQ(direction, c.direction) << c.gatepin;
  }
  const auto counts = compute_library_cells_instances(0);
  hashref_out nand, inv;
  ASSERT_EQ(get_libhash_indices("NAND2_X1", &nand.bucket, &nand.slot), 1);
  ASSERT_EQ(get_libhash_indices("INV_X1", &inv.bucket, &inv.slot), 1);
  EXPECT_EQ(counts[nand.bucket][size_t(nand.slot)], 2u);
  EXPECT_EQ(counts[inv.bucket][size_t(inv.slot)], 1u);
}

// Each bad file fails with its syntax line; what other steps hold stays, the failed step is
// left empty, and a correct file loads into it afterwards.
TEST_F(DesignCommands, BadInputLeavesOtherStepsIntactAndTheStepEmpty) {
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"missing_comma.v", "ERROR: Syntax Error at Line 2: Error Parsing Port Statement, missing comma separator (P17)."},
      {"bracket_mismatch.v", "ERROR: Syntax Error at Line 4: Brackets Mismatch in Instance Ports (P10b)."},
      {"unknown_cell.v", "ERROR: Module top instantiates NAND9_X1, which is neither a cell of the loaded LEF libraries "
                         "nor a module of the netlist (is the netlist mapped to these cells?).\n"
                         "ERROR: Syntax Error at Line 4: ERROR: Unknown Module/Library Cell"},
      {"port_size.v", "ERROR: Inconsistent Port Size for port d (is 4, 2 Expected)!\n"
                      "ERROR: Syntax Error at Line 9: Error Parsing Gatepin (P31)."},
      {"undeclared_direction.v", "ERROR: Syntax Error at Line 5: Not all Module Port directions are declared (P37)."},
      {"module_twice.v", "ERROR: Syntax Error at Line 6: ERROR: Module is Declared Multiple Times."},
      {"instantiated_twice.v", "ERROR: Syntax Error at Line 10: Module Instantiated Multiple Times."},
      {"duplicate_instance.v", "ERROR: Syntax Error at Line 5: Instance Name Declared Multiple Times."},
      {"pin_to_bus.v", "ERROR: Unable to find Wire a to Insert Gatepin!\n"
                       "ERROR: Syntax Error at Line 4: Error Parsing Gatepin (P41)."},
  };
  ASSERT_EQ(load("tau2015/s27.v", 1).status, TCL_OK);
  const std::string step1 = listing("list_gatepins", 1) + listing("list_components", 1);
  for (const Case& c : cases) {
    Result r = load(std::string("verilog/bad/") + c.file, 0);
    EXPECT_EQ(r.status, TCL_ERROR) << c.file;
    EXPECT_TRUE(contains(r.out, c.message)) << c.file << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, "ERROR: VERILOG File Error!")) << c.file;
    EXPECT_EQ(verilogloaded[0], 0) << c.file;
    EXPECT_EQ(flowdata[0], 0) << c.file;
    EXPECT_FALSE(design[0].modules.built()) << c.file;
    EXPECT_FALSE(design[0].gatepins.built()) << c.file;
    EXPECT_FALSE(plmodules_built(0)) << c.file;
    EXPECT_EQ(listing("list_gatepins", 1) + listing("list_components", 1), step1) << c.file;
  }
  Result r = load("tau2015/c17.v", 0);
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(verilogloaded[1], 1);

  // Without a library no netlist can be read.
  currentflowstep = 2;
  ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
  r = load("tau2015/c17.v", 2);
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: No cells are loaded: load the LEF of the netlist's cells (load_lef) before "
                              "load_verilog.\nERROR: Syntax Error at Line 0: No LEF information loaded."));
  // The command's result is the line that says what to do.
  EXPECT_TRUE(contains(result(), "load_lef")) << result();
}

TEST_F(DesignCommands, OpenPositionalPinAndLongEscapedName) {
  Result r = load("verilog/empty_positional.v");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  // (a, , y): the empty connection keeps its position, so y reaches the third pin.
  const std::string comp = listing("list_component top/g1");
  EXPECT_TRUE(contains(comp, "A1 (Corresponding Gatepin top/g1/A1), A2 (Corresponding Gatepin NONE), "
                             "VDD (Corresponding Gatepin top/g1/VDD)"));
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  r = load("verilog/long_escaped_name.v");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  const std::string pin = listing("list_gatepin top/g1/ZN");
  EXPECT_TRUE(contains(pin, "Connections: (1)\n"));
  EXPECT_TRUE(contains(pin, "Corresponds to Component/Pin top/g1/ZN.\ntop/g2/A (no delay info)\n"));
}

TEST_F(DesignCommands, LoadRefusedUntilTheStepIsCleared) {
  ASSERT_EQ(load("tau2015/c17.v").status, TCL_OK);
  Result r = load("tau2015/c17.v");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: VERILOG design data Exist in Memory!\nLoading a new VERILOG file requires "
                              "clearing any loaded VERILOG, DEF, SDF and STA design data."));
  EXPECT_EQ(verilogloaded[0], 1);
  r = run("read_verilog");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(result(), "{<filename>}"));
}

TEST_F(DesignCommands, ClearAndReloadGiveIdenticalListings) {
  const char* const listings[] = {"list_gatepins", "list_components", "list_verilog_modules", "report_design",
                                  "list_specialnets", "report_memory_stats"};
  ASSERT_EQ(load("verilog/hier.v").status, TCL_OK);
  std::string first;
  for (const char* l : listings) first += listing(l);
  for (int cycle = 0; cycle < 3; ++cycle) {
    Result r = run("clear_design_data");
    ASSERT_EQ(r.status, TCL_OK);
    EXPECT_TRUE(contains(r.out, "INFO: Clearing Design data for Synthesis Step.\nINFO: Design Data Removed."));
    EXPECT_FALSE(design[0].modules.built());
    EXPECT_FALSE(plmodules_built(0));
    EXPECT_EQ(verilogloaded[0], 0);
    ASSERT_EQ(load("verilog/hier.v").status, TCL_OK);
    std::string again;
    for (const char* l : listings) again += listing(l);
    EXPECT_EQ(again, first) << "cycle " << cycle;
  }
}

// Run under AddressSanitizer/LeakSanitizer by `make test-sanitize`: whatever a load builds,
// clearing frees, so repeated cycles neither leak nor grow.
TEST_F(DesignCommands, LoadClearCyclesLeakNothing) {
  auto cycle = [&](const char* file) {
    ASSERT_EQ(load(file).status, TCL_OK) << file;
    ASSERT_EQ(run("list_gatepins; report_design; clear_design_data").status, TCL_OK) << file;
  };
  cycle("tau2015/s27.v");
  cycle("verilog/hier.v");
  const size_t before = mallinfo2().uordblks;
  for (int i = 0; i < 5; ++i) {
    cycle("tau2015/s27.v");
    cycle("verilog/hier.v");
    // A failed load frees what it built, too.
    ASSERT_EQ(load("verilog/bad/port_size.v").status, TCL_ERROR);
  }
#ifndef __SANITIZE_ADDRESS__
  // The allocator's count of bytes in use returns to where it was (a little slack for the
  // interpreter's caches).
  EXPECT_LE(mallinfo2().uordblks, before + 64 * 1024);
#else
  (void)before;
#endif
  EXPECT_FALSE(design[0].gatepins.built());
  EXPECT_FALSE(plmodules_built(0));
}

TEST_F(DesignCommands, ClearDesignDataArguments) {
  ASSERT_EQ(load("tau2015/c17.v", 0).status, TCL_OK);
  ASSERT_EQ(load("tau2015/s27.v", 3).status, TCL_OK);
  // Clearing one step leaves the other step's design and file name alone.
  Result r = run("clear_design_data -verilog");
  EXPECT_EQ(r.status, TCL_OK);
  EXPECT_TRUE(contains(r.out, "INFO: Design Data Removed."));
  EXPECT_TRUE(verilogfilenames[0].empty());
  EXPECT_EQ(verilogfilenames[3], kDesignData + "tau2015/s27.v");
  EXPECT_EQ(verilogloaded[3], 1);
  EXPECT_TRUE(design[3].gatepins.built());
  // Nothing left to clear: only the step line.
  r = run("clear_design_data");
  EXPECT_EQ(r.status, TCL_OK);
  EXPECT_TRUE(contains(r.out, "INFO: Clearing Design data for Synthesis Step."));
  EXPECT_FALSE(contains(r.out, "INFO: Design Data Removed."));
  for (const char* bad : {"clear_design_data -def", "clear_design_data -lef -verilog"}) {
    r = run(bad);
    EXPECT_EQ(r.status, TCL_ERROR) << bad;
    EXPECT_TRUE(contains(result(), "-lef | -verilog (default)")) << bad;
  }
  currentflowstep = 3;
  r = run("clear_design_data -lef");
  EXPECT_EQ(r.status, TCL_OK);
  EXPECT_TRUE(contains(r.out, "INFO: Clearing Design data for Clock Synthesis Step.\nINFO: LEF/LIB Library Data "
                              "Removed.\nINFO: Design Data Removed."));
  EXPECT_EQ(lefloaded, 0);
  EXPECT_FALSE(design[3].gatepins.built());
}

TEST_F(DesignCommands, GuardsAndUsage) {
  const char* const guarded[] = {"report_design", "report_area", "current_design", "get_current_design",
                                 "list_verilog_modules", "list_nets", "list_specialnets", "report_memory_stats",
                                 "list_verilog_module m", "list_component c", "list_gatepin g",
                                 "list_gatepin -1", "list_net n", "list_hierarchyname h",
                                 "list_gatepin_hierarchical_predecessor g",
                                 "debug_verify_module_ports_component_pins_lookup"};
  for (const char* c : guarded) {
    Result r = run(c);
    EXPECT_EQ(r.status, TCL_ERROR) << c;
    EXPECT_TRUE(contains(r.out, "ERROR: No Design Information Loaded For the Current Flow Step.\n Please load "
                                "VERILOG Netlist or DEF!"))
        << c << "\n" << r.out;
  }
  for (const char* c : {"list_components", "list_gatepins"}) {
    Result r = run(c);
    EXPECT_EQ(r.status, TCL_ERROR);
    EXPECT_TRUE(contains(r.out, "ERROR: No VERILOG Netlist or DEF File Loaded For the Current Flow Step.")) << c;
  }
  ASSERT_EQ(load("tau2015/c17.v").status, TCL_OK);
  // Usage errors: the interpreter's message, nothing printed.
  const char* const usage[] = {"list_gatepin -1",          "list_gatepin a b",       "list_component -CCs c17/x",
                               "list_component c17/x -CCs -pinsCCs", "list_component c17/x -CCs foo",
                               "get_current_design x",     "report_area -cellgroups x", "list_verilog_module -2",
                               "list_net",                 "set_scanpinnames",
                               "list_gatepin_hierarchical_predecessor",
                               "list_gatepin_hierarchical_predecessor a b c c17/N1",
                               "list_gatepin_hierarchical_predecessor a -1",
                               "debug_verify_module_ports_component_pins_lookup x"};
  for (const char* c : usage) {
    Result r = run(c);
    EXPECT_EQ(r.status, TCL_ERROR) << c;
    EXPECT_TRUE(contains(result(), "wrong # args")) << c << ": " << result();
  }
  struct Missing {
    const char* command;
    const char* message;
  } missing[] = {{"list_gatepin c17/nothing", "ERROR: Specified Gatepin c17/nothing, does not exist!"},
                 {"list_gatepin_by_hierarchyname nothing/A", "ERROR: Specified Gatepin nothing/A, does not exist!"},
                 {"list_component c17/nothing", "ERROR: Specified Component c17/nothing, does not exist!"},
                 {"list_net c17/N1", "ERROR: Specified Net c17/N1, does not exist!"},
                 {"list_specialnet c17/N1", "ERROR: Specified Special Net c17/N1, does not exist!"},
                 {"list_verilog_module nothing", "ERROR: Specified Module nothing, does not exist!"},
                 {"list_gatepin_hierarchical_predecessor c17/nothing",
                  "ERROR: Specified Gatepin c17/nothing, does not exist!"}};
  for (const Missing& m : missing) {
    Result r = run(m.command);
    EXPECT_EQ(r.status, TCL_ERROR) << m.command;
    EXPECT_TRUE(contains(r.out, m.message)) << m.command << "\n" << r.out;
  }
}

// The driver of a pin inside its own module: an input port of that module, an output port of
// a module instantiated in it, or nothing for a pin that only drives.
TEST_F(DesignCommands, HierarchicalPredecessorIsTheDriverInsideTheModule) {
  ASSERT_EQ(load("verilog/hier.v").status, TCL_OK);
  struct Case {
    const char* words;
    const char* shown;
    const char* driver;
  } cases[] = {
      {"top/g3/A", "top/g3/A", "mid/y."},         // y comes out of u_mid
      {"mid/g2/A1", "mid/g2/A1", "leaf/y."},      // t comes out of u_leaf
      {"leaf/g1/A2", "leaf/g1/A2", "leaf/b."},    // b comes into leaf
      {"top/a", "top/a", "No Connected Gatepins."},  // a top-level input drives, nothing drives it
      {"x y top/g3/A", "top/g3/A", "mid/y."},     // the words before the name are passed over
  };
  for (const Case& c : cases) {
    const std::string out = listing(std::string("list_gatepin_hierarchical_predecessor ") + c.words);
    EXPECT_TRUE(contains(out, std::string("Gatepin ") + c.shown + " Hierarchical Predecessor:\n" + c.driver + "\n"))
        << c.words << "\n" << out;
  }
}

// The lookup check passes a loaded design and names each port whose gatepin is not found as a
// port of its module, and each pin whose name does not cut back into its component.
TEST_F(DesignCommands, ModulePortAndComponentPinLookupCheck) {
  ASSERT_EQ(load("verilog/hier.v").status, TCL_OK);
  const char* const command = "debug_verify_module_ports_component_pins_lookup";
  const std::string clean = listing(command);
  EXPECT_TRUE(contains(clean, "DEBUG: DEBUGGING Gateping Module Lookup:\nDEBUG: Part 1 - Checking Module Ports "
                              "Lookup\nDEBUG: Part 2 - Checking Component Pins Lookup\n"))
      << clean;
  EXPECT_FALSE(contains(clean, "ERROR")) << clean;

  hashref mid, inv;
  ASSERT_TRUE(design[0].modules.find("mid", mid));
  ASSERT_TRUE(library.libhash.find("INV_X1", inv));
  auto& invpins = library.libhash[inv].pins;
  size_t zn = 0;
  while (zn < invpins.size() && invpins[zn].name != "ZN") ++zn;
  ASSERT_LT(zn, invpins.size());
  struct Fault {
    std::function<void(bool)> make;  // true: break, false: mend
    std::vector<std::string> lines;
  } faults[] = {
      {[&](bool on) { plmodule(0, mid).placeable = on ? 0 : 1; },
       {"ERROR: Inconsistency Detected for Module mid, Port a, and Corresponding Gatepin mid/a",
        "ERROR: Inconsistency Detected for Module mid, Port y, and Corresponding Gatepin mid/y"}},
      {[&](bool on) { invpins[zn].name = on ? "Z/N" : "ZN"; },
       {"ERROR: Could not determine Component name for Gatepin top/g3/Z/N"}},
  };
  for (Fault& f : faults) {
    f.make(true);
    const std::string out = listing(command);
    f.make(false);
    for (const std::string& line : f.lines) EXPECT_TRUE(contains(out, line)) << line << "\n" << out;
  }
  EXPECT_EQ(listing(command), clean);
}

// Names of any length are looked up whole: nothing is cut at a buffer size.
TEST_F(DesignCommands, LongHierarchicalNames) {
  ASSERT_EQ(load("verilog/hier.v").status, TCL_OK);
  const std::string path = "u_mid/" + std::string(3000, 'x') + "/g1";
  Result r = run("list_component_by_hierarchyname " + path);
  EXPECT_EQ(r.status, TCL_ERROR);
  // The known instance path u_mid resolves to module mid; the rest stays whole.
  EXPECT_TRUE(contains(r.out, "ERROR: Specified Component mid/" + std::string(3000, 'x') + "/g1, does not exist!"));
  r = run("list_hierarchyname top/" + std::string(3000, 'y'));
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Could not Determine Module Name for Hierarchical Name top/yyy"));
  r = run("list_gatepin_by_hierarchyname " + path + "/ZN");
  EXPECT_EQ(r.status, TCL_ERROR);
}

TEST_F(DesignCommands, ComponentSwitches) {
  ASSERT_EQ(load("tau2015/s27.v").status, TCL_OK);
  // The connected-component tables and cell groups do not exist: they are reported empty.
  std::string out = listing("list_component s27/inst_0 -cluster -CCs");
  EXPECT_TRUE(contains(out, "CCs are Empty.\nCluster: No Associated Cluster.\n"));
  out = listing("list_component s27/inst_0 -pinsCCs");
  EXPECT_TRUE(contains(out, "CCs are Empty.\n"));
  EXPECT_FALSE(contains(out, "Cluster:"));
  // A single word that is no switch is ignored.
  out = listing("list_component s27/inst_0 extra");
  EXPECT_FALSE(contains(out, "CCs"));
}

TEST_F(DesignCommands, Settings) {
  Result r = run("set_globalcrossreferencing -1");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: globalcrossreferencingvalue must be 0 or 1."));
  r = run("set_reachablecomponentsusespecialnets x");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: TCL Error reading reachablecomponentsusespecialnetsvalue."));
  r = run("set_separatemutipleoutputcomponentnetstoPOs 2");
  EXPECT_TRUE(contains(r.out, "ERROR: separatemutipleoutputcomponentnetstoPOsvalue must be 0 or 1."));

  ASSERT_EQ(load("tau2015/s27.v").status, TCL_OK);
  r = run("set_globalcrossreferencing 1");
  EXPECT_EQ(r.out, "INFO: Setting Global Cross Referencing to 1.\n");
  EXPECT_EQ(listing("report_globalcrossreferencing"), "Global Cross Referencing is 1.\n");
  const std::string with = listing("list_component s27/inst_0");
  r = run("set_globalcrossreferencing 0");
  EXPECT_EQ(globalcrossreferencing, 0);
  EXPECT_TRUE(contains(listing("list_component s27/inst_0"), "Library Cell Pins: A1, A2, A3, VDD, VSS, ZN\n"));
  r = run("set_globalcrossreferencing 1");
  EXPECT_TRUE(contains(r.out, "INFO: Elapsed Time: "));
  EXPECT_TRUE(contains(r.out, "INFO: Peak Memory: "));
  EXPECT_EQ(listing("list_component s27/inst_0"), with);

  r = run("set_reachablecomponentsusespecialnets 0");
  EXPECT_EQ(r.out, "INFO: Setting the reachablecomponentsusespecialnets to 0.\n");
  EXPECT_EQ(listing("report_reachablecomponentsusespecialnets"), "INFO: reachablecomponentsusespecialnets is 0.\n");
  run("set_reachablecomponentsusespecialnets 1");
}

TEST_F(DesignCommands, ScanPinNames) {
  Result r = run("list_scanpinnames");
  EXPECT_TRUE(contains(r.out, "ERROR: Scan Pin Names are Empty!"));
  // Names of any length are kept whole.
  const std::string longname(3000, 's');
  r = run("set_scanpinnames {SI SE " + longname + "}");
  EXPECT_EQ(r.status, TCL_OK);
  EXPECT_TRUE(contains(r.out, "INFO: Stored 3 Scan Pin Names.\n"));
  EXPECT_TRUE(contains(r.out, "Scan Pin Names: SI, SE, " + longname + ".\n"));
  // An unreadable element leaves the stored names as they were.
  r = run("set_specialpinnames {A {\"b}}");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: TCL Error reading Scan Pin Name at list index 1"));
  EXPECT_TRUE(contains(listing("list_specialpinnames"), "Scan Pin Names: SI, SE, "));
  r = run("set_scanpinnames {}");
  EXPECT_TRUE(contains(r.out, "INFO: Clearing Stored Scan Pin Names\nINFO: Stored 0 Scan Pin Names.\n"
                              "ERROR: Scan Pin Names are Empty!"));
  // They belong to the design: clearing it drops them, and the next design starts without.
  ASSERT_EQ(load("tau2015/s27.v").status, TCL_OK);
  ASSERT_EQ(run("set_scanpinnames {SE SI}").status, TCL_OK);
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  EXPECT_TRUE(contains(run("list_scanpinnames").out, "ERROR: Scan Pin Names are Empty!"));
}

// The settings that change what a walk finds drop the answers kept from before.
TEST_F(DesignCommands, SettingsDropKeptSuccessorAnswers) {
  ASSERT_EQ(load("tau2015/s27.v").status, TCL_OK);
  hashref g;
  ASSERT_TRUE(design[0].gatepins.find("s27/inst_2/ZN", g));
  auto successors = [&] {
    std::vector<std::string> pins;
    const gatepinflatconns_record* r = nullptr;
    get_gatepin_successors(g.bucket, g.slot, r, 0);
    if (r)
      for (size_t i = 0; i < r->gatepins.size(); ++i) {
        const ComponentRec& c = design[0].components[r->gatepins[i]];
        pins.push_back(design[0].components.name(r->gatepins[i]) + "/" +
                       library.libhash[c.libcell].pins[size_t(r->libpins[i])].name);
      }
    return pins;
  };
  EXPECT_EQ(successors(), (std::vector<std::string>{"s27/inst_0/A1"}));
  // Scan pins are not followed: once A1 is one, the kept answer must not be served.
  ASSERT_EQ(run("set_scanpinnames {A1}").status, TCL_OK);
  EXPECT_TRUE(successors().empty());
  ASSERT_EQ(run("set_scanpinnames {}").status, TCL_OK);
  EXPECT_EQ(successors(), (std::vector<std::string>{"s27/inst_0/A1"}));

  const char* settings[] = {"set_globalcrossreferencing 0", "set_globalcrossreferencing 1",
                            "set_reachablecomponentsusespecialnets 0", "set_reachablecomponentsusespecialnets 1"};
  for (const char* command : settings) {
    successors();
    ASSERT_NE(design[0].gatepins[g].flatconns[1], nullptr) << command;
    ASSERT_EQ(run(command).status, TCL_OK) << command;
    EXPECT_EQ(design[0].gatepins[g].flatconns[1], nullptr) << command;
  }
}

// The memory report keeps the bucket-depth lines and adds one line per large structure, in a
// fixed order, with a total that is their sum; the design tables' bytes follow the design.
TEST_F(DesignCommands, MemoryReportNamesEachTableWithItsBytes) {
  const char* const names[] = {"gatepin table",      "component table",   "module table", "net table",
                               "special net table",  "timing library",    "setup timing table",
                               "hold timing table",  "level tables",      "required-time scratch", "RC nets",
                               "display list"};
  auto bytes_of = [](const std::string& out, const std::string& name) -> long long {
    const std::string key = "INFO: Memory: " + name + " = ";
    const size_t at = out.find(key);
    return at == std::string::npos ? -1 : std::stoll(out.substr(at + key.size()));
  };
  auto report = [&](const char* file) {
    EXPECT_EQ(load(file).status, TCL_OK) << file;
    const std::string out = listing("report_memory_stats");
    EXPECT_LT(out.find("Dumping Dynamic Hash Depth Stats:"), out.find("INFO: Gatepin Hash Table: size = ")) << out;
    EXPECT_LT(out.find("INFO: Nethash: size = "), out.find("INFO: Memory: ")) << out;
    size_t last = 0;
    long long sum = 0;
    for (const char* name : names) {
      const size_t at = out.find(std::string("INFO: Memory: ") + name + " = ");
      EXPECT_NE(at, std::string::npos) << name << "\n" << out;
      EXPECT_GT(at, last) << name;
      last = at;
      sum += bytes_of(out, name);
    }
    EXPECT_EQ(bytes_of(out, "all tables above"), sum) << out;
    // A table with parts lists them below its line ("  <table>: <part> = "), adding up to it.
    for (const char* name : {"gatepin table", "component table", "module table"}) {
      const std::string key = std::string("INFO: Memory:   ") + name + ": ";
      long long parts = 0;
      int count = 0;
      for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1)) {
        const size_t eq = out.find(" = ", at);
        parts += std::stoll(out.substr(eq + 3));
        ++count;
      }
      EXPECT_GE(count, 4) << name << "\n" << out;
      EXPECT_EQ(parts, bytes_of(out, name)) << name;
    }
    return out;
  };
  const std::string small = report("tau2015/s27.v");
  EXPECT_EQ(bytes_of(small, "setup timing table"), 0) << "no analysis has run";
  EXPECT_EQ(bytes_of(small, "RC nets"), 0);
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  const std::string large = report("tau2015/c7552.v");
  for (const char* table : {"gatepin table", "component table"}) {
    EXPECT_GT(bytes_of(small, table), 0) << table;
    EXPECT_GT(bytes_of(large, table), bytes_of(small, table)) << table;
  }
}

}  // namespace

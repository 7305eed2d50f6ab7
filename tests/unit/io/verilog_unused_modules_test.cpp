// A netlist that declares modules its top module never instantiates, as synthesis output
// often does: the top module's hierarchy is the design, the other modules are read and
// checked but build nothing, stay listed with their ports outside the design, and one WARNING
// line names them. Every reader gives the same tables.
#include "design_session.h"
#include "../test_files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "io/verilog_parse.h"
#include "netlist/design/design_state.h"
#include "shell/shell_state.h"

namespace {

// The loads every case is read with: the single-threaded reader, the threaded one on one
// and on four threads, and on four threads with every module body shared between them.
struct Reader {
  const char* command;
  int threads;
  bool cut;
};
const Reader kReaders[] = {
    {"load_verilog", 8, false}, {"load_verilog_MT", 1, false}, {"load_verilog_MT", 4, false}, {"load_verilog_MT", 4, true}};

std::string reader_name(const Reader& r) {
  if (std::string(r.command) == "load_verilog") return r.command;
  return std::string(r.command) + " on " + std::to_string(r.threads) + (r.cut ? " threads, bodies shared" : " threads");
}

class UnusedModules : public DesignSession {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = scratch_.file(name);
    std::ofstream(path) << text;
    return path;
  }
  Result load_with(const Reader& r, const std::string& path) {
    const uint64_t saved = verilogsplitbytes;
    if (r.cut) verilogsplitbytes = 1;
    run("set_maxthreads " + std::to_string(r.threads));
    Result out = run(std::string(r.command) + " " + path);
    maxthreads = 8;
    verilogsplitbytes = saved;
    return out;
  }
  // The netlist as the rest of the system sees it: its gatepins with their connections and its
  // components.
  std::string netlist_tables() { return listing("list_gatepins") + listing("list_components"); }
  static size_t records_named_under(const std::string& module) {
    size_t n = 0;
    design[0].components.for_each([&](hashref, const auto& sl) { n += sl.name.rfind(module + "/", 0) == 0; });
    design[0].gatepins.for_each([&](hashref, const auto& sl) { n += sl.name.rfind(module + "/", 0) == 0; });
    return n;
  }
  const ScratchDir scratch_;
};

// Cells of the Nangate 45 nm library the session loads.
const char* const kTop2 =
    "module top (a, y);\n  input a;\n  output y;\n  wire n;\n  INV_X1 g1 (.A(a), .ZN(n));\n"
    "  INV_X1 g2 (.A(n), .ZN(y));\nendmodule\n";
const char* const kSpare =
    "module spare (a, y);\n  input a;\n  output y;\n  INV_X1 s1 (.A(a), .ZN(y));\nendmodule\n";
const char* const kSpare2 =
    "module spare2 (a, b, y);\n  input a, b;\n  output y;\n  NAND2_X1 s2 (.A1(a), .A2(b), .ZN(y));\nendmodule\n";
const char* const kLeaf =
    "module leaf (a, y);\n  input a;\n  output y;\n  INV_X1 l1 (.A(a), .ZN(y));\nendmodule\n";
// A top module over leaf, and unused modules over leaf or a leaf of their own.
const char* const kTopOverLeaf =
    "module top (a, y, z);\n  input a;\n  output y, z;\n  wire n;\n  leaf u_leaf (.a(a), .y(n));\n"
    "  INV_X1 g1 (.A(n), .ZN(y));\n  NAND2_X1 g2 (.A1(n), .A2(a), .ZN(z));\nendmodule\n";
const char* const kSpareOverLeaf =
    "module spare (a, y);\n  input a;\n  output y;\n  leaf u_leaf (.a(a), .y(y));\nendmodule\n";
const char* const kSpareLeaf =
    "module spare_leaf (a, y);\n  input a;\n  output y;\n  INV_X1 k1 (.A(a), .ZN(y));\nendmodule\n";
const char* const kSpareOverSpareLeaf =
    "module spare (a, y);\n  input a;\n  output y;\n  wire n;\n  spare_leaf u_k (.a(a), .y(n));\n"
    "  INV_X1 s1 (.A(n), .ZN(y));\nendmodule\n";

struct Module {
  const char* text;
  bool used;
};
struct Case {
  const char* what;
  std::vector<Module> modules;  // in file order
  const char* top;
  const char* unused;           // as the WARNING line names them ("" for none)
  uint64_t components;          // the cells of the top module's hierarchy
};

const Case kCases[] = {
    {"one unused module before the top", {{kSpare, false}, {kTop2, true}}, "top", "spare", 2},
    {"one unused module after the top", {{kTop2, true}, {kSpare, false}}, "top", "spare", 2},
    {"two unused modules, before and after the top",
     {{kSpare2, false}, {kTop2, true}, {kSpare, false}},
     "top",
     "spare, spare2",
     2},
    {"an unused module over a module only it instantiates",
     {{kSpareLeaf, false}, {kSpareOverSpareLeaf, false}, {kLeaf, true}, {kTopOverLeaf, true}},
     "top",
     "spare, spare_leaf",
     3},
    // Read whole, the file instantiates leaf twice; the top module's hierarchy does once.
    {"an unused module over a module of the top's hierarchy",
     {{kLeaf, true}, {kSpareOverLeaf, false}, {kTopOverLeaf, true}},
     "top",
     "spare",
     3},
    // The top module is the one whose hierarchy holds the most instances.
    {"a module nobody instantiates holding more than the other",
     {{kSpareLeaf, true}, {kSpareOverSpareLeaf, true}, {kTop2, false}},
     "spare",
     "top",
     2},
    {"every module in the top's hierarchy", {{kLeaf, true}, {kTopOverLeaf, true}}, "top", "", 3},
};

std::string text_of(const Case& c, bool withunused) {
  std::string text;
  for (const Module& m : c.modules)
    if (m.used || withunused) text += std::string(m.text) + "\n";
  return text;
}

// The whole file with a fault in its first unused module that only the building pass finds.
std::string text_with_faulty_unused_module(const Case& c) {
  std::string text;
  bool planted = false;
  for (const Module& m : c.modules) {
    std::string t = m.text;
    if (!m.used && !planted) {
      t.insert(t.rfind("endmodule"), "  wire w;\n  assign w = a;\n  assign w = 1'b1;\n");
      planted = true;
    }
    text += t + "\n";
  }
  return text;
}

}  // namespace

TEST_F(UnusedModules, TheTopModulesHierarchyIsTheDesign) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string with = write("with.v", text_of(c, true)), without = write("without.v", text_of(c, false));
    // The netlist of the file without its unused modules, as the single-threaded reader builds it.
    ASSERT_EQ(run("load_verilog " + without).status, TCL_OK);
    const std::string expected = netlist_tables();
    run("clear_design_data");
    std::string modulesfirst;
    for (const Reader& r : kReaders) {
      SCOPED_TRACE(reader_name(r));
      const Result out = load_with(r, with);
      ASSERT_EQ(out.status, TCL_OK) << out.out;
      EXPECT_TRUE(contains(out.out, std::string("INFO: Top-level Verilog Module Detected as ") + c.top + " ("))
          << out.out;
      EXPECT_TRUE(contains(out.out, "INFO: HIERARCHICAL GATEPIN/COMPONENT SIZES VALIDATED OK")) << out.out;
      EXPECT_FALSE(contains(out.out, "ERROR")) << out.out;
      const std::string warning = std::string("WARNING: Verilog Modules not Instantiated under Top-level Module ") +
                                  c.top + ", kept without their Instances: " + c.unused + ".\n";
      EXPECT_EQ(occurrences(out.out, "WARNING: Verilog Modules not Instantiated"), *c.unused ? 1u : 0u) << out.out;
      if (*c.unused) {
        EXPECT_TRUE(contains(out.out, warning)) << out.out;
      }
      EXPECT_EQ(verilogloaded[0], 1);
      EXPECT_EQ(design[0].components.count(), c.components);
      // What is built is what the file without its unused modules builds, slot for slot.
      EXPECT_TRUE(netlist_tables() == expected);
      // Each unused module is listed with its ports, outside the design's module table, and
      // nothing of the design is named under it.
      const std::string modules = listing("list_modules");
      for (const Module& m : c.modules) {
        std::istringstream words(m.text);
        std::string keyword, name;
        words >> keyword >> name;
        hashref h;
        EXPECT_EQ(design[0].modules.find(name, h), m.used) << name;
        const std::string heading =
            m.used ? "Module: " + name + ", Hierarchical Name: "
                   : "Module: " + name + " (not Instantiated under Top-level Module " + c.top + ")\nModule Pins (";
        EXPECT_TRUE(contains(modules, heading)) << name << "\n" << modules;
        if (!m.used) {
          EXPECT_EQ(records_named_under(name), 0u) << name;
        }
      }
      if (modulesfirst.empty())
        modulesfirst = modules;
      else
        EXPECT_TRUE(modules == modulesfirst) << "the readers differ";
      run("clear_design_data");
    }
    if (!*c.unused) continue;
    // The modules left out are read all the same: a fault in one fails the load.
    const std::string faulty = write("faulty.v", text_with_faulty_unused_module(c));
    for (const Reader& r : kReaders) {
      SCOPED_TRACE(reader_name(r));
      const Result out = load_with(r, faulty);
      EXPECT_EQ(out.status, TCL_ERROR) << out.out;
      EXPECT_TRUE(contains(out.out, "ERROR: Multiple Assignments to same Destination Wire w!")) << out.out;
      EXPECT_TRUE(contains(out.out, "ERROR: VERILOG File Error!")) << out.out;
      EXPECT_EQ(verilogloaded[0], 0);
      EXPECT_FALSE(design[0].gatepins.built());
      run("clear_design_data");
    }
  }
}

// The design loaded from a file with unused modules, saved as a binary snapshot, reads back
// the same.
TEST_F(UnusedModules, TheDesignBinaryReadsBackTheDesign) {
  const std::string with = write("with.v", text_of(kCases[3], true));
  ASSERT_EQ(run("load_verilog " + with).status, TCL_OK);
  const std::string before = netlist_tables();
  const std::string binary = scratch_.file("design.qelb");
  ASSERT_EQ(run("save_design_binary " + binary).status, TCL_OK);
  run("clear_design_data");
  const Result r = run("load_design_binary " + binary);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(netlist_tables() == before);
}

// A processor core in miniature, as synthesis leaves it, with a module nobody instantiates:
// each module and the whole design count what an independent reader of the file counts.
TEST_F(UnusedModules, HierarchicalCountsAgreeWithAnIndependentReader) {
  const std::string lib = kDesignData + "osu/osu018_stdcells.lib";
  const std::string file = kDesignData + "verilog/core_md_spare_osu018.v";
  const std::string counts = scratch_.file("counts.txt");
  const std::string cmd = "python3 '" TALVO_SOURCE_DIR "/tests/tools/yosys_module_counts.py' '" + lib + "' '" + file +
                          "' core > '" + counts + "' 2>&1";
  if (std::system("yosys -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "no yosys (scripts/setup)";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << read_file(counts);
  struct Counted {
    uint64_t cells = 0, pins = 0;
  };
  std::map<std::string, Counted> modules;
  std::vector<std::string> hierarchy;
  uint64_t hierarchycells = 0, flatnets = 0;
  std::istringstream lines(read_file(counts));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream w(line);
    std::string kind, name, word;
    w >> kind >> name;
    if (kind == "module") {
      w >> word >> modules[name].cells >> word >> modules[name].pins;
    } else if (kind == "hierarchy") {
      w >> word >> hierarchycells >> word;
      for (std::string m; w >> m;) hierarchy.push_back(m);
    } else if (kind == "flat") {
      w >> word >> word >> word >> flatnets;
    }
  }
  ASSERT_EQ(modules.size(), 4u) << read_file(counts);
  ASSERT_EQ(hierarchy.size(), 3u) << read_file(counts);
  ASSERT_GT(flatnets, 0u) << read_file(counts);
  EXPECT_TRUE(std::find(hierarchy.begin(), hierarchy.end(), "core_spare") == hierarchy.end());

  ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
  ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
  std::string first;
  for (const Reader& r : kReaders) {
    SCOPED_TRACE(reader_name(r));
    const Result out = load_with(r, file);
    ASSERT_EQ(out.status, TCL_OK) << out.out;
    EXPECT_TRUE(contains(out.out, "WARNING: Verilog Modules not Instantiated under Top-level Module core, kept "
                                  "without their Instances: core_spare.\n"))
        << out.out;
    uint64_t components = 0, gatepins = 0, instances = 0;
    for (const std::string& name : hierarchy) {
      hashref h;
      ASSERT_TRUE(design[0].modules.find(name, h)) << name;
      const ModuleRec& m = design[0].modules[h];
      // Instances of cells and of submodules; every bit of a port or an instance pin, and
      // the module's two constants.
      uint64_t submodules = 0;  // the module's physical container is listed as one too
      for (hashref s : m.submodules) submodules += design[0].modules[s].physicalcontainer == 0;
      EXPECT_EQ(m.owncomponents, modules[name].cells) << name;
      EXPECT_EQ(m.components.size() + submodules, modules[name].cells) << name;
      EXPECT_EQ(m.owngatepins, modules[name].pins + 2) << name;
      components += m.owncomponents;
      gatepins += m.owngatepins;
      instances += submodules;
    }
    hashref top;
    ASSERT_TRUE(design[0].modules.find("core", top));
    EXPECT_EQ(design[0].topmodule, top);
    EXPECT_EQ(design[0].modules[top].totalcomponents, components);
    EXPECT_EQ(design[0].modules[top].totalgatepins, gatepins);
    EXPECT_EQ(componentnum(0), components);
    EXPECT_EQ(gatepinnum(0), gatepins);
    EXPECT_EQ(design[0].components.count(), hierarchycells);
    EXPECT_EQ(hierarchycells + instances, components);
    const std::string report = listing("report_design");
    // The gate-level instances are the cells: the instances of submodules are none.
    EXPECT_TRUE(contains(report, "INFO: \"core\" Contains Total of 4 Verilog Module Declarations, " +
                                     std::to_string(hierarchycells) + " Gate-Level Instances, " +
                                     std::to_string(gatepins) + " Gate-Level Pins, " + std::to_string(flatnets) +
                                     " Nets."))
        << report;
    EXPECT_TRUE(contains(listing("list_modules"),
                         "Module: core_spare (not Instantiated under Top-level Module core)\nModule Pins (8):\n"));
    EXPECT_EQ(records_named_under("core_spare"), 0u);
    const std::string tables = netlist_tables();
    if (first.empty())
      first = tables;
    else
      EXPECT_TRUE(tables == first) << "the readers differ";
    run("clear_design_data");
  }
}

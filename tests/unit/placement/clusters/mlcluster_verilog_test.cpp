// The multi-level port hierarchy and the hierarchical Verilog written from it: well-formed
// modules for a hand hierarchy (an emptied record has none), the same circuit as the flat
// netlist (proved by an independent tool where it is installed), edits that drop the ports, and
// the refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "../../test_files.h"
#include "../quadratic/qp_fixture.h"
#include "cluster_fixtures.h"
#include "placement/clustering/mlcluster_ports.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "shell/shell_state.h"

namespace {

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

bool tool_present(const char* probe) { return std::system(probe) == 0; }

class MLVerilog : public QPSession {
 protected:
  void TearDown() override {
    clear_test_clusters(0);
    globalcrossreferencing = 1;
    QPSession::TearDown();
  }
  hashref cell(const std::string& name) {
    hashref c;
    EXPECT_TRUE(design[0].components.find(name, c)) << name;
    return c;
  }
  // `second` names the second output, the feed-through.
  static std::string chain_text(const std::string& second = "z") {
    std::string v = "module top (a, y, " + second + ");\n input a;\n output y, " + second +
                    ";\n wire n0, n1, n2, n3, n4;\n";
    for (int i = 0; i < 6; ++i)
      v += " INV_X1 u" + std::to_string(i) + " (.A(" + (i ? "n" + std::to_string(i - 1) : std::string("a")) +
           "), .ZN(" + (i < 5 ? "n" + std::to_string(i) : std::string("y")) + "));\n";
    // A second output on u5's net, a feed-through and a dangling driver.
    return v + " wire nd;\n assign " + second + " = y;\n INV_X1 d (.A(n2), .ZN(nd));\nendmodule\n";
  }
  // u0..u5 in a chain; level 1: MLC0 {u0, u1}, MLC1 {u2, u3}, MLC2 {u4} emptied by an edit;
  // level 2: MLC3 {MLC0, MLC1}; u4, u5 and d in no cluster.
  void build(bool load = true) {
    if (load) load_on_core(chain_text());
    add_mlcluster(0, {1, {cell("top/u0"), cell("top/u1")}, {}, {}, 1, 2, 3, 4});
    add_mlcluster(0, {1, {cell("top/u2"), cell("top/u3")}, {}, {}, 10, 2, 3, 4});
    add_mlcluster(0, {1, {cell("top/u4")}, {}, {}, 20, 2, 3, 4});
    add_mlcluster(0, {2, {}, {0, 1}, {}, 1, 2, 20, 4});
    finish_mlclusters(0);
    remove_mlcluster_member(2, 0, 0, 0);
    build_componentmllookuphash(0);
  }
  // Proves the written hierarchy the same circuit as `flat` (top module `top`), the cells
  // given by a Liberty file or black-box stubs.
  void expect_equivalent(const std::string& flat, const std::string& hier, const std::string& top,
                         const std::string& cells) {
    if (!tool_present("yosys -V > /dev/null 2>&1")) return;
    const std::string script = scratch_.file("eq.ys"), log = scratch_.file("eq.log");
    const std::string readcells =
        cells.size() > 4 && cells.compare(cells.size() - 4, 4, ".lib") == 0 ? "read_liberty -lib " + cells
                                                                            : "read_verilog " + cells;
    write_file(script, readcells + "\nread_verilog " + flat + "\nrename " + top + " gold\nread_verilog " + hier +
                           "\nflatten " + top + "\nrename " + top +
                           " gate\nequiv_make gold gate equiv\nhierarchy -top equiv\nequiv_struct\nequiv_simple -seq "
                           "2\nequiv_induct\nequiv_status -assert\n");
    EXPECT_EQ(std::system(("yosys -q -s " + script + " > " + log + " 2>&1").c_str()), 0) << read_file(log);
  }
};

TEST_F(MLVerilog, RefusalsChangeNothing) {
  load_on_core(chain_text());
  const std::string h = scratch_.file("h.v");
  Result r = run("save_multilevel_verilog -file " + h);
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(has(r.out, "ERROR: Multi-Level Clusters do NOT exist! Cannot Save Multi-Level Clusters.")) << r.out;
  r = run("extract_multi_level_ports_hiearchy");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(has(r.out, "ERROR: No Multi-Level Clusters or Structural clusters exists to extract new hierarchy."));
  build(false);
  const struct {
    std::string command, message;
  } cases[] = {
      {"save_multilevel_verilog " + h + " -topmodulefirst", "ERROR: No -file parameter found."},
      {"save_multilevel_verilog " + h + " -file", "ERROR: No file name found."},
  };
  for (const auto& c : cases) {
    r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_TRUE(has(r.out, c.message)) << c.command << "\n" << r.out;
  }
  EXPECT_EQ(run("save_multilevel_verilog -file").status, TCL_ERROR);
  globalcrossreferencing = 0;
  r = run("save_multilevel_verilog -file " + h);
  EXPECT_TRUE(has(r.out, "ERROR: Unable to extract Multi-Level ports hierarchy as the globalcrossreferencing variable "
                         "is set to 0."));
  EXPECT_EQ(r.status, TCL_ERROR);
  globalcrossreferencing = 1;
  EXPECT_FALSE(std::ifstream(h)) << "a refused save wrote a file";
  EXPECT_EQ(multilevelgatepinhash[0], nullptr);
  // A directory is no file to write: the ports built stay, nothing else is made.
  r = run("save_multilevel_verilog -file " + scratch_.file(""));
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(has(r.out, "ERROR: unable to create requested file")) << r.out;
}

TEST_F(MLVerilog, HandHierarchyIsWellFormedAndTheSameCircuit) {
  build();
  const std::string h = scratch_.file("h.v");
  Result r = run("save_multilevel_verilog -file " + h);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(has(r.out, "INFO: Multi-Level Ports created successfully"));
  EXPECT_TRUE(has(r.out, "INFO: Saving Multi-Level Verilog Complete."));
  const std::string text = read_file(h);
  for (const char* m : {"module MLC0 (", "module MLC1 (", "module MLC3 (", "module top ("})
    EXPECT_TRUE(has(text, m)) << m << "\n" << text;
  EXPECT_FALSE(has(text, "module MLC2")) << "an emptied record has no module";
  EXPECT_FALSE(has(text, "Instance_MLC2"));
  EXPECT_EQ(text.find("module MLC0"), 0u) << "clusters first, in index order";
  // u0 drives u1 inside MLC0 only, and still MLC0 (and MLC3 above it) gets an output for it.
  const std::string mlc0 = text.substr(0, text.find("endmodule"));
  EXPECT_TRUE(has(mlc0, "\toutput MLC0_PIN_")) << mlc0;
  EXPECT_TRUE(has(mlc0, "top_u0_ZN_net")) << mlc0;
  // Both top-level outputs are driven: the feed-through gets its own assignment.
  EXPECT_TRUE(has(text, "assign y = top_u5_ZN_net")) << text;
  EXPECT_TRUE(has(text, "assign z = top_u5_ZN_net")) << text;
  // Every module is closed.
  size_t modules = 0, ends = 0;
  for (size_t p = text.find("module "); p != std::string::npos; p = text.find("module ", p + 1))
    modules += p == 0 || text[p - 1] == '\n';
  for (size_t p = text.find("endmodule"); p != std::string::npos; p = text.find("endmodule", p + 1)) ++ends;
  EXPECT_EQ(modules, ends);
  const std::string flat = scratch_.file("flat.v"), stubs = scratch_.file("cells.v");
  write_file(flat, chain_text());
  write_file(stubs, "(* blackbox *) module INV_X1 (A, ZN); input A; output ZN; endmodule\n");
  expect_equivalent(flat, h, "top", stubs);

  // A second build finds the table, and still answers.
  r = run("extract_multi_level_ports_hiearchy");
  EXPECT_EQ(r.status, TCL_OK);
  EXPECT_TRUE(has(r.out, "INFO: Multi-Level Ports created successfully"));
  EXPECT_TRUE(has(r.out, "REPORT: CPU Time"));

  // The top module first, then the clusters from the highest index down.
  r = run("save_multilevel_verilog -file " + h + " -topmodulefirst");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  const std::string first = read_file(h);
  EXPECT_EQ(first.find("module top ("), 0u);
  EXPECT_LT(first.find("module MLC3"), first.find("module MLC1"));
  EXPECT_LT(first.find("module MLC1"), first.find("module MLC0"));

  // An edit drops the ports; the next save writes the edited hierarchy, still the same circuit.
  ASSERT_NE(multilevelgatepinhash[0], nullptr);
  r = run("eco_merge_mlcluster MLC1 MLC0");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(multilevelgatepinhash[0], nullptr);
  EXPECT_TRUE(mlclusters[0][0].ports.empty());
  r = run("save_multilevel_verilog -file " + h);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(has(r.out, "INFO: Multi-Level Ports created successfully"));
  const std::string edited = read_file(h);
  EXPECT_FALSE(has(edited, "module MLC1 ")) << edited;
  const std::string merged = edited.substr(edited.find("module MLC0"));
  EXPECT_TRUE(has(merged.substr(0, merged.find("endmodule")), "INV_X1 top_u3 (")) << edited;
  expect_equivalent(flat, h, "top", stubs);
}

// A structural cluster is transparent: its cells are written in the module of the cluster that
// holds the group, or in the top module when no cluster does.
TEST_F(MLVerilog, StructuralClusterCellsAreWrittenWhereTheGroupIs) {
  load_on_core(chain_text());
  const uint64_t held = add_cellgroup(0, design[0].topmodule, "g", {cell("top/u1"), cell("top/u2")}, 0, 1, 2, 1.0);
  add_cellgroup(0, design[0].topmodule, "t", {cell("top/u4")}, 0, 1, 1, 1.0);
  number_cellgroup_clusters(0);
  add_mlcluster(0, {1, {cell("top/u0")}, {}, {{design[0].topmodule, held}}, 1, 2, 3, 4});
  add_mlcluster(0, {1, {cell("top/u3")}, {}, {}, 10, 2, 3, 4});
  finish_mlclusters(0);
  const std::string h = scratch_.file("h.v");
  const Result r = run("save_multilevel_verilog -file " + h);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  const std::string text = read_file(h);
  const std::string mlc0 = text.substr(0, text.find("endmodule"));
  for (const char* c : {"INV_X1 top_u0 (", "INV_X1 top_u1 (", "INV_X1 top_u2 ("})
    EXPECT_TRUE(has(mlc0, c)) << c << "\n" << text;
  const std::string top = text.substr(text.find("module top"));
  EXPECT_TRUE(has(top, "INV_X1 top_u4 (")) << top;
  const std::string flat = scratch_.file("flat.v"), stubs = scratch_.file("cells.v");
  write_file(flat, chain_text());
  write_file(stubs, "(* blackbox *) module INV_X1 (A, ZN); input A; output ZN; endmodule\n");
  expect_equivalent(flat, h, "top", stubs);
}

// Keys made identifiers ("/" to "_") that meet: refused before anything is written.
TEST_F(MLVerilog, NamesThatBecomeOneIdentifierAreRefused) {
  ASSERT_EQ(load_text("module a_b (i, o);\n input i; output o;\n INV_X1 c (.A(i), .ZN(o));\nendmodule\n"
               "module a (i, o);\n input i; output o;\n INV_X1 b_c (.A(i), .ZN(o));\nendmodule\n"
               "module top (x, y);\n input x; output y; wire n;\n a_b p (.i(x), .o(n));\n a q (.i(n), .o(y));\n"
               "endmodule\n")
                .status,
            TCL_OK);
  add_mlcluster(0, {1, {cell("a_b/c"), cell("a/b_c")}, {}, {}, 1, 2, 3, 4});
  finish_mlclusters(0);
  const std::string h = scratch_.file("h.v");
  const Result r = run("save_multilevel_verilog -file " + h);
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(has(r.out, "ERROR: Multi-Level Verilog name a_b_c is used twice - Cannot Save Multi-Level Verilog."))
      << r.out;
  EXPECT_FALSE(std::ifstream(h));
}

// A top-level port named as the net of a cluster output (MLC0_PIN_<k>_net) would be declared
// twice in the top module: refused before anything is written.
TEST_F(MLVerilog, PortNamedAsAClusterOutputNetIsRefused) {
  build();
  ASSERT_EQ(run("extract_multi_level_ports_hiearchy").status, TCL_OK);
  std::string output;
  for (const mlclusters_port_record& p : mlclusters[0][0].ports)
    if (p.direction == 2 && output.empty()) output = p.name;
  ASSERT_FALSE(output.empty()) << "MLC0 has no output";
  const std::string net = "MLC0_" + output + "_net";
  clear_test_clusters(0);
  reset();
  ASSERT_EQ(run("load_lef {" + kNangateLefs + "}").status, TCL_OK);
  load_on_core(chain_text(net));
  build(false);
  const std::string h = scratch_.file("h.v");
  const Result r = run("save_multilevel_verilog -file " + h);
  EXPECT_EQ(r.status, TCL_ERROR) << r.out;
  EXPECT_TRUE(has(r.out, "ERROR: Multi-Level Verilog name " + net + " is used twice - Cannot Save Multi-Level Verilog."))
      << r.out;
  EXPECT_FALSE(std::ifstream(h)) << "a refused save wrote a file";
}

// The tree of each net: a driver without sinks is one entry with no connections, a port entry
// has its parent last, and the components list their multi-level pins.
TEST_F(MLVerilog, PortTableEntries) {
  build();
  ASSERT_EQ(run("extract_multi_level_ports_hiearchy -verbose").status, TCL_OK);
  const mlgatepin_table& t = *multilevelgatepinhash[0];
  hashref zn;
  ASSERT_TRUE(design[0].gatepins.find("top/d/ZN", zn));
  const int64_t dangling = t.entry_of(zn);
  ASSERT_GE(dangling, 0);
  EXPECT_EQ(t.entries[size_t(dangling)].connections(), 0u);
  uint64_t ports = 0;
  for (const auto& r : mlclusters[0])
    for (const auto& p : r.ports) {
      ++ports;
      ASSERT_GT(p.entry, 0u);
      EXPECT_TRUE(t.entries[p.entry - 1].has_parent) << r.name << "/" << p.name;
    }
  EXPECT_GT(ports, 0u);
  EXPECT_FALSE(design[0].components[cell("top/u0")].mlpingatepins.empty());
  const std::string listing = run("list_components").out;
  EXPECT_TRUE(has(listing, "Corresponding Multi-Level Gatepin: top/u0/ZN")) << listing.substr(0, 3000);
  clear_test_clusters(0);
  EXPECT_EQ(multilevelgatepinhash[0], nullptr);
  EXPECT_TRUE(design[0].components[cell("top/u0")].mlpingatepins.empty());
}

// A real design through the coarsening: a simulator's parser takes the file with the cell
// models, and an independent tool proves it the netlist read.
TEST_F(MLVerilog, CoarsenedDesignIsTheNetlistRead) {
  use_osu();
  const std::string adder = std::string(TALVO_SOURCE_DIR) + "/examples/adder_osu018.v";
  ASSERT_EQ(run("load_verilog " + adder).status, TCL_OK);
  const uint64_t finals = mlfinallevelclustersnum;
  mlfinallevelclustersnum = 100;
  Result r = run("extract_mlclusters");
  mlfinallevelclustersnum = finals;
  ASSERT_EQ(r.status, TCL_OK) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
  const std::string h = scratch_.file("adder_h.v");
  r = run("save_multilevel_verilog -file " + h);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  const std::string osu = "/usr/share/qflow/tech/osu018/osu018_stdcells.v";
  if (std::ifstream(osu) && tool_present("iverilog -V > /dev/null 2>&1")) {
    EXPECT_EQ(std::system(("iverilog -t null " + osu + " " + h + " > /dev/null 2>&1").c_str()), 0);
  }
  expect_equivalent(adder, h, "adder", kDesignData + "osu/osu018_stdcells.lib");
}

}  // namespace

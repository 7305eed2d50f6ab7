// The slicing floorplan tree of a hierarchical design (the EPFL adder and i2c netlists as
// submodules of a top module with cells of its own): leaves whose areas follow the modules,
// the connections between them, the edits and the optimisation, which never ends above its
// starting cost and repeats itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "floorplan_session.h"
#include "netlist/design/placeable_modules.h"
#include "placement/floorplan/fptree_optimise.h"

namespace {

class FloorplanTree : public FloorplanSession {
 protected:
  void SetUp() override {
    FloorplanSession::SetUp();
    use_osu();
    static const UnpackedGzip netlist(kDesignData + "epfl/adder_i2c_osu018.v.gz", "adder_i2c_osu018.v");
    ASSERT_FALSE(netlist.path.empty());
    ASSERT_EQ(load_file(netlist.path).status, TCL_OK);
  }
  void floorplan_with_both_modules() {
    ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
    ASSERT_EQ(fptreesize(), 2u) << "initialisation leaves only the top module in the floorplan";
    ASSERT_EQ(run("toggle_floorplan_module adder").status, TCL_OK);
    ASSERT_EQ(run("toggle_floorplan_module i2c").status, TCL_OK);
  }
  std::vector<double> leaf_rectangles() const {
    std::vector<double> out;
    for (const fptree_record& n : Fptree)
      if (n.type == FPNODE_M) out.insert(out.end(), {n.x, n.y, n.width, n.height});
    return out;
  }
};

TEST_F(FloorplanTree, LeavesFollowTheModuleAreas) {
  floorplan_with_both_modules();
  const DesignStep& d = design[0];
  const double core = coreareax[0] * coreareay[0];
  const double total = Fptree[1].totalarea;
  std::vector<std::string> leaves;
  for (uint64_t i = 1; i < fptreesize(); ++i) {
    const fptree_record& n = Fptree[i];
    if (n.type != FPNODE_M) continue;
    ASSERT_EQ(n.modules.size(), 1u);
    const hashref m = n.modules[0].module;
    leaves.push_back(d.modules.name(m));
    EXPECT_NEAR(n.totalarea, plmodule_floorplan_area(0, m), 1e-6);
    // Each leaf gets its share of the core, and the module takes the leaf's rectangle.
    EXPECT_NEAR(n.width * n.height / core, n.totalarea / total, 1e-9) << leaves.back();
    const plmodule_record& p = plmodule(0, m);
    EXPECT_EQ(p.x, n.x);
    EXPECT_EQ(p.width, n.width);
  }
  std::sort(leaves.begin(), leaves.end());
  EXPECT_EQ(leaves, (std::vector<std::string>{"adder", "adder_i2c/", "i2c"}));
  // The 40 nets from the adder into the i2c module are one weighted connection.
  bool found = false;
  for (const fpcons_record& c : Fpcons)
    if (c.weight == 40) found = true;
  EXPECT_TRUE(found) << run("report_floorplan_connections").out;
  // Toggling a module out of the floorplan again folds it into the container of its parent.
  ASSERT_EQ(run("toggle_floorplan_module i2c").status, TCL_OK);
  for (const fptree_record& n : Fptree)
    for (const fptree_entry& e : n.modules) EXPECT_NE(d.modules.name(e.module), "i2c");
}

TEST_F(FloorplanTree, OptimisationNeverEndsAboveItsStartAndRepeatsItself) {
  floorplan_with_both_modules();
  double twl = 0, tfi = 0;
  fptree_connections_cost_terms(twl, tfi);
  const double start = WLweightparam * twl + FIweightparam * tfi;
  seed_fptree_random();
  ASSERT_EQ(run("optimise_FP -maxiterations 200 -ARbound 100").status, TCL_OK);
  const double first = Fpcost;
  const std::vector<double> rectangles = leaf_rectangles();
  EXPECT_LE(first, start + 1e-9);
  fptree_connections_cost_terms(twl, tfi);
  EXPECT_NEAR(WLweightparam * twl + FIweightparam * tfi, first, 1e-6) << "the tree left is the best one";

  floorplan_with_both_modules();
  seed_fptree_random();
  ASSERT_EQ(run("optimise_FP -maxiterations 200 -ARbound 100").status, TCL_OK);
  EXPECT_EQ(Fpcost, first);
  EXPECT_EQ(leaf_rectangles(), rectangles);

  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"optimise_FP -deltaiter 4", "wrong # args"},
      {"optimise_FP -maxiterations x", "ERROR: TCL Error reading maxiterations argument"},
      {"optimise_FP -maxiterations 18446744073709551615", "ERROR: TCL Error reading maxiterations argument"},
      {"optimise_FP -maxiterations 5 -deltacutoff inf", "ERROR: TCL Error reading deltacutoff argument"},
      {"optimise_FP -maxiterations 5 -costcutoff nan", "ERROR: TCL Error reading costcutoff argument"},
      {"optimise_FP -maxiterations 5 -ARbound inf", "ERROR: TCL Error reading ARbound argument"},
      {"optimise_FP -maxiterations 5 -ARbound 1e400", "ERROR: TCL Error reading ARbound argument"},
      {"optimise_FP -maxiterations 5 -costcutoff 0.5", "INFO: Specified Value of Cost Cut Off is too small!"},
      {"eco_FP_swap_cut_type 0", "ERROR: Invalid FP Tree Node. Must be between 1 and 8"},
      {"eco_FP_swap_node_children 8", "ERROR: Invalid FP Tree Node. Must be between 1 and 8"},
      {"toggle_floorplan_module adder_i2c", "ERROR: Top-level Module's Floorplan Presence cannot be Toggled."},
      {"toggle_floorplan_module adder_i2c/", "is a Physical Container."},
      {"set_floorplan_modules {adder nosuch}", "ERROR: Specified Module nosuch, does not exist!"},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_NE((r.out + result()).find(c.message), std::string::npos) << c.command << "\n" << r.out << result();
    EXPECT_NE(result(), "") << c.command << ": the failure does not say why";
  }
  EXPECT_TRUE(userdefinedfpmodules.empty());
  EXPECT_EQ(run("eco_FP_swap_cut_type 1").status, TCL_OK);
  EXPECT_EQ(run("eco_FP_swap_node_children 1").status, TCL_OK);
}

TEST_F(FloorplanTree, FlatModeWithUserModules) {
  ASSERT_EQ(run("set_floorplan_mode_type 0").status, TCL_OK);
  ASSERT_EQ(run("set_floorplan_flat_mode_cut_method_type 1").status, TCL_OK);
  ASSERT_EQ(run("set_floorplan_modules {adder i2c}").status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
  size_t leaves = 0;
  for (const fptree_record& n : Fptree) leaves += n.type == FPNODE_M;
  EXPECT_EQ(leaves, 3u);
  EXPECT_EQ(run("set_floorplan_modules {adder_i2c adder}").status, TCL_ERROR);
}

// The adder_i2c container of the top module's own cells is a sliver (about 8 by 260 microns),
// far beyond the default aspect bound of 15 before any move: moves must still be made.
TEST_F(FloorplanTree, DefaultAspectBoundDoesNotFreezeTheSearchOnAThinContainer) {
  floorplan_with_both_modules();
  double thinnest = 1;
  for (const fptree_record& n : Fptree)
    if (n.type == FPNODE_M) thinnest = std::min(thinnest, std::min(n.width / n.height, n.height / n.width));
  ASSERT_LT(thinnest, 1 / 15.0) << "the fixture no longer has a leaf beyond the bound";
  double twl = 0, tfi = 0;
  fptree_connections_cost_terms(twl, tfi);
  const double start = WLweightparam * twl + FIweightparam * tfi;
  const Result r = run("optimise_FP -maxiterations 60 -seed 3");
  ASSERT_EQ(r.status, TCL_OK);
  // A kept move shows as a current cost other than the start in a later iteration's line.
  char line[128];
  snprintf(line, sizeof line, "Current Cost = %.3f", start);
  size_t kept = 0;
  for (size_t at = r.out.find("Current Cost = "); at != std::string::npos; at = r.out.find("Current Cost = ", at + 1))
    kept += r.out.compare(at, strlen(line), line) != 0;
  EXPECT_GT(kept, 0u) << r.out.substr(0, 2000);
  EXPECT_LE(Fpcost, start + 1e-9);
}

// Three EPFL netlists (adder, i2c controller, majority voter) under a top with cells of its own.
class TrioFloorplan : public FloorplanSession {
 protected:
  void SetUp() override {
    FloorplanSession::SetUp();
    use_osu();
    static const UnpackedGzip netlist(kDesignData + "epfl/trio_osu018.v.gz", "trio_osu018.v");
    ASSERT_FALSE(netlist.path.empty());
    ASSERT_EQ(load_file(netlist.path).status, TCL_OK);
  }
  void floorplan() {
    ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
    for (const char* m : {"adder", "i2c", "voter"})
      ASSERT_EQ(run(std::string("toggle_floorplan_module ") + m).status, TCL_OK) << m;
  }
  static double cost() {
    double twl = 0, tfi = 0;
    fptree_connections_cost_terms(twl, tfi);
    return WLweightparam * twl + FIweightparam * tfi;
  }
  // Module name and rectangle of every leaf, in module-name order.
  std::vector<std::string> leaves() const {
    std::vector<std::string> out;
    char b[256];
    for (const fptree_record& n : Fptree)
      if (n.type == FPNODE_M) {
        snprintf(b, sizeof b, "%s %.6f %.6f %.6f %.6f", design[0].modules.name(n.modules[0].module).c_str(), n.x, n.y,
                 n.width, n.height);
        out.push_back(b);
      }
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(TrioFloorplan, LeavesFollowTheModulesAndASeededSearchRepeatsItself) {
  floorplan();
  const std::vector<std::string> built = leaves();
  ASSERT_EQ(built.size(), 4u);  // the three netlists and the container of the top's own cells
  const double core = coreareax[0] * coreareay[0];
  for (const fptree_record& n : Fptree) {
    if (n.type != FPNODE_M) continue;
    EXPECT_NEAR(n.width * n.height / core, n.totalarea / Fptree[1].totalarea, 1e-9);
  }

  const double start = cost();
  ASSERT_EQ(run("optimise_FP -maxiterations 400 -seed 7").status, TCL_OK);
  const double first = Fpcost;
  const std::vector<std::string> optimised = leaves();
  EXPECT_LT(first, start) << "the default bounds leave room to improve this floorplan";
  EXPECT_NEAR(cost(), first, 1e-6) << "the tree left is the best one met";

  // The same seed on the same start gives the same floorplan, whatever ran in between.
  ASSERT_EQ(run("optimise_FP -maxiterations 50 -seed 99").status, TCL_OK);
  floorplan();
  EXPECT_EQ(leaves(), built);
  ASSERT_EQ(run("optimise_FP -maxiterations 400 -seed 7").status, TCL_OK);
  EXPECT_EQ(Fpcost, first);
  EXPECT_EQ(leaves(), optimised);

  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"optimise_FP -maxiterations 5 -seed", "ERROR: TCL Error reading seed argument"},
      {"optimise_FP -maxiterations 5 -seed x", "ERROR: TCL Error reading seed argument"},
      {"optimise_FP -maxiterations 5 -seed -1", "ERROR: Specified Seed must not be negative."},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.command << "\n" << r.out;
    EXPECT_EQ(leaves(), optimised) << c.command << " changed the floorplan";
  }
}

// The saved floorplan repeats the optimiser's result and the edits made by hand after it.
TEST_F(TrioFloorplan, SavedFloorplanReplaysEditsAndOptimisation) {
  const ScratchDir dir;
  floorplan();
  ASSERT_EQ(run("optimise_FP -maxiterations 300 -seed 5").status, TCL_OK);
  ASSERT_EQ(run("eco_FP_swap_node_children 1").status, TCL_OK);
  ASSERT_EQ(run("eco_FP_swap_cut_type 1").status, TCL_OK);
  const std::vector<std::string> edited = leaves();
  const double edited_cost = cost();
  ASSERT_EQ(run("save_floorplan " + dir.file("fp.tcl")).status, TCL_OK);
  floorplan();
  ASSERT_NE(leaves(), edited) << "the edits must change the floorplan for this test to tell";
  ASSERT_EQ(run("source " + dir.file("fp.tcl")).status, TCL_OK);
  EXPECT_EQ(leaves(), edited);
  EXPECT_NEAR(cost(), edited_cost, 1e-6);
  // Saved again, the script is the same: the replayed tree has no edits of its own left over.
  ASSERT_EQ(run("save_floorplan " + dir.file("again.tcl")).status, TCL_OK);
  EXPECT_EQ(without_comments(read_file(dir.file("fp.tcl"))), without_comments(read_file(dir.file("again.tcl"))));
}

}  // namespace

// Placeable modules: module areas on a deep hierarchy and on real designs (against the cell
// sizes read from the LEF files by the test), the refusals, the utilisation arithmetic and
// the area updates of netlist edits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "netlist/design/physical_containers.h"
#include "netlist/design/placeable_modules.h"
#include "placement_session.h"

namespace {

// Six levels: top -> l1 -> l2 -> l3 -> l4 -> leaf; l1 and top have no cells of their own.
const char* const kDeep = R"(
module leaf (a, y);
  input a;
  output y;
  INV_X1 g (.A(a), .ZN(y));
endmodule
module l4 (a, y);
  input a;
  output y;
  wire t;
  leaf u (.a(a), .y(t));
  BUF_X1 b4 (.A(t), .Z(y));
endmodule
module l3 (a, y);
  input a;
  output y;
  wire t;
  l4 u (.a(a), .y(t));
  BUF_X2 b3 (.A(t), .Z(y));
endmodule
module l2 (a, y);
  input a;
  output y;
  wire t;
  l3 u (.a(a), .y(t));
  BUF_X4 b2 (.A(t), .Z(y));
endmodule
module l1 (a, y);
  input a;
  output y;
  l2 u (.a(a), .y(y));
endmodule
module top (a, y);
  input a;
  output y;
  l1 u1 (.a(a), .y(y));
endmodule
)";

class PlaceableModules : public PlacementSession {
 protected:
  void load_deep() { ASSERT_EQ(load_text(kDeep).status, TCL_OK); }
  double cell(const std::string& name) { return cells_.at(name); }
  const std::map<std::string, double> cells_ = lef_cell_areas(
      {kDesignData + "nangate45/NangateOpenCellLibrary.tech.lef", kDesignData + "nangate45/NangateOpenCellLibrary.macro.mod.lef"});
};

TEST_F(PlaceableModules, DeepHierarchyAreasHoldEveryCellBelow) {
  load_deep();
  const double leaf = cell("INV_X1");
  const double l4 = leaf + cell("BUF_X1"), l3 = l4 + cell("BUF_X2"), l2 = l3 + cell("BUF_X4");
  const struct {
    const char* module;
    double own, total;
  } cases[] = {{"leaf", leaf, leaf}, {"l4", cell("BUF_X1"), l4}, {"l3", cell("BUF_X2"), l3},
               {"l2", cell("BUF_X4"), l2}, {"l1", 0, l2},          {"top", 0, l2}};
  for (const auto& c : cases) {
    EXPECT_NEAR(plmodule(0, module(c.module)).ownarea, c.own, 1e-9) << c.module;
    EXPECT_NEAR(plmodule(0, module(c.module)).area, c.total, 1e-9) << c.module;
  }
  EXPECT_NEAR(topmodulearea[0], l2, 1e-9);
  EXPECT_EQ(plmoduleareas[0], 1);
  // The tree walks of the floorplan.
  EXPECT_EQ(is_transitive_submodule(module("top"), module("leaf"), 0), 1);
  EXPECT_EQ(is_transitive_submodule(module("leaf"), module("top"), 0), 0);
  EXPECT_EQ(is_transitive_submodule(module("l3"), module("l3"), 0), 0);
  hashref parent;
  EXPECT_EQ(get_submodule_parent_module(module("leaf"), parent, 0), 1);
  EXPECT_EQ(parent, module("l4"));
  EXPECT_EQ(get_submodule_parent_module(module("top"), parent, 0), -1);
  EXPECT_EQ(parent, module("top"));
  std::vector<module_object> objects;
  get_module_all_objects_down(module("l3"), objects, 0);
  std::vector<std::string> names;
  for (const module_object& o : objects) names.push_back(design[0].components.name(o.component) + o.iscomponent);
  EXPECT_EQ(names, (std::vector<std::string>{"l3/b31", "l4/b41", "leaf/g1"}));
}

TEST_F(PlaceableModules, SecondRunsOnlyRefuseAndMissingCellsAreLeftOut) {
  load_deep();
  std::string out = captured([] { extract_module_areas(0); });
  EXPECT_EQ(out.find("ERROR: Module Areas were Previously Computed - Nothing to do."), out.find("ERROR"));
  int result = 0;
  out = captured([&] { result = copy_hierarchynames_to_globalhierarchy_names(0); });
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(contains(out, "ERROR: Global Hierarchy Names already exist in Memory."));
  EXPECT_NEAR(plmodule(0, module("top")).area, topmodulearea[0], 1e-9);
  // A component without a library cell adds nothing; the check only fails on an excess.
  hashref g;
  ASSERT_TRUE(design[0].components.find("l3/b3", g));
  design[0].components[g].libcell = hashref{};
  plmoduleareas[0] = 0;
  out = captured([] { extract_module_areas(0); });
  EXPECT_TRUE(contains(out, "ERROR: Cannot Identify Library Cell for Component l3/b3!"));
  EXPECT_TRUE(contains(out, "INFO: AREA VALIDATED OK"));
  EXPECT_NEAR(plmodule(0, module("top")).area, topmodulearea[0] - cell("BUF_X2"), 1e-9);
  // Without placeable modules the operations refuse.
  plmodulesexist[0] = 0;
  out = captured([&] { result = update_module_area_and_utilisation(module("l3"), 0, 1.0); });
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(contains(out, "ERROR: Placeable Modules do not exist - Cannot Extract Module Areas."));
  plmodulesexist[0] = 1;
}

TEST_F(PlaceableModules, AreaChangesFollowTheEnclosingModules) {
  load_deep();
  // Rectangles only on leaf and top: the others keep their utilisation (nothing to divide by).
  plmodule(0, module("leaf")).width = 2;
  plmodule(0, module("leaf")).height = 1;
  plmodule(0, module("top")).width = 10;
  plmodule(0, module("top")).height = 1;
  const double before = plmodule(0, module("top")).area;
  const double saved = coreutilisation;
  ASSERT_EQ(update_module_area_and_utilisation(module("leaf"), 0, -0.2), 0);
  EXPECT_NEAR(plmodule(0, module("leaf")).ownarea, cell("INV_X1") - 0.2, 1e-9);
  EXPECT_NEAR(plmodule(0, module("top")).area, before - 0.2, 1e-9);
  EXPECT_NEAR(plmodule(0, module("l3")).area, cell("INV_X1") + cell("BUF_X1") + cell("BUF_X2") - 0.2, 1e-9);
  EXPECT_NEAR(plmodule(0, module("leaf")).utilisation, (cell("INV_X1") - 0.2) / 2.0, 1e-9);
  EXPECT_DOUBLE_EQ(plmodule(0, module("l3")).utilisation, 1.0);
  EXPECT_NEAR(topmodulearea[0], before - 0.2, 1e-9);
  EXPECT_NEAR(coreutilisation, (before - 0.2) / 10.0, 1e-9);
  coreutilisation = saved;
  // A module outside the table changes nothing.
  int result = 0;
  const std::string out =
      captured([&] { result = update_module_area_and_utilisation(hashref{modulenum(0) + 1, 0}, 0, 1.0); });
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(contains(out, "ERROR: Module Hash"));
  EXPECT_TRUE(contains(out, "Out of Bounds."));
  EXPECT_NEAR(topmodulearea[0], before - 0.2, 1e-9);
}

TEST_F(PlaceableModules, UtilisationsDownAndUp) {
  load_deep();
  // Every module below l2 (containers included) is scaled; l1 and top are not.
  update_module_utilisations_down(module("l2"), 0, 0.5);
  for (const char* m : {"l2", "l3", "l4", "leaf", "top/u1/u/", "top/u1/u/u/"})
    EXPECT_DOUBLE_EQ(plmodule(0, module(m)).utilisation, 0.5) << m;
  EXPECT_DOUBLE_EQ(plmodule(0, module("l1")).utilisation, 1.0);
  // A module without submodules returns its floorplan area and keeps its utilisation.
  EXPECT_NEAR(update_module_utilisations_up(module("leaf"), 0), cell("INV_X1") / 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(plmodule(0, module("leaf")).utilisation, 0.5);
  // l1 holds no cells: its floorplan area becomes that of its floorplan submodule l2.
  const double l2area = update_module_utilisations_up(module("l2"), 0);
  EXPECT_NEAR(update_module_utilisations_up(module("l1"), 0), l2area, 1e-9);
  EXPECT_NEAR(plmodule(0, module("l1")).utilisation, plmodule(0, module("l1")).area / l2area, 1e-9);
  // With every submodule out of the floorplan there is nothing to share: nothing changes.
  for (const char* m : {"l3", "top/u1/u/"}) plmodule(0, module(m)).floorplanmodule = 0;
  const double own = plmodule(0, module("l2")).area / plmodule(0, module("l2")).utilisation;
  EXPECT_NEAR(update_module_utilisations_up(module("l2"), 0), own, 1e-9);
  EXPECT_DOUBLE_EQ(plmodule(0, module("l2")).utilisation, 0.5);
  // Storing the core utilisation and dividing areas reach every placeable module.
  store_coreutilisation_in_plmodules(0);
  EXPECT_DOUBLE_EQ(plmodule(0, module("leaf")).utilisation, coreutilisation);
  const double top = plmodule(0, module("top")).area;
  resize_module_areas(0, 2.0);
  EXPECT_NEAR(plmodule(0, module("top")).area, top / 2.0, 1e-12);
}

TEST_F(PlaceableModules, EditsKeepModuleAreasEqualToTheirCells) {
  load_deep();
  ASSERT_EQ(run("eco_insert_buffer BUF_X1 -from leaf/g/ZN").status, TCL_OK);
  // The sum of the cells of every module, from the component table and the LEF sizes.
  double total = 0;
  design[0].components.for_each([&](hashref, const auto& sl) {
    total += cells_.at(library.libhash.name(sl.rec.libcell));
  });
  EXPECT_NEAR(plmodule(0, module("top")).area, total, 1e-9);
  EXPECT_NEAR(topmodulearea[0], total, 1e-9);
  // The buffer sits in the driver's module.
  EXPECT_NEAR(plmodule(0, module("leaf")).ownarea, cell("INV_X1") + cell("BUF_X1"), 1e-9);
  EXPECT_NEAR(plmodule(0, module("l3")).area, cell("INV_X1") + 2 * cell("BUF_X1") + cell("BUF_X2"), 1e-9);
}

TEST_F(PlaceableModules, ResizingAndNewCellsKeepTheAdderAreaEqualToItsCells) {
  use_osu();
  ASSERT_EQ(run("load_lib {{" + kDesignData + "osu/osu018_stdcells.lib}}").status, TCL_OK);
  ASSERT_EQ(load_file(TALVO_SOURCE_DIR "/examples/adder_osu018.v").status, TCL_OK);
  for (const char* edit : {"eco_upsize_component adder/_0586_", "eco_insert_buffer BUFX2 -from adder/_0586_/Y",
                           "eco_replicate_component -component adder/_0755_ -successors {}",
                           "eco_tmr_component adder/_0755_"})
    ASSERT_EQ(run(edit).status, TCL_OK) << edit;
  const auto osu = lef_cell_areas({kOsuLef});
  double total = 0;
  design[0].components.for_each([&](hashref, const auto& sl) { total += osu.at(library.libhash.name(sl.rec.libcell)); });
  EXPECT_NEAR(plmodule(0, design[0].topmodule).area, total, 1e-9);
  EXPECT_NEAR(topmodulearea[0], total, 1e-9);
}

// Every EPFL design but the largest (read with the CC model's own test) with the OSU cells,
// and aes_core with the Nangate cells: the top module's area is the sum of its cells, and
// the rows cover a core sized for them.
class RealDesignAreas : public PlacementSession, public ::testing::WithParamInterface<const char*> {};

TEST_P(RealDesignAreas, TopModuleAreaIsTheSumOfItsCellsAndRowsCoverTheCore) {
  const std::string name = GetParam();
  std::string netlist;
  std::vector<std::string> lefs;
  if (name == "aes_core") {
    netlist = aes_core_netlist();
    lefs = {kDesignData + "nangate45/NangateOpenCellLibrary.tech.lef",
            kDesignData + "nangate45/NangateOpenCellLibrary.macro.mod.lef"};
    if (netlist.empty()) GTEST_SKIP() << "aes_core could not be unpacked";
  } else {
    netlist = shared_data_dir() + "/epfl/" + name + "_osu018.v";
    if (!file_exists(netlist)) GTEST_SKIP() << netlist << " is absent";
    lefs = {kOsuLef};
    use_osu();
  }
  const auto cells = lef_cell_areas(lefs);
  const std::vector<std::string> instances = verilog_instance_cells(read_file(netlist), cells);
  ASSERT_FALSE(instances.empty());
  double expected = 0;
  for (const std::string& c : instances) expected += cells.at(c);
  const Result r = load_file(netlist);
  ASSERT_EQ(r.status, TCL_OK);
  EXPECT_TRUE(contains(r.out, "INFO: AREA VALIDATED OK"));
  const DesignStep& d = design[0];
  EXPECT_EQ(d.components.count(), instances.size());
  EXPECT_NEAR(plmodule(0, d.topmodule).area, expected, 1e-6 * expected);
  EXPECT_NEAR(topmodulearea[0], expected, 1e-6 * expected);
  double modules = 0;  // own areas of all modules, containers hold none
  d.modules.for_each([&](hashref m, const auto&) { modules += plmodule(0, m).ownarea; });
  EXPECT_NEAR(modules, expected, 1e-6 * expected);
  expect_rows_cover_core();
}

INSTANTIATE_TEST_SUITE_P(Designs, RealDesignAreas,
                         ::testing::Values("adder", "i2c", "voter", "arbiter", "multiplier", "sqrt", "mem_ctrl",
                                           "aes_core"));

}  // namespace

// Physical containers and floorplan modules: which modules get a container, finding a
// module's container through the floorplan flags, the container utilisation when modules
// are switched in and out, the module filters and walks, and the module commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netlist/design/physical_containers.h"
#include "netlist/design/placeable_modules.h"
#include "placement_session.h"

namespace {

// top holds a cell and two children: a (with a cell and a child b with a cell, which has a
// child c with a cell) and e without cells of its own, holding f.
const char* const kTree = R"(
module c (x, y);
  input x;
  output y;
  INV_X1 g (.A(x), .ZN(y));
endmodule
module b (x, y);
  input x;
  output y;
  wire t;
  c uc (.x(x), .y(t));
  INV_X2 g (.A(t), .ZN(y));
endmodule
module a (x, y);
  input x;
  output y;
  wire t;
  b ub (.x(x), .y(t));
  INV_X4 g (.A(t), .ZN(y));
endmodule
module f (x, y);
  input x;
  output y;
  BUF_X1 g (.A(x), .Z(y));
endmodule
module e (x, y);
  input x;
  output y;
  f uf (.x(x), .y(y));
endmodule
module top (x, y, z);
  input x;
  output y, z;
  wire t;
  a ua (.x(x), .y(t));
  e ue (.x(t), .y(y));
  INV_X8 g (.A(t), .ZN(z));
endmodule
)";

class PhysicalContainers : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    ASSERT_EQ(load_text(kTree).status, TCL_OK);
  }
  hashref container(const std::string& name) {
    hashref k;
    EXPECT_EQ(get_physicalcontainer(module(name), k, 0), 1) << name;
    return k;
  }
};

TEST_F(PhysicalContainers, ModulesWithCellsAndSubmodulesGetOne) {
  const DesignStep& d = design[0];
  // a and b hold cells and submodules; top always gets one; e (no cells), c and f (no
  // submodules) do not.
  EXPECT_EQ(d.modules.name(container("top")), "top/");
  EXPECT_EQ(d.modules.name(container("a")), "top/ua/");
  EXPECT_EQ(d.modules.name(container("b")), "top/ua/ub/");
  for (const char* m : {"top/", "top/ua/", "top/ua/ub/"}) {
    EXPECT_EQ(d.modules[module(m)].physicalcontainer, 1) << m;
    EXPECT_TRUE(d.modules[module(m)].components.empty()) << m;
  }
  EXPECT_NEAR(plmodule(0, module("top/ua/")).area, plmodule(0, module("a")).ownarea, 1e-9);
  EXPECT_NEAR(plmodule(0, module("top/")).area, plmodule(0, module("top")).ownarea, 1e-9);
  hashref k;
  int found = 0;
  std::string out = captured([&] { found = get_physicalcontainer(module("e"), k, 0); });
  EXPECT_EQ(found, -1);
  EXPECT_EQ(k, module("e"));
  EXPECT_TRUE(out.empty()) << out;
  out = captured([&] { found = get_physicalcontainer(module("c"), k, 0); });
  EXPECT_EQ(found, -1);
  EXPECT_TRUE(contains(out, "ERROR: Unable to Identify Physical Container corresponding to Placeable Module: c - "
                            "Global Hierarchy Name: top/ua/ub/uc/."));
  // A container is its own.
  out = captured([&] { found = get_physicalcontainer(module("top/ua/"), k, 0); });
  EXPECT_EQ(found, -1);
  EXPECT_EQ(k, module("top/ua/"));
  EXPECT_TRUE(out.empty());
  // A second creation only refuses.
  out = captured([] { create_physicalcontainer_modules(0); });
  EXPECT_TRUE(contains(out, "ERROR: Physical Container Modules were Previously Created - Nothing to do."));
}

TEST_F(PhysicalContainers, FlatDesignHasNoContainer) {
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  ASSERT_EQ(load_text("module top (x, y);\n input x;\n output y;\n INV_X1 g (.A(x), .ZN(y));\nendmodule\n").status,
            TCL_OK);
  hashref k;
  int found = 0;
  const std::string out = captured([&] { found = get_physicalcontainer(design[0].topmodule, k, 0); });
  EXPECT_EQ(found, -1);
  EXPECT_TRUE(contains(out, "WARNING: Unable to identify Top-level Module's (top) Physical Container. Flat Hierarchy?"));
  EXPECT_EQ(k, design[0].topmodule);
  EXPECT_EQ(design[0].modules.count(), 1u);
}

TEST_F(PhysicalContainers, ModulesOutOfTheFloorplanLiveInTheirAncestorsContainer) {
  // c, three levels below top, out of the floorplan while its parent b is in it.
  set_floorplanmodule_flag_down(module("c"), 0, 0);
  EXPECT_EQ(container("c"), container("b"));
  hashref k;
  EXPECT_EQ(get_physicalcontainer_up(module("top"), module("c"), k, 0), 1);
  EXPECT_EQ(k, container("b"));
  // With a out too, everything below a lands in top's container.
  set_floorplanmodule_flag_down(module("a"), 0, 0);
  EXPECT_EQ(plmodule(0, module("b")).floorplanmodule, 0);
  EXPECT_EQ(container("c"), container("top"));
  // The whole-design toggle leaves the top module and its container alone.
  toggle_all_floorplan_modules(0, 0);
  EXPECT_EQ(plmodule(0, module("top")).floorplanmodule, 1);
  EXPECT_EQ(plmodule(0, module("top/")).floorplanmodule, 1);
  EXPECT_EQ(plmodule(0, module("e")).floorplanmodule, 0);
  toggle_all_floorplan_modules(1, 0);
  EXPECT_EQ(plmodule(0, module("c")).floorplanmodule, 1);
}

TEST_F(PhysicalContainers, ToggleOutAndInRestoresTheContainerUtilisation) {
  const hashref k = container("a");
  plmodule(0, k).utilisation = 0.8;
  plmodule(0, module("b")).utilisation = 0.5;
  set_floorplanmodule_flag_down(module("b"), 0, 0);
  update_physicalcontainer_utilisation(module("b"), 0, 0);
  const double a = plmodule(0, k).area;
  const double out = a / (a / 0.8 + plmodule(0, module("b")).area / 0.5);
  EXPECT_NEAR(plmodule(0, k).utilisation, out, 1e-12);
  update_physicalcontainer_utilisation(module("b"), 1, 0);
  set_floorplanmodule_flag_down(module("b"), 1, 0);
  EXPECT_NEAR(plmodule(0, k).utilisation, 0.8, 1e-12);
  // Taking out more than the container holds (here exactly all of it) keeps the old value.
  plmodule(0, module("b")).utilisation = plmodule(0, module("b")).area / (a / 0.8);
  set_floorplanmodule_flag_down(module("b"), 0, 0);
  const std::string text = captured([&] { update_physicalcontainer_utilisation(module("b"), 1, 0); });
  EXPECT_TRUE(contains(text, "ERROR: Insufficient Area was Allocated to Physical Container top/ua/ - Unable to "
                             "Subtract Toggled In Module Area - Leaving Container Utilisation intact as 80.00%"));
  EXPECT_DOUBLE_EQ(plmodule(0, k).utilisation, 0.8);
}

TEST_F(PhysicalContainers, HierarchyFoldsModulesOutOfTheFloorplanIntoContainers) {
  set_floorplanmodule_flag_down(module("e"), 0, 0);
  update_physicalcontainers_hierarchy(module("top"), 0);
  // e (not descended into) went into top's container; nothing else changed.
  const double a = plmodule(0, container("top")).area;
  EXPECT_NEAR(plmodule(0, container("top")).utilisation, a / (a + plmodule(0, module("e")).area), 1e-12);
  EXPECT_DOUBLE_EQ(plmodule(0, container("a")).utilisation, 1.0);
}

TEST_F(PhysicalContainers, FiltersAndWalks) {
  // The module sizes of the netlist count submodule instances with the cells: top 10, a 5,
  // b 3, c 1, e 2, f 1, the containers 0.
  std::vector<hashref> found;
  get_top_floorplan_modules_size_constraint(module("top"), 4, 1, found, 0);
  std::vector<std::string> names;
  for (hashref m : found) names.push_back(design[0].modules.name(m));
  // a is not below the maximum: its child b is taken; c, f and the containers are not above min.
  EXPECT_EQ(names, (std::vector<std::string>{"b", "e"}));
  std::vector<hashref> cells;
  get_module_all_cells_down(module("a"), cells, 0);
  EXPECT_EQ(cells.size(), 3u);
  EXPECT_EQ(design[0].components.name(cells.front()), "a/g");
  // The components living in a's container: a's own.
  EXPECT_EQ(get_floorplan_toggled_on_modules_components(container("a"), cells, 0), 1u);
  // Filtering by size switches off e and everything below it, and c.
  const std::string out = captured([] { filter_floorplan_modules(0, 1, 3, 0); });
  EXPECT_TRUE(contains(out, "INFO: Toggling Floorplanning Module Status to OFF for Module e, based on Module Filtering "
                            "Criteria."));
  EXPECT_EQ(plmodule(0, module("f")).floorplanmodule, 0);
  EXPECT_EQ(plmodule(0, module("c")).floorplanmodule, 0);
  EXPECT_EQ(plmodule(0, module("b")).floorplanmodule, 1);
}

TEST_F(PhysicalContainers, ModuleCommandsPrintTheReports) {
  Result r = run("list_placeable_module b");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  for (const char* line :
       {"Module: b, Type (VM/PC): Verilog Netlist Module, Hierarchical Name: top/ua/ub",
        "2 Total Ports, 1 Inputs, 1 Outputs", "Submodules: c, top/ua/ub/.",
        "1 Module Components, 3 Total Hierarchical Components", "Placeable Module Physical Information:",
        "Floorplan Placeable (T/F): True", "Physical Container: top/ua/ub/",
        "Floorplan Rectangle: (0.000, 0.000)-(0.000, 0.000)", "Utilisation: 100.00%"})
    EXPECT_TRUE(contains(r.out, line)) << line << "\n" << r.out;
  r = run("list_placeable_modules");
  ASSERT_EQ(r.status, TCL_OK);
  EXPECT_TRUE(contains(r.out, "Dumping Placeable Modules:"));
  EXPECT_TRUE(contains(r.out, "Module: top/ua/ (*)\nFloorplan Placeable: True\nPhysical Container: - (selfsame)"));
  EXPECT_TRUE(contains(r.out, "Module: a\nGlobal Hierarchy Name: top/ua/\nFloorplan Placeable: True\nPhysical "
                              "Container: top/ua/\nModule Floorplan Rectangle: (0.000, 0.000)-(0.000, 0.000)\nModule "
                              "Area: "));
  // The cell-group views: no module has groups yet, so each lists the modules alone (the
  // centroids view with its own labels), and the flat view counts no group.
  r = run("list_placeable_modules -sort");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(r.out, run("list_placeable_modules").out);
  r = run("list_placeable_modules -centroids_group_intersection");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "Dumping Placeable Modules Cluster Centroids/Group Intersections Cost:\n"));
  EXPECT_TRUE(contains(r.out, "Module: a\nGlobal Hierarchy Name: top/ua/\nFloorplan: True\nPhysical Container: "
                              "top/ua/\nModule Floorplan Rectangle: (0.000, 0.000)-(0.000, 0.000)\n"));
  EXPECT_TRUE(contains(r.out, "Utilisation: 100.000%")) << r.out;
  r = run("list_placeable_modules -total_sort");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "Dumping Total Sorted Cell Groups accross all Placeable Modules (0 Total Groups):\n"));
  EXPECT_FALSE(contains(r.out, "Module: a"));
  r = run("get_floorplan_physical_container a");
  ASSERT_EQ(r.status, TCL_OK);
  const hashref k = container("a");
  EXPECT_TRUE(contains(r.out, "INFO: Physical Container for Module a BB: top/ua/ (" + std::to_string(k.bucket) + ", " +
                                  std::to_string(k.slot) + ")"));
  const struct {
    const char* command;
    const char* message;
  } refusals[] = {
      {"list_placeable_module nothing", "ERROR: Specified Placeable Module nothing, does not exist!"},
      {"list_placeable_module -a", "should be \"list_placeable_module <plmodulename>\""},
      {"list_placeable_modules -sorted", "should be \"list_placeable_modules -sort"},
      {"list_placeable_modules -sort -total_sort", "wrong # args"},
      {"get_floorplan_physical_container nothing", "ERROR: Specified Module nothing, does not exist!"},
  };
  for (const auto& c : refusals) {
    r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_TRUE(contains(r.out + result(), c.message)) << c.command << ": " << r.out << result();
  }
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  r = run("list_placeable_modules");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: No Design Information Loaded For the Current Flow Step."));
}

}  // namespace

// The hierarchy browser on a small hierarchical netlist: its rows against the module tree, the
// double-click that opens one level, the right-click look-up (also after the data went), the
// refused toggles with their boxes, and a toggle that leaves the floorplan the console's toggle
// gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "../placement/placement_session.h"
#include "gui/hierarchy_browser.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/design_tables.h"
#include "window_harness.h"
#include "window_session.h"

namespace {

namespace wh = window_harness;

const std::string kHier = std::string(TALVO_SOURCE_DIR) + "/tests/data/def/saved_hier.v";

struct Row {
  int depth;
  std::string module, hierarchy;
  bool fp;
  bool operator==(const Row& o) const {
    return depth == o.depth && module == o.module && hierarchy == o.hierarchy && fp == o.fp;
  }
};
std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << r.depth << " " << r.module << " " << r.hierarchy << " " << r.fp;
}

void collect(GtkTreeModel* model, GtkTreeIter* parent, int depth, std::vector<Row>& out) {
  GtkTreeIter it;
  if (!gtk_tree_model_iter_children(model, &it, parent)) return;
  do {
    gchar *name = nullptr, *hier = nullptr;
    gboolean fp = FALSE;
    gtk_tree_model_get(model, &it, 0, &name, 1, &hier, 2, &fp, -1);
    out.push_back({depth, name ? name : "", hier ? hier : "", fp != FALSE});
    g_free(name);
    g_free(hier);
    collect(model, &it, depth + 1, out);
  } while (gtk_tree_model_iter_next(model, &it));
}

class HierarchyBrowser : public WindowSession {
 protected:
  std::vector<Row> rows() {
    std::vector<Row> out;
    collect(gtk_tree_view_get_model(GTK_TREE_VIEW(hierarchybrowser)), nullptr, 0, out);
    return out;
  }
  // The rows the module tables give: depth first from the top module, submodules in order.
  std::vector<Row> expected_rows() {
    std::vector<Row> out;
    const DesignStep& d = design[0];
    struct Walk {
      const DesignStep& d;
      std::vector<Row>& out;
      void at(hashref m, int depth) {
        const ModuleRec& rec = d.modules[m];
        out.push_back({depth, d.modules.name(m), rec.physicalcontainer ? "*" : rec.hierarchyname,
                       plmodule(0, m).floorplanmodule != 0});
        for (hashref s : rec.submodules) at(s, depth + 1);
      }
    } walk{d, out};
    walk.at(d.topmodule, 0);
    return out;
  }
  // A press of `button` on the row at `path` ("0", "0:1", ...).
  std::string press(const char* path, int button, bool twice) {
    wh::pump(30);
    GtkTreePath* p = gtk_tree_path_new_from_string(path);
    GdkRectangle rect;
    gtk_tree_view_get_background_area(GTK_TREE_VIEW(hierarchybrowser), p,
                                      gtk_tree_view_get_column(GTK_TREE_VIEW(hierarchybrowser), 0), &rect);
    gtk_tree_path_free(p);
    GdkEventButton e{};
    e.type = twice ? GDK_2BUTTON_PRESS : GDK_BUTTON_PRESS;
    e.window = gtk_tree_view_get_bin_window(GTK_TREE_VIEW(hierarchybrowser));
    e.x = rect.x + rect.width / 2;
    e.y = rect.y + rect.height / 2;
    e.button = guint(button);
    e.time = GDK_CURRENT_TIME;
    return captured([&] { hierarchybrowsermousebutton(hierarchybrowser, &e, nullptr); });
  }
  bool expanded(const char* path) {
    GtkTreePath* p = gtk_tree_path_new_from_string(path);
    const bool e = gtk_tree_view_row_expanded(GTK_TREE_VIEW(hierarchybrowser), p);
    gtk_tree_path_free(p);
    return e;
  }
};

TEST_F(HierarchyBrowser, RowsClicksAndRefusals) {
  ASSERT_EQ(run("load_verilog " + kHier).status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
  ASSERT_EQ(run("redraw").status, TCL_OK);
  follow_module_changes();
  std::vector<Row> want = expected_rows();
  // The physical containers made by the load show "*"; the floorplan keeps pair's cells in the
  // top's container.
  const std::vector<Row> tree = {{0, "top", "top", true},          {1, "pair", "top/p", false},
                                 {2, "slice0", "top/p/lo", false}, {2, "slice1", "top/p/hi", false},
                                 {2, "top/p/", "*", false},        {1, "top/", "*", true}};
  EXPECT_EQ(want, tree);
  EXPECT_EQ(rows(), want);
  EXPECT_EQ(selecteduimodule, -1);

  // A double click opens one level; another closes it.
  EXPECT_FALSE(expanded("0"));
  press("0", 1, true);
  EXPECT_TRUE(expanded("0"));
  EXPECT_FALSE(expanded("0:0"));
  press("0", 1, true);
  EXPECT_FALSE(expanded("0"));

  // A right-click selects the row's module and opens the menu.
  press("0", 1, true);
  press("0:0", 3, false);
  ASSERT_GE(selecteduimodule, 0);
  EXPECT_EQ(design[0].modules.name(uimodulelist[uint64_t(selecteduimodule)].module), "pair");
  EXPECT_TRUE(gtk_widget_get_visible(hierarchybrowsermenu));
  gtk_menu_popdown(GTK_MENU(hierarchybrowsermenu));
  wh::pump(50);
  wh::present_layout();
  EXPECT_TRUE(wh::save_png(qelwindow, wh::picture(scratch_.path, "hierarchy_browser.png")));
  std::string text;
  {
    // Toggling the top module is refused with its box.
    press("0", 3, false);
    auto hand = wh::answer_error_box(text, wh::picture(scratch_.path, "hierarchy_refusal.png"));
    const std::string out = captured([] { hierarchybrowserfloorplanmoduletoggle(); });
    ASSERT_TRUE(hand->wait());
    EXPECT_NE(out.find("INFO: Toggling Floorplanning Module Status to OFF for Module top."), std::string::npos) << out;
  }
  EXPECT_EQ(text, "ERROR: Top-level Module's Floorplan Presence cannot be Toggled.\n");
  EXPECT_EQ(selecteduimodule, -1);
  const std::string noselection = captured([] { hierarchybrowserinfo(); });
  EXPECT_NE(noselection.find("ERROR: Invalid UI Module Index."), std::string::npos) << noselection;

  // The data cleared: the rows stay, a right-click finds no module and opens nothing.
  ASSERT_EQ(run("clear_design_data").status, TCL_OK) << result();
  follow_module_changes();
  const std::string out = press("0", 3, false);
  EXPECT_NE(out.find("ERROR: UI Modules do not exist! Cannot Search for UI Module."), std::string::npos) << out;
  EXPECT_NE(out.find("ERROR: Cannot Find UI Module top in UI Module List"), std::string::npos) << out;
  EXPECT_EQ(selecteduimodule, -1);
  EXPECT_FALSE(gtk_widget_get_visible(hierarchybrowsermenu));
}

// The module rows (containers aside) are the tree yosys' `hierarchy -top` walks: every module
// reached from the top at its depth, once per instance path.
TEST_F(HierarchyBrowser, ModuleRowsAreTheTreeYosysWalks) {
  if (std::system("yosys -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "yosys absent";
  ASSERT_EQ(run("load_verilog " + kHier).status, TCL_OK);
  follow_module_changes();
  const ScratchDir dir;
  const std::string command = "yosys -p 'read_liberty -lib " + std::string(TALVO_SOURCE_DIR) +
                              "/tests/data/osu/osu018_stdcells.lib; read_verilog " + kHier +
                              "; hierarchy -top top' > " + dir.file("log") + " 2>&1 < /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << read_file(dir.file("log"));
  // "Top module:  \top", then "Used module:" lines indented four blanks a level.
  std::vector<std::pair<int, std::string>> yosys;
  static const std::regex line("(Top|Used) module:( +)\\\\(\\S+)");
  const std::string log = read_file(dir.file("log"));
  for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it) {
    // The pass walks the tree again after its clean-up: the first walk is the tree.
    if ((*it)[1] == "Top" && !yosys.empty()) break;
    const int blanks = int((*it)[2].length());
    yosys.emplace_back((*it)[1] == "Top" ? 0 : (blanks - 1) / 4, (*it)[3].str());
  }
  ASSERT_FALSE(yosys.empty()) << log;
  std::vector<std::pair<int, std::string>> ours;
  for (const Row& r : rows())
    if (r.hierarchy != "*") ours.emplace_back(r.depth, r.module);
  std::sort(yosys.begin(), yosys.end());
  std::sort(ours.begin(), ours.end());
  EXPECT_EQ(ours, yosys);
}

// The browser's toggle leaves the floorplan that toggle_floorplan_module leaves in a fresh
// process, and the design in the no-placement state.
TEST_F(HierarchyBrowser, ToggleMatchesTheConsoleToggle) {
  const char* init = "initialise_floorplan -utilisation 70 -aspectratio 1";
  ASSERT_EQ(run("load_verilog " + kHier).status, TCL_OK);
  ASSERT_EQ(run(init).status, TCL_OK) << result();
  follow_module_changes();
  press("0", 1, true);
  press("0:0", 3, false);
  ASSERT_GE(selecteduimodule, 0);
  const bool before = plmodule(0, uimodulelist[uint64_t(selecteduimodule)].module).floorplanmodule != 0;
  captured([] { hierarchybrowserfloorplanmoduletoggle(); });
  EXPECT_EQ(placementstate[0], PLACEMENT_NODATA);
  hashref pair;
  ASSERT_TRUE(design[0].modules.find("pair", pair));
  EXPECT_NE(plmodule(0, pair).floorplanmodule != 0, before);
  EXPECT_EQ(rows(), expected_rows());
  const std::string here = run("report_floorplan").out;

  const ScratchDir dir;
  write_file(dir.file("t.tcl"), "load_lef " + kOsuLef + "\nload_verilog " + kHier + "\n" + init +
                                    "\ntoggle_floorplan_module pair\nputs @@\nreport_floorplan\nputs @@\n");
  const std::string command = std::string(TALVO_BINARY_DIR) + "/Talvo -no_gui -qamode -f " + dir.file("t.tcl") +
                              " > " + dir.file("log") + " 2>&1 < /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << read_file(dir.file("log"));
  std::string there = read_file(dir.file("log"));
  const size_t a = there.find("@@\n"), b = there.rfind("@@\n");
  ASSERT_LT(a, b);
  there = there.substr(a + 3, b - a - 3);
  EXPECT_EQ(here, without_colour(there));
}

// The utilisation dialog of one module: a value past the spin button's range shows clamped and OK
// stores what is shown; the core is resized for the new area. The filter dialog refuses before a
// floorplan and runs with its defaults after one.
TEST_F(HierarchyBrowser, OptionsAndFilterDialogs) {
  ASSERT_EQ(run("load_verilog " + kHier).status, TCL_OK);
  std::string text;
  {
    auto hand = wh::answer_error_box(text);
    captured([] { wh::activate("FilterFloorplanModulesAction"); });
    ASSERT_TRUE(hand->wait());
  }
  EXPECT_EQ(text, "ERROR: No Floorplan Data Exists For the Current Flow Step!\n\nCannot Filter Floorplan Modules.\n");
  ASSERT_EQ(run("initialise_floorplan -utilisation 50 -aspectratio 1").status, TCL_OK) << result();
  follow_module_changes();
  const double corearea = coreareax[0] * coreareay[0];
  press("0", 3, false);
  ASSERT_GE(selecteduimodule, 0);
  gtk_menu_popdown(GTK_MENU(hierarchybrowsermenu));
  double shown = 0;
  const std::string out = captured([&] {
    wh::Hand hand([&] {
      GtkWidget* dialog = wh::find_window("floorplanoptionsdialog");
      if (!dialog) return false;
      GtkSpinButton* spin = GTK_SPIN_BUTTON(wh::find_widget(dialog, "utilisationspin"));
      gtk_spin_button_set_value(spin, 250);
      shown = gtk_spin_button_get_value(spin);
      wh::save_png(dialog, wh::picture(scratch_.path, "floorplan_options.png"));
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
      return true;
    });
    hierarchybrowserfloorplanoptions();
    EXPECT_TRUE(hand.done());
  });
  EXPECT_EQ(shown, 100);
  EXPECT_NE(out.find("INFO: Setting Utilisation of Module top to 100.00%"), std::string::npos) << out;
  EXPECT_NE(out.find("INFO: Re-Setting Core Dimensions to ("), std::string::npos) << out;
  // Twice the utilisation: about half the core.
  EXPECT_NEAR(coreareax[0] * coreareay[0] / corearea, 0.5, 0.1);
  EXPECT_EQ(placementstate[0], PLACEMENT_NODATA);
  EXPECT_EQ(selecteduimodule, -1);

  const std::string filtered = captured([&] {
    wh::Hand hand([&] {
      GtkWidget* dialog = wh::find_window("filterfloorplanmodulesdialog");
      if (!dialog) return false;
      wh::save_png(dialog, wh::picture(scratch_.path, "filter_floorplan_modules.png"));
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
      return true;
    });
    wh::activate("FilterFloorplanModulesAction");
    EXPECT_TRUE(hand.done());
  });
  EXPECT_NE(filtered.find("DEBUG: toggleoutnocellgroupsvalue = 1\nDEBUG: toggleoutbysizevalue = 0\n"
                          "DEBUG: minimumcellsizevalue = 10\n"),
            std::string::npos)
      << filtered;
  EXPECT_EQ(rows(), expected_rows());
  EXPECT_EQ(placementstate[0], PLACEMENT_NODATA);
}

}  // namespace

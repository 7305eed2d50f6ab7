// The multi-step comparison of two timing paths: the adder placed in two flow steps, a path read
// into each by the STA report reader, the second with a buffer more. The dialog picks them, the
// console lists the difference, the path canvas draws it.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "../placement/placement_session.h"
#include "gui/gui_actions.h"
#include "gui/gui_state.h"
#include "gui/multipath_view.h"
#include "gui/path_view.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "timing/outside/outside_annotation.h"
#include "timing/outside/sta_report_reader.h"
#include "window_harness.h"

namespace {

namespace wh = window_harness;

// A report of one path through the given points (name, cell, stage delay).
std::string report(const std::vector<std::array<std::string, 3>>& points) {
  std::string s =
      "Startpoint: adder/AND2X1_1 (rising edge-triggered flip-flop clocked by clk)\nEndpoint: OAI21X1_46 (rising edge-triggered flip-flop clocked "
      "by clk)\nPath Group: clk\nPath Type: max\n\n  Point                                    Incr       Path\n"
      "  -----------------------------------------------------------\n"
      "  clock clk (rise edge)                    0.00       0.00\n"
      "  clock network delay (ideal)              0.00       0.00\n"
      "  input external delay                     0.00       0.00 f\n";
  double path = 0;
  for (const auto& p : points) {
    path += std::stod(p[2]);
    char line[512];
    snprintf(line, sizeof line, "  %s (%s) %s %.2f r\n", p[0].c_str(), p[1].c_str(), p[2].c_str(), path);
    s += line;
  }
  char tail[512];
  snprintf(tail, sizeof tail,
           "  data arrival time %.2f\n\n  clock clk (rise edge) 5.00 5.00\n  data required time 4.90\n"
           "  -----------------------------------------------------------\n  data required time 4.90\n"
           "  data arrival time -%.2f\n  -----------------------------------------------------------\n"
           "  slack (MET) %.2f\n\n",
           path, path, 4.9 - path);
  return s + tail;
}

class MultiPathView : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    if (!wh::start()) GTEST_SKIP() << "no virtual display";
    use_osu();
  }
  void TearDown() override {
    if (qelwindow) run("set_ui_mode singlepath");
    multipathstate = 0;
    PlacementSession::TearDown();
  }
  // The adder in `step` and the report's path in its records.
  void load_step(int step, const std::string& text) {
    ASSERT_EQ(run("set_flowstep " + std::to_string(step)).status, TCL_OK);
    ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
    const std::string file = scratch_.file("sta" + std::to_string(step) + ".txt");
    write_file(file, text);
    const uint64_t n = processSTAreport(file, step, 1, 0);
    ASSERT_NE(n, OUTSIDE_READ_FAILED);
    if (gatepinnum(step) == 0) init_gatepinhash(step, n);
    ASSERT_NE(processSTAreport(file, step, 2, gatepinnum(step)), OUTSIDE_READ_FAILED);
    ASSERT_EQ(numpaths(step), 1u);
    staloaded[step] = 1;
  }
  // Answers the comparison dialog: the two step names and path numbers, then OK (or Cancel).
  std::unique_ptr<wh::Hand> answer(const char* first, const char* second, const std::string& png = "",
                                   bool cancel = false) {
    return std::make_unique<wh::Hand>([=] {
      GtkWidget* d = wh::find_window("twopathdiffdialog");
      if (!d) return false;
      auto choose = [&](const char* widget, const char* text) {
        GtkComboBox* combo = GTK_COMBO_BOX(wh::find_widget(d, widget));
        GtkTreeModel* model = gtk_combo_box_get_model(combo);
        GtkTreeIter it;
        int i = 0;
        for (bool ok = gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it), ++i) {
          gchar* t = nullptr;
          gtk_tree_model_get(model, &it, 0, &t, -1);
          if (text && std::string(t) == text) gtk_combo_box_set_active(combo, i);
          g_free(t);
        }
      };
      choose("twopathdiffflowstep1combobox", first);
      choose("twopathdiffflowstep2combobox", second);
      if (!png.empty()) wh::save_png(d, png);
      gtk_dialog_response(GTK_DIALOG(d), cancel ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_OK);
      return true;
    });
  }
  std::string draw(const std::string& png = "") {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, rhscanvasWidth, rhscanvasHeight);
    cairo_t* cr = cairo_create(s);
    const std::string out = without_colour(captured([&] { draw_path_view(cr); }));
    cairo_destroy(cr);
    if (!png.empty()) cairo_surface_write_to_png(s, wh::picture(scratch_.path, png).c_str());
    cairo_surface_destroy(s);
    return out;
  }
};

TEST_F(MultiPathView, BufferedPathAgainstThePlainOne) {
  const std::string header =
      "Dumping Diff-erences between Paths 1 (Placement) and 1 (Clock Synthesis)\n" + std::string(76, '-') + "\n";
  // No timing data anywhere: the box, no dialog.
  for (int s = 0; s < 6; ++s) staloaded[s] = 0;
  ASSERT_TRUE(wh::activate("multiStepToolModeAction"));
  std::string text;
  {
    auto hand = wh::answer_error_box(text);
    gtk_button_clicked(GTK_BUTTON(vpaths[1]));
    EXPECT_TRUE(hand->wait());
  }
  EXPECT_EQ(text, "ERROR: Insufficient Design Data in Memory.\n\nPlease Load STA Report Data.");

  load_step(1, report({{{"adder/AND2X1_1/Y", "AND2X1", "0.15"}},
                       {{"adder/OAI21X1_46/A", "OAI21X1", "0.10"}}}));
  load_step(3, report({{{"adder/AND2X1_1/Y", "AND2X1", "0.15"}},
                       {{"adder/AND2X1_43/A", "AND2X1", "0.10"}},
                       {{"adder/AND2X1_43/Y", "AND2X1", "0.12"}},
                       {{"adder/OAI21X1_46/A", "OAI21X1", "0.10"}}}));

  // The same path twice: only the header.
  {
    auto hand = answer("Placement", "Placement", wh::picture(scratch_.path, "two_path_diff_dialog.png"));
    gtk_button_clicked(GTK_BUTTON(vpaths[1]));
    EXPECT_TRUE(hand->wait());
  }
  EXPECT_EQ(multipathstate, 2);
  EXPECT_EQ(draw(), "Dumping Diff-erences between Paths 1 (Placement) and 1 (Placement)\n" + std::string(76, '-') + "\n");

  // The buffered one: the buffer's two pins, in the second column.
  {
    auto hand = answer("Placement", "Clock Synthesis");
    gtk_button_clicked(GTK_BUTTON(vpaths[1]));
    EXPECT_TRUE(hand->wait());
  }
  EXPECT_EQ(currentfirstpathflowstep, 1);
  EXPECT_EQ(currentsecondpathflowstep, 3);
  EXPECT_EQ(draw("two_path_diff.png"), header + "+ 1: adder/AND2X1_43/A\n+ 2: adder/AND2X1_43/Y\n");
  wh::pump(50);
  EXPECT_TRUE(wh::save_png(qelwindow, wh::picture(scratch_.path, "multipath_view.png")));

  // Cancel and an empty combo box keep the comparison.
  {
    auto hand = answer("Placement", "Placement", "", true);
    gtk_button_clicked(GTK_BUTTON(vpaths[1]));
    EXPECT_TRUE(hand->wait());
  }
  EXPECT_EQ(currentsecondpathflowstep, 3);
  std::string out;
  {
    auto hand = answer("Placement", nullptr);
    out = without_colour(captured([&] {
      gtk_button_clicked(GTK_BUTTON(vpaths[1]));
      EXPECT_TRUE(hand->wait());
    }));
  }
  EXPECT_NE(out.find("ERROR: Please specify two Flow Steps.\n"), std::string::npos);
  EXPECT_EQ(currentsecondpathflowstep, 3);

  // The find variant: the most similar path of the second step, its similarity lines printed.
  {
    auto hand = answer("Clock Synthesis", "Placement");
    out = without_colour(captured([&] {
      gtk_button_clicked(GTK_BUTTON(vpaths[0]));
      EXPECT_TRUE(hand->wait());
    }));
  }
  EXPECT_EQ(currentfirstpathflowstep, 3);
  EXPECT_EQ(currentsecondpath, 0u);
  EXPECT_FALSE(out.empty());
  EXPECT_EQ(draw(), "Dumping Diff-erences between Paths 1 (Clock Synthesis) and 1 (Placement)\n" +
                        std::string(76, '-') + "\n- 1: adder/AND2X1_43/A\n- 2: adder/AND2X1_43/Y\n");

  // Timing data gone: the placeholder, no listing.
  staloaded[1] = 0;
  EXPECT_EQ(draw(), "");
  staloaded[3] = 0;
}

}  // namespace

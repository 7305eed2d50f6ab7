// set_ui_currentpath over the adder's ten longest-delay paths, and the path-offset dialog: its
// guard box, and a range that keeps its first path when the step holds fewer than ten paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "../placement/placement_session.h"
#include "gui/gui_state.h"
#include "gui/path_view.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "timing/reports/path_display_list.h"
#include "window_harness.h"

namespace {

namespace wh = window_harness;

class PathSelection : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    use_osu();
  }
  void timed_adder(int paths) {
    ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
    ASSERT_EQ(run("load_lib {{" + kDesignData + "osu/osu018_stdcells.lib}}").status, TCL_OK);
    ASSERT_EQ(run("set_input_delay 0 [all_inputs]").status, TCL_OK);
    ASSERT_EQ(run("set_output_delay 0 [all_outputs]").status, TCL_OK);
    ASSERT_EQ(run("report_timing -corner 0 -longest").status, TCL_OK);
    ASSERT_EQ(run("report_top_longest_delay_paths -paths " + std::to_string(paths)).status, TCL_OK) << result();
  }
};

TEST_F(PathSelection, CurrentPathCommand) {
  timed_adder(10);
  struct Case {
    const char* value;
    int status;
    const char* line;
    uint64_t current;  // the path shown afterwards
  };
  const Case cases[] = {{"0", TCL_ERROR, "ERROR: currentpathvalue must be greater than 0.", 0},
                        {"abc", TCL_ERROR, "ERROR: TCL Error reading currentpathvalue.", 0},
                        {"3", TCL_OK, "INFO: Setting Current Path to 2.", 2},
                        {"11", TCL_ERROR, "ERROR: Path 10 Delay Data are not available!", 2}};
  for (const Case& c : cases) {
    const Result r = run(std::string("set_ui_currentpath ") + c.value);
    EXPECT_EQ(r.status, c.status) << c.value;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << c.value << "\n" << r.out;
    // Refusals keep the path chosen before.
    EXPECT_EQ(currentpath, c.current) << c.value;
  }
  EXPECT_FALSE(pathdrawbuffer.empty());
  EXPECT_NE(run("set_ui_currentpath").status, TCL_OK);
}

TEST_F(PathSelection, OffsetDialogRange) {
  if (!wh::start()) GTEST_SKIP() << "no virtual display";
  std::string text;
  {
    auto hand = wh::answer_error_box(text);
    wh::activate("SetPathOffsetAction");
    ASSERT_TRUE(hand->wait());
  }
  EXPECT_EQ(text, "No STA Paths in Memory for the current EDA Flow Step.\n\nPlease load an STA Report file first.");
  // Five paths of a report: one page, whose first path the range still holds.
  ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
  design[0].paths.resize(5);
  currentpathoffset = 0;
  wh::activate("SetPathOffsetAction");
  wh::pump(30);
  GtkWidget* dialog = wh::find_window("pathoffsetdialog");
  ASSERT_NE(dialog, nullptr);
  GtkSpinButton* spin = GTK_SPIN_BUTTON(wh::find_widget(dialog, "pathoffsetspin"));
  double lo = 0, hi = 0;
  gtk_spin_button_get_range(spin, &lo, &hi);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 1);
  EXPECT_EQ(gtk_spin_button_get_value(spin), 1);
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  EXPECT_EQ(currentpathoffset, 0);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(vpaths[0])), "Path 1");
  design[0].paths.clear();
}

}  // namespace

namespace {

struct Rgb8 {
  int r, g, b;
};
Rgb8 at(cairo_surface_t* s, int x, int y) {
  const unsigned char* d = cairo_image_surface_get_data(s);
  const uint32_t v = *reinterpret_cast<const uint32_t*>(d + y * cairo_image_surface_get_stride(s) + 4 * x);
  return {int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
}

cairo_surface_t* path_picture() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, rhscanvasWidth, rhscanvasHeight);
  cairo_t* cr = cairo_create(s);
  draw_path_view(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  return s;
}

// The path of the adder on the 10 x 10 grid: the background, the start port's box at (3, 0.5),
// and the placeholder while the step holds no timing data.
TEST_F(PathSelection, PathCanvasShapesAtGridPositions) {
  const int W = rhscanvasWidth, H = rhscanvasHeight;
  rhscanvasWidth = 380, rhscanvasHeight = 320;
  timed_adder(10);
  const int saved = kessomode;
  kessomode = 0;
  const int sta = staloaded[0];
  staloaded[0] = 0;
  cairo_surface_t* empty = path_picture();
  const Rgb8 bg = at(empty, 2, 150);
  EXPECT_NEAR(bg.r, 0.3 * 255, 1);
  EXPECT_NEAR(bg.g, 0.4 * 255, 1);
  cairo_surface_destroy(empty);
  staloaded[0] = sta;
  ASSERT_EQ(run("set_ui_currentpath 1").status, TCL_OK);
  ASSERT_FALSE(pathdrawbuffer.empty());
  cairo_surface_t* s = path_picture();
  cairo_surface_write_to_png(s, wh::picture(scratch_.path, "path_view.png").c_str());
  const Rgb8 corner = at(s, 2, 300);
  EXPECT_NEAR(corner.r, 0.15 * 255, 1);
  EXPECT_NEAR(corner.g, 0.08 * 255, 1);
  // Port boxes, driving-pin triangles and wires each show in their colour.
  int port = 0, pin = 0, wire = 0;
  for (int y = 0; y < rhscanvasHeight; ++y)
    for (int x = 0; x < rhscanvasWidth; ++x) {
      const Rgb8 p = at(s, x, y);
      port += p.r == 255 && std::abs(p.g - 179) <= 1 && std::abs(p.b - 77) <= 1;
      pin += p.r == 0 && p.g == 255 && std::abs(p.b - 77) <= 1;
      wire += p.r == 0 && std::abs(p.g - 128) <= 1 && std::abs(p.b - 230) <= 1;
    }
  EXPECT_GT(port, 10);
  EXPECT_GT(pin, 10);
  EXPECT_GT(wire, 100);
  // The first entry sits at (3, 0.5): a port's box starts an eighth of a unit left of it.
  int X = 0, Y = 0;
  path_grid_point(3.0, 0.5, X, Y);
  EXPECT_EQ(X, 114);
  EXPECT_EQ(Y, 16);
  cairo_surface_destroy(s);
  kessomode = saved;
  rhscanvasWidth = W, rhscanvasHeight = H;
}

TEST(PathColumns, NodesWithoutWireLengthsStepEvenly) {
  const int direction[4] = {-1, 1, -1, 1}, component[4] = {0, 1, 1, 1};
  const double lengths[4] = {0, 0, 0, 0};
  std::vector<double> x, y;
  getpathnodexy(x, y, 4, direction, component, lengths, 0.3, 0);
  EXPECT_EQ(y, (std::vector<double>{1, 1, 0.5, 0.5}));
  ASSERT_EQ(x.size(), 4u);
  EXPECT_DOUBLE_EQ(x[0], 0.3);
  EXPECT_DOUBLE_EQ(x[1], 0.3);
  EXPECT_DOUBLE_EQ(x[2], 0.1);
  EXPECT_DOUBLE_EQ(x[3], 0.1);
}

}  // namespace

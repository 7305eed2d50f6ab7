// The highlight actions in the window and the marks in the layout view: the refusal boxes, the
// entry dialog, and pixels that change only on the mapped outlines of what is marked, towards
// the kind's colour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "../../common/shared_data.h"
#include "../placement/placement_session.h"
#include "netlist/tables/design_tables.h"
#include "netlist/design/placeable_modules.h"
#include "gui/highlights.h"
#include "gui/view_mapping.h"
#include "netlist/design/design_state.h"
#include "placement/clustering/mlclusters.h"
#include "window_harness.h"
#include "window_session.h"

namespace {

namespace wh = window_harness;

struct Rgb {
  int r, g, b;
};
Rgb pixel(cairo_surface_t* s, int x, int y) {
  const unsigned char* data = cairo_image_surface_get_data(s);
  const uint32_t v = *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(s) + 4 * x);
  return {int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
}

struct Mark {
  CanvasShape s;
  int kind;
};
// The marks of the highlight list as the view maps them.
std::vector<Mark> mapped_marks() {
  const ViewParams p = current_view_params();
  const ViewMapping m = compute_view_mapping(p);
  std::vector<Mark> marks;
  std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
  for (const drawbuffer_record& e : highlightdrawbuffer) marks.push_back({map_box(p, m, e.x, e.y, e.width, e.height), e.kind});
  return marks;
}
struct MarkDiff {
  int changed = 0, stray = 0;
  int towards[3] = {0, 0, 0};  // yellow, green, red
};
// Pixels that differ between the unmarked and the marked frame: those off every mark's outline
// (within a pixel) are stray; the others are counted by the colour they moved towards.
MarkDiff diff_marks(cairo_surface_t* plain, cairo_surface_t* marked, const std::vector<Mark>& marks) {
  auto near_outline = [](const CanvasShape& s, int x, int y) {
    const bool inx = x >= s.X - 1 && x <= s.X + s.A + 1, iny = y >= s.Y - 1 && y <= s.Y + s.B + 1;
    const bool onx = std::abs(x - s.X) <= 1 || std::abs(x - (s.X + s.A)) <= 1;
    const bool ony = std::abs(y - s.Y) <= 1 || std::abs(y - (s.Y + s.B)) <= 1;
    return (onx && iny) || (ony && inx);
  };
  MarkDiff d;
  const int W = cairo_image_surface_get_width(plain), H = cairo_image_surface_get_height(plain);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const Rgb a = pixel(plain, x, y), b = pixel(marked, x, y);
      if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
      ++d.changed;
      const Mark* on = nullptr;
      for (const Mark& k : marks)
        if (near_outline(k.s, x, y)) on = &k;
      if (!on) {
        ++d.stray;
        continue;
      }
      // Yellow over light pixels lowers only their blue.
      if (b.r >= a.r && b.g >= a.g && b.b <= a.b + 1 && (b.r > a.r || b.g > a.g || b.b < a.b)) ++d.towards[0];
      if (b.g > a.g && b.r <= a.r + 1) ++d.towards[1];
      if (b.r > a.r && b.g <= a.g + 1) ++d.towards[2];
    }
  return d;
}

class HighlightWindow : public WindowSession {
 protected:
  void SetUp() override {
    WindowSession::SetUp();
    if (IsSkipped()) return;
    run("clear_highlights");
  }
  void TearDown() override {
    run("clear_highlights");
    run("remove_RH_groups");
    WindowSession::TearDown();
  }
  std::string png(const std::string& name) { return wh::picture(scratch_.path, name); }
};

TEST_F(HighlightWindow, RefusalBoxesAndTheEntryDialog) {
  // No design: the refusal box, and nothing asked.
  std::string text;
  {
    auto hand = wh::answer_error_box(text, png("refusal.png"));
    const std::string out = captured([] { wh::activate("HighlightComponentAction"); });
    ASSERT_TRUE(hand->wait());
    EXPECT_NE(out.find("ERROR: No VERILOG Netlist Loaded For the Current Flow Step."), std::string::npos) << out;
  }
  EXPECT_EQ(text, "ERROR: No VERILOG Netlist Loaded For the Current Flow Step.\n");
  EXPECT_EQ(wh::find_window("highlightcomponentdialog"), nullptr);

  ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
  // Without cell groups the cluster action refuses with its box.
  {
    auto hand = wh::answer_error_box(text);
    captured([] { wh::activate("HighlightClusterAction"); });
    ASSERT_TRUE(hand->wait());
  }
  EXPECT_EQ(text,
            "ERROR: Module Groups do NOT exist!\n\nYou must Extract Groups and run Global Group-Based Clustered "
            "Placement\n to be able to highlight a Cluster.\n");

  // A name that is no component: the console line, the dialog gone, the refusal box.
  wh::activate("HighlightComponentAction");
  wh::pump(50);
  GtkWidget* dialog = wh::find_window("highlightcomponentdialog");
  ASSERT_NE(dialog, nullptr);
  gtk_entry_set_text(GTK_ENTRY(wh::find_widget(dialog, "highlightcomponentdialogentry")), "nope");
  EXPECT_TRUE(wh::save_png(dialog, png("highlight_component_dialog.png")));
  {
    auto hand = wh::answer_error_box(text);
    const std::string out = captured([&] { gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK); });
    ASSERT_TRUE(hand->wait());
    EXPECT_NE(out.find("ERROR: Specified Component nope does not exist!"), std::string::npos) << out;
  }
  EXPECT_EQ(text, "ERROR: Specified Component does not exist!\n");
  EXPECT_EQ(wh::find_window("highlightcomponentdialog"), nullptr);
  EXPECT_EQ(run("list_highlights").out, "");

  // Cancel marks nothing; OK on a real name marks it.
  wh::activate("HighlightComponentAction");
  wh::pump(20);
  dialog = wh::find_window("highlightcomponentdialog");
  ASSERT_NE(dialog, nullptr);
  gtk_entry_set_text(GTK_ENTRY(wh::find_widget(dialog, "highlightcomponentdialogentry")), "adder/XOR2X1_10");
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  EXPECT_EQ(run("list_highlights").out, "");
  wh::activate("HighlightComponentAction");
  wh::pump(20);
  dialog = wh::find_window("highlightcomponentdialog");
  ASSERT_NE(dialog, nullptr);
  gtk_entry_set_text(GTK_ENTRY(wh::find_widget(dialog, "highlightcomponentdialogentry")), "adder/XOR2X1_10");
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  EXPECT_NE(run("list_highlights").out.find("\nadder/XOR2X1_10\n"), std::string::npos);
  EXPECT_EQ(wh::find_window("highlightcomponentdialog"), nullptr);
  // Clear Highlights empties the list.
  wh::activate("ClearHighlightsAction");
  EXPECT_EQ(run("list_highlights").out, "");
}

// Cells, a violating radiation-hardened member and a multi-level cluster marked: the frame
// differs from the unmarked one only within a pixel of the marks' mapped outlines, each towards
// its colour; after a move and a redraw the outline follows the cell.
TEST_F(HighlightWindow, MarksChangeOnlyTheirOutlines) {
  ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
  ASSERT_EQ(run("set_ui_draw_componentsmetallayers 0").status, TCL_OK);
  ASSERT_EQ(run("create_mlcluster {adder/AOI21X1_66 (component) adder/OAI21X1_23 (component)}").status, TCL_OK);
  // The cluster's box as a placement run would have given it.
  mlclusters[0][0].x = 200, mlclusters[0][0].y = 150, mlclusters[0][0].width = 120, mlclusters[0][0].height = 90;
  ASSERT_EQ(run("create_RH_group -name g1 -members {adder/AND2X1_43 adder/OR2X1_4}").status, TCL_OK) << result();
  ASSERT_EQ(run("set_RH_group_spacing -name g1 -min 100 -max 1000").status, TCL_OK) << result();
  ASSERT_EQ(run("redraw").status, TCL_OK);
  cairo_surface_t* plain = wh::paint_layout();
  cairo_surface_write_to_png(plain, png("layout_plain.png").c_str());

  ASSERT_EQ(run("highlight_component adder/XOR2X1_10").status, TCL_OK);
  ASSERT_EQ(run("highlight_component adder/NOR2X1_45").status, TCL_OK);
  ASSERT_EQ(run("highlight_RH_groups -name g1").status, TCL_OK);
  ASSERT_EQ(run("highlight_mlcluster 0").status, TCL_OK);
  cairo_surface_t* marked = wh::paint_layout();
  cairo_surface_write_to_png(marked, png("layout_highlights.png").c_str());

  const ViewParams p = current_view_params();
  const ViewMapping m = compute_view_mapping(p);
  ASSERT_TRUE(m.valid);
  const std::vector<Mark> marks = mapped_marks();
  ASSERT_EQ(marks.size(), 5u);
  EXPECT_EQ(marks[2].kind, HIGHLIGHT_RH_VIOLATOR);
  const MarkDiff diff = diff_marks(plain, marked, marks);
  const int changed = diff.changed, stray = diff.stray;
  const int* towards = diff.towards;
  EXPECT_GT(changed, 50);
  EXPECT_EQ(stray, 0);
  EXPECT_GT(towards[0], 10);
  EXPECT_GT(towards[2], 4);

  // The outline follows the cell after a move and a redraw.
  ASSERT_EQ(run("set_component_location -coordinate {150 100} -orientation N adder/XOR2X1_10").status, TCL_OK);
  ASSERT_EQ(run("redraw").status, TCL_OK);
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    EXPECT_DOUBLE_EQ(highlightdrawbuffer[0].x, 150);
    EXPECT_DOUBLE_EQ(highlightdrawbuffer[0].y, 100);
  }
  cairo_surface_t* moved = wh::paint_layout();
  const CanvasShape s = map_box(p, m, 150, 100, 5.6, 10);
  const Rgb corner = pixel(moved, s.X, s.Y + s.B / 2);
  EXPECT_GT(corner.r, 150);
  EXPECT_GT(corner.g, 150);
  cairo_surface_destroy(moved);
  cairo_surface_destroy(plain);
  cairo_surface_destroy(marked);
}

// aes_core's structural groups: a member's cluster box (kind 11) changes the frame only on its
// mapped outline, towards yellow.
TEST_F(HighlightWindow, ClusterBoxChangesOnlyItsOutline) {
  const std::string netlist = shared_data_dir() + "/tau2015/aes_core/aes_core.v";
  if (shared_data_dir().empty() || !file_exists(netlist)) GTEST_SKIP() << "aes_core absent";
  clear_design_and_library();
  ASSERT_EQ(run("load_lef {" + kNangateLefs + "}").status, TCL_OK) << result();
  ASSERT_EQ(run("load_verilog " + netlist).status, TCL_OK) << result();
  ASSERT_EQ(run("set_groupsmaxsize 32").status, TCL_OK);
  ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK) << result();
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK) << result();
  const DesignStep& d = design[0];
  const plmodule_record& top = plmodule(0, d.topmodule);
  size_t g = 0;
  while (g < top.cellgroups.size() && (top.cellgroups[g].level != 0 || top.cellgroups[g].members.empty())) ++g;
  ASSERT_LT(g, top.cellgroups.size());
  const std::string member = d.components.name(top.cellgroups[g].members[0]);
  ASSERT_EQ(run("set_component_location -coordinate {10 10} -orientation N " + member).status, TCL_OK) << result();
  ASSERT_EQ(run("set_ui_draw_componentsmetallayers 0").status, TCL_OK);
  ASSERT_EQ(run("redraw").status, TCL_OK);
  cairo_surface_t* plain = wh::paint_layout();
  ASSERT_EQ(run("highlight_cluster " + member).status, TCL_OK) << result();
  cairo_surface_t* marked = wh::paint_layout();
  cairo_surface_write_to_png(marked, png("layout_cluster_box.png").c_str());
  const std::vector<Mark> marks = mapped_marks();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].kind, HIGHLIGHT_CELLGROUP_CLUSTER);
  const MarkDiff diff = diff_marks(plain, marked, marks);
  EXPECT_GT(diff.changed, 8);
  EXPECT_EQ(diff.stray, 0);
  EXPECT_GT(diff.towards[0], diff.changed / 2);
  cairo_surface_destroy(plain);
  cairo_surface_destroy(marked);
}

}  // namespace

// The window under a virtual display: the EPFL adder floorplanned, its pins placed and its cells
// put into rows, redrawn and exported; the PNG shows the die, core, row, cell and pin colours at
// the pixels the view mapping gives.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "../placement/placement_session.h"
#include "gui/view_mapping.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/displaylist/drawbuffer_builders.h"
#include "timing/reports/path_display_list.h"
#include "xvfb_display.h"

namespace {
struct Pixel {
  int r, g, b;
};

Pixel pixel_at(cairo_surface_t* s, int x, int y) {
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const uint32_t v = *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
  return {int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
}

bool near(const Pixel& p, const Pixel& want) {
  return std::abs(p.r - want.r) <= 3 && std::abs(p.g - want.g) <= 3 && std::abs(p.b - want.b) <= 3;
}

struct Placed {
  std::string name;
  double x, y, w, h;
};

class GuiWindow : public PlacementSession {
 protected:
  // Runs the adder flow here: floorplan, pins, and cells packed from the left of each row up to
  // half its width (the right half stays empty). `flow` gets the same steps as a script for the
  // window process, `placed` the cells' boxes.
  void place_adder(std::string& flow, std::vector<Placed>& placed) {
    const std::string verilog = std::string(TALVO_SOURCE_DIR) + "/examples/adder_osu018.v";
    use_osu();
    const std::string steps[] = {"load_verilog " + verilog,
                                 "initialise_floorplan -utilisation 70 -aspectratio 1 -dietocoreoffset {10 10}",
                                 "io_place"};
    flow.clear();
    for (const std::string& line : steps) {
      ASSERT_EQ(run(line).status, TCL_OK) << line;
      flow += line + "\n";
    }
    const int fs = currentflowstep;
    ASSERT_GT(dieareax[fs], 0);
    // The rows of the core (made by the first placement command).
    ASSERT_GT(plsite.height, 0);
    std::vector<defrows_record> corerows;
    for (double y = coreyoffset[fs]; y + plsite.height <= coreyoffset[fs] + coreareay[fs] + 1e-9; y += plsite.height) {
      defrows_record r;
      r.x = corexoffset[fs], r.y = y, r.width = coreareax[fs], r.height = plsite.height;
      corerows.push_back(r);
    }
    ASSERT_FALSE(corerows.empty());

    std::ostringstream placement;
    const auto& comps = design[fs].components;
    size_t row = 0;
    double cx = corerows[0].x;
    comps.for_each([&](hashref, const auto& slot) {
      if (row >= corerows.size() || slot.rec.libcell.none()) return;
      const libcell_record& cell = library.libhash[slot.rec.libcell];
      const defrows_record* r = &corerows[row];
      if (cx + cell.width > r->x + r->width / 2) {
        if (++row >= corerows.size()) return;
        r = &corerows[row];
        cx = r->x;
      }
      placement << "set_component_location -coordinate {" << cx << " " << r->y << "} -orientation N {" << slot.name
                << "}\n";
      placed.push_back({slot.name, cx, r->y, cell.width, cell.height});
      cx += cell.width;
    });
    ASSERT_GT(placed.size(), 100u);
    ASSERT_EQ(run(placement.str()).status, TCL_OK);
    ASSERT_FALSE(design[fs].rows.empty());
    flow += placement.str();
  }
  // Runs a script in the window process on the virtual display.
  void run_window(const XvfbDisplay& x, const std::string& text, std::string& log) {
    const std::string binary = std::string(TALVO_BINARY_DIR) + "/Talvo";
    const std::string script = scratch_.file("flow.tcl");
    write_file(script, text);
    const std::string logfile = scratch_.file("log.txt");
    const std::string command = "DISPLAY=" + x.display() + " timeout 120 " + binary + " -qamode -f " + script +
                                " > " + logfile + " 2>&1 < /dev/null";
    const int status = std::system(command.c_str());
    log = read_file(logfile);
    ASSERT_EQ(status, 0) << log;
  }
};

// The window's description and pictures come from the program's own folders, not from the
// folder it was started in.
TEST(GuiStart, WindowOpensFromAnyWorkingFolder) {
  const std::string binary = std::string(TALVO_BINARY_DIR) + "/Talvo";
  if (access(binary.c_str(), X_OK) != 0) GTEST_SKIP() << "no built binary";
  XvfbDisplay x;
  if (!x.available()) GTEST_SKIP() << "Xvfb is not available";
  const ScratchDir dir;
  write_file(dir.file("s.tcl"), "puts \"script ran\"\nexit\n");
  const std::string log = dir.file("log.txt");
  const std::string command = "cd " + dir.path + " && DISPLAY=" + x.display() + " timeout 60 " + binary +
                              " -qamode -f s.tcl > " + log + " 2>&1 < /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << read_file(log);
  const std::string out = read_file(log);
  EXPECT_NE(out.find("Starting Talvo GUI..."), std::string::npos) << out;
  EXPECT_NE(out.find("script ran"), std::string::npos) << out;
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
}

TEST_F(GuiWindow, AdderScreenshotShowsTheLayoutAtMappedPixels) {
  const std::string binary = std::string(TALVO_BINARY_DIR) + "/Talvo";
  if (access(binary.c_str(), X_OK) != 0) GTEST_SKIP() << "no built binary";
  XvfbDisplay x;
  if (!x.available()) GTEST_SKIP() << "Xvfb is not available";

  // The same flow in this process, for the geometry the probes need.
  std::string flow;
  std::vector<Placed> placed;
  place_adder(flow, placed);
  if (HasFatalFailure()) return;
  const int fs = currentflowstep;
  // The pins' rectangles, from the display list built here.
  std::vector<drawbuffer_record> pins;
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    rebuild_drawbuffer(fs);
    if (drawbuffer)
      for (const drawbuffer_record& e : *drawbuffer)
        if (e.kind == DRAW_PIN) pins.push_back(e);
    clear_drawbuffer();
  }
  ASSERT_FALSE(pins.empty());

  const std::string png = scratch_.file("out.png");
  std::string log;
  run_window(x,
             "load_lef " + kOsuLef + "\n" + flow + "set_ui_draw_componentsmetallayers 0\nredraw\nexport_screenshot " +
                 png +
                 "\n# A file that cannot be written is an error, not a silent success.\n"
                 "if {![catch {export_screenshot /nonexistent-dir/x.png}]} { error \"unwritable accepted\" }\n"
                 "exit\n",
             log);
  if (HasFatalFailure()) return;
  EXPECT_NE(log.find("ERROR: Cannot Write Screenshot File \"/nonexistent-dir/x.png\""), std::string::npos);

  cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << log;
  const int W = cairo_image_surface_get_width(image), H = cairo_image_surface_get_height(image);
  // The canvas asks for 650 x 600 at least.
  EXPECT_GE(W, 650);
  EXPECT_GE(H, 600);

  ViewParams p;
  p.width = W;
  p.height = H;
  p.diex = dieareax[fs];
  p.diey = dieareay[fs];
  const ViewMapping m = compute_view_mapping(p);
  ASSERT_TRUE(m.valid);
  const Pixel diecolour{64, 64, 64}, corecolour{26, 26, 26}, rowcolour{255, 128, 128}, cellcolour{255, 204, 179},
      pincolour{255, 179, 77}, black{0, 0, 0};
  int probes = 0;
  auto expect_at = [&](int px, int py, const Pixel& want, const char* what) {
    ASSERT_TRUE(px >= 0 && px < W && py >= 0 && py < H) << what;
    const Pixel got = pixel_at(image, px, py);
    EXPECT_TRUE(near(got, want)) << what << " at (" << px << ", " << py << "): " << got.r << "," << got.g << ","
                                 << got.b;
    ++probes;
  };

  // Die: between its lower left corner and the core.
  const CanvasShape die = map_box(p, m, 0, 0, p.diex, p.diey);
  const CanvasShape core = map_box(p, m, corexoffset[fs], coreyoffset[fs], coreareax[fs], coreareay[fs]);
  ASSERT_GT(core.X - die.X, 6);
  expect_at((die.X + core.X) / 2, die.Y + die.B / 2, diecolour, "die left margin");
  expect_at(die.X + die.A - (core.X - die.X) / 2, die.Y + die.B / 2, diecolour, "die right margin");
  // Beyond the die: the black background.
  expect_at(W - 3, H - 3, black, "background");
  // Rows: their lower edge in the empty right half; the core between two edges.
  const auto& rows = design[fs].rows;
  for (size_t i : {size_t(1), rows.size() / 2, rows.size() - 2}) {  // the outer edges lie on the core outline
    const defrows_record& r = rows[i];
    const CanvasShape c = map_box(p, m, r.x + 0.75 * r.width, r.y, 0, r.height);
    expect_at(c.X, c.Y, rowcolour, "row edge");
    expect_at(c.X, c.Y + c.B / 2, corecolour, "core inside a row");
  }
  // Cells: inside each box, clear of its outline and of a centred name.
  for (size_t k = 0; k < placed.size(); k += placed.size() / 10) {
    const Placed& c = placed[k];
    const CanvasShape s = map_box(p, m, c.x, c.y, c.w, c.h);
    ASSERT_GT(s.A, 4);
    expect_at(s.X + 2, s.Y + s.B / 4, cellcolour, c.name.c_str());
  }
  // Pins: a pin box of a few pixels shows its fill; a smaller one at least its outline, which
  // is neither the die's nor the core's grey.
  int pinprobes = 0;
  for (const drawbuffer_record& pin : pins) {
    const CanvasShape s = map_box(p, m, pin.x, pin.y, pin.width, pin.height);
    if (s.A < 1 || s.B < 1 || pinprobes >= 4) continue;
    if (s.A >= 6 && s.B >= 6) {
      expect_at(s.X + s.A / 2, s.Y + s.B / 2, pincolour, pin.name.c_str());
    } else {
      const Pixel got = pixel_at(image, s.X, s.Y);
      EXPECT_FALSE(near(got, diecolour) || near(got, corecolour)) << "pin " << pin.name << " not drawn";
      ++probes;
    }
    ++pinprobes;
  }
  EXPECT_GE(probes, 20);
  cairo_surface_destroy(image);
  clear_design_and_library();
}

// Distance from a point to a segment, pixels.
double segment_distance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
  const double t = len > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len, 0.0, 1.0) : 0.0;
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// The outline of a canvas box as its four sides.
std::vector<std::array<double, 4>> box_sides(const CanvasShape& b) {
  const double x0 = b.X, y0 = b.Y, x1 = b.X + b.A, y1 = b.Y + b.B;
  return {{x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1}, {x0, y1, x0, y0}};
}

TEST_F(GuiWindow, LongestPathIsDrawnOverTheLayoutAndNothingElseChanges) {
  const std::string binary = std::string(TALVO_BINARY_DIR) + "/Talvo";
  if (access(binary.c_str(), X_OK) != 0) GTEST_SKIP() << "no built binary";
  XvfbDisplay x;
  if (!x.available()) GTEST_SKIP() << "Xvfb is not available";
  std::string flow;
  std::vector<Placed> placed;
  place_adder(flow, placed);
  if (HasFatalFailure()) return;
  const int fs = currentflowstep;
  // The worst path of the placed adder fills the path display list.
  const std::string lib = std::string(TALVO_SOURCE_DIR) + "/tests/data/osu/osu018_stdcells.lib";
  const std::string timing = "load_lib {{" + lib + "}}\nset_input_delay 0 [all_inputs]\n"
                             "set_output_delay 0 [all_outputs]\nreport_timing -corner 0 -longest\n"
                             "report_top_longest_delay_paths -paths 1\n";
  ASSERT_EQ(run(timing).status, TCL_OK);
  std::vector<pathdrawbuffer_record> path;
  {
    std::lock_guard<std::mutex> hold(pathdrawbuffermutex);
    path = pathdrawbuffer;
  }
  ASSERT_GE(path.size(), 4u);

  const std::string without = scratch_.file("without.png"), with = scratch_.file("with.png");
  std::string log;
  run_window(x,
             "load_lef " + kOsuLef + "\n" + flow + timing +
                 "set_ui_draw_componentsmetallayers 0\nset_ui_draw_path 0\nredraw\nexport_screenshot " + without +
                 "\nset_ui_draw_path 1\nredraw\nexport_screenshot " + with + "\nexit\n",
             log);
  if (HasFatalFailure()) return;
  cairo_surface_t* before = cairo_image_surface_create_from_png(without.c_str());
  cairo_surface_t* after = cairo_image_surface_create_from_png(with.c_str());
  ASSERT_EQ(cairo_surface_status(before), CAIRO_STATUS_SUCCESS) << log;
  ASSERT_EQ(cairo_surface_status(after), CAIRO_STATUS_SUCCESS) << log;
  const int W = cairo_image_surface_get_width(after), H = cairo_image_surface_get_height(after);
  ASSERT_EQ(W, cairo_image_surface_get_width(before));
  ASSERT_EQ(H, cairo_image_surface_get_height(before));

  ViewParams p;
  p.width = W;
  p.height = H;
  p.diex = dieareax[fs];
  p.diey = dieareay[fs];
  const ViewMapping m = compute_view_mapping(p);
  ASSERT_TRUE(m.valid);
  // Every stroke of the overlay: the pin boxes' sides, and the segments from each box's centre
  // to the next box's corner.
  struct Stroke {
    double ax, ay, bx, by;
    bool box;
  };
  std::vector<Stroke> strokes;
  for (size_t j = 0; j < path.size(); ++j) {
    const pathdrawbuffer_record& e = path[j];
    for (const auto& side : box_sides(map_box(p, m, e.x, e.y, e.width, e.height)))
      strokes.push_back({side[0], side[1], side[2], side[3], true});
    if (j > 0) {
      const pathdrawbuffer_record& prev = path[j - 1];
      const CanvasShape s =
          map_segment(p, m, prev.x + prev.width / 2, prev.y + prev.height / 2, e.x, e.y);
      strokes.push_back({double(s.X), double(s.Y), double(s.A), double(s.B), false});
    }
  }
  // A cell's input and output pin on the path share its box: the same stroke drawn twice.
  auto same = [](const Stroke& a, const Stroke& b) {
    return a.box == b.box && a.ax == b.ax && a.ay == b.ay && a.bx == b.bx && a.by == b.by;
  };
  auto near_stroke = [&](double px, double py, double limit, const Stroke* except) {
    for (const Stroke& k : strokes)
      if (!(except && same(k, *except)) && segment_distance(px, py, k.ax, k.ay, k.bx, k.by) < limit) return true;
    return false;
  };

  // Only the path's own pixels change.
  int changed = 0, stray = 0;
  for (int py = 0; py < H; ++py)
    for (int px = 0; px < W; ++px) {
      const Pixel a = pixel_at(before, px, py), b = pixel_at(after, px, py);
      if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
      ++changed;
      if (!near_stroke(px + 0.5, py + 0.5, 3.0, nullptr)) ++stray;
    }
  EXPECT_GT(changed, 0);
  EXPECT_EQ(stray, 0);

  // Box sides in solid magenta; segments light pink at 80 % over what lay beneath. A probe
  // sits on a stroke, away from its ends and clear of every other stroke.
  const Pixel magenta{230, 102, 230};
  int boxprobes = 0, segmentprobes = 0;
  for (const Stroke& k : strokes) {
    const double length = std::hypot(k.bx - k.ax, k.by - k.ay);
    if (length < 10) continue;
    double mx = -1, my = -1;
    for (double t : {0.5, 0.3, 0.7, 0.2, 0.8}) {
      const double x0 = k.ax + t * (k.bx - k.ax), y0 = k.ay + t * (k.by - k.ay);
      if (t * length < 4 || (1 - t) * length < 4 || near_stroke(x0, y0, 4.0, &k)) continue;
      mx = x0, my = y0;
      break;
    }
    const int px = int(std::floor(mx)), py = int(std::floor(my));
    if (mx < 0 || px < 0 || px >= W || py < 0 || py >= H) continue;
    const Pixel got = pixel_at(after, px, py);
    if (k.box) {
      EXPECT_TRUE(near(got, magenta)) << "box side at (" << px << ", " << py << "): " << got.r << "," << got.g << ","
                                      << got.b;
      ++boxprobes;
    } else {
      const Pixel under = pixel_at(before, px, py);
      const Pixel want{int(std::lround(0.8 * 255 + 0.2 * under.r)), int(std::lround(0.8 * 230 + 0.2 * under.g)),
                       int(std::lround(0.8 * 255 + 0.2 * under.b))};
      EXPECT_TRUE(near(got, want)) << "segment at (" << px << ", " << py << "): " << got.r << "," << got.g << ","
                                   << got.b << " over " << under.r << "," << under.g << "," << under.b;
      ++segmentprobes;
    }
  }
  EXPECT_GE(boxprobes, 4);
  EXPECT_GE(segmentprobes, 2);
  cairo_surface_destroy(before);
  cairo_surface_destroy(after);
  clear_design_and_library();
}
}  // namespace

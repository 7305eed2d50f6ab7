// The window under a virtual display: the EPFL adder floorplanned, its pins placed and its cells
// put into rows, redrawn and exported; the PNG shows the die, core, row, cell and pin colours at
// the pixels the view mapping gives.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "../placement/placement_session.h"
#include "gui/view_mapping.h"
#include "io/design_state.h"
#include "netlist/design_tables.h"
#include "netlist/library_tables.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/displaylist/drawbuffer_builders.h"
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

class GuiWindow : public PlacementSession {};

TEST_F(GuiWindow, AdderScreenshotShowsTheLayoutAtMappedPixels) {
  const std::string binary = std::string(TALVO_BINARY_DIR) + "/Talvo";
  if (access(binary.c_str(), X_OK) != 0) GTEST_SKIP() << "no built binary";
  XvfbDisplay x;
  if (!x.available()) GTEST_SKIP() << "Xvfb is not available";
  const std::string verilog = std::string(TALVO_SOURCE_DIR) + "/examples/adder_osu018.v";

  // The same flow in this process, for the geometry the probes need.
  use_osu();
  std::string flow = "load_verilog " + verilog + "\ninitialise_floorplan -utilisation 70 -aspectratio 1 -dietocoreoffset {10 10}\nio_place\n";
  for (const std::string& line : {std::string("load_verilog ") + verilog, std::string("initialise_floorplan -utilisation 70 -aspectratio 1 -dietocoreoffset {10 10}"),
                                 std::string("io_place")})
    ASSERT_EQ(run(line).status, TCL_OK) << line;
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

  // Cells packed from the left of each row up to half its width: the right half stays empty.
  struct Placed {
    std::string name;
    double x, y, w, h;
  };
  std::vector<Placed> placed;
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
  const std::string script = scratch_.file("flow.tcl");
  write_file(script, "load_lef " + kOsuLef + "\n" + flow + placement.str() +
                         "set_ui_draw_componentsmetallayers 0\nredraw\nexport_screenshot " + png +
                         "\n# A file that cannot be written is an error, not a silent success.\n"
                         "if {![catch {export_screenshot /nonexistent-dir/x.png}]} { error \"unwritable accepted\" }\n"
                         "exit\n");
  const std::string log = scratch_.file("log.txt");
  const std::string command = "DISPLAY=" + x.display() + " timeout 120 " + binary + " -qamode -f " + script + " > " +
                              log + " 2>&1 < /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << read_file(log);
  EXPECT_NE(read_file(log).find("ERROR: Cannot Write Screenshot File \"/nonexistent-dir/x.png\""), std::string::npos);

  cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << read_file(log);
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
}  // namespace

// Frames of the layout view painted into an image: the greeting, a die without extent, and the
// colours of display-list entries by kind.
#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "gui/gui_state.h"
#include "gui/layout_painter.h"
#include "gui/layout_scene.h"
#include "placement/displaylist/drawbuffer.h"

namespace {
struct Frame {
  cairo_surface_t* s;
  int W, H;
  explicit Frame(int w, int h) : s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), W(w), H(h) {
    cairo_t* cr = cairo_create(s);
    paint_layout_frame(cr, w, h);
    cairo_destroy(cr);
    cairo_surface_flush(s);
  }
  ~Frame() { cairo_surface_destroy(s); }
  uint32_t rgb(int x, int y) const {
    const unsigned char* d = cairo_image_surface_get_data(s);
    return *reinterpret_cast<const uint32_t*>(d + y * cairo_image_surface_get_stride(s) + 4 * x) & 0xffffff;
  }
  bool all_black() const {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (rgb(x, y)) return false;
    return true;
  }
};

class LayoutPainter : public ::testing::Test {
 protected:
  void SetUp() override {
    maincanvasOx = maincanvasOy = 0;
    zoomscale = 1.0;
    set_scene(LayoutScene{});
  }
  void TearDown() override {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    layoutscene = LayoutScene{};
    drawbuffer.reset();
  }
  // A 100 x 100 um die with an 80 x 80 core 10 um in.
  static LayoutScene die_and_core() {
    LayoutScene s;
    s.loaded = true;
    s.diex = 100;
    s.diey = 100;
    s.core = {10, 10, 80, 80};
    return s;
  }
  // A congestion bin of 10 x 10 um at (x, y).
  static drawbuffer_record bin(double x, double y, int weight) {
    drawbuffer_record e;
    e.kind = DRAW_NETBIN;
    e.x = x;
    e.y = y;
    e.width = 10;
    e.height = 10;
    e.weight = weight;
    return e;
  }
  static void set_scene(const LayoutScene& s, std::vector<drawbuffer_record> list = {}) {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    layoutscene = s;
    drawbuffer.reset();
    if (!list.empty()) drawbuffer = std::make_unique<std::vector<drawbuffer_record>>(std::move(list));
  }
};
}  // namespace

TEST_F(LayoutPainter, GreetingLogoBySize) {
  EXPECT_TRUE(Frame(100, 300).all_black());  // too narrow for the logo
  EXPECT_FALSE(Frame(200, 300).all_black());
}

TEST_F(LayoutPainter, DieWithoutExtentPaintsOnlyTheBackground) {
  LayoutScene s;
  s.loaded = true;  // a netlist just loaded: no floorplan yet
  set_scene(s);
  EXPECT_TRUE(Frame(300, 300).all_black());
}

TEST_F(LayoutPainter, DieCoreAndBinBandsAtTheirPixels) {
  // Congestion bins of four weights side by side inside the core.
  std::vector<drawbuffer_record> list;
  const int weights[4] = {15, 16, 85, 86};
  for (int i = 0; i < 4; ++i) list.push_back(bin(20 + 15 * i, 40, weights[i]));
  set_scene(die_and_core(), list);
  const int W = 330, H = 330;  // f = 3: die from 15 to 315
  Frame f(W, H);
  EXPECT_EQ(f.rgb(5, 200), 0x000000u);            // background
  auto grey = [](uint32_t v) { return v & 255; };
  EXPECT_NEAR(grey(f.rgb(20, 200)), 64, 1);   // die (0.25 grey)
  EXPECT_NEAR(grey(f.rgb(60, 100)), 25.5, 1);  // core (0.1 grey)
  EXPECT_EQ(f.rgb(20, 200) & 255, (f.rgb(20, 200) >> 16) & 255);
  const uint32_t bands[4] = {0x4b0082, 0x8f00ff, 0xff7f00, 0xff0000};
  for (int i = 0; i < 4; ++i) {
    const uint32_t want = bands[i];
    const int px = 15 + int(3 * (20 + 15 * i + 5)), py = 15 + 3 * 45;
    const uint32_t got = f.rgb(px, py);
    // Alpha 0.7 over the core's grey.
    for (int shift : {16, 8, 0}) {
      const double expect = 0.7 * ((want >> shift) & 255) + 0.3 * 26;
      EXPECT_NEAR(double((got >> shift) & 255), expect, 2.5) << "weight " << weights[i];
    }
  }
}

// Each frame draws the list as it is when the frame starts: the painter draws from a copy, taken
// afresh every frame, so a cell moved between two frames is drawn where it went, and only there.
TEST_F(LayoutPainter, EachFrameDrawsTheListOfItsStart) {
  set_scene(die_and_core(), {bin(20, 40, 86)});
  const int W = 330, H = 330;  // f = 3: die from 15 to 315
  auto at = [](double x, double y) { return std::pair<int, int>{15 + int(3 * x), 15 + int(3 * y)}; };
  const auto [ax, ay] = at(25, 45);
  const auto [bx, by] = at(65, 45);
  auto red = [](uint32_t v) { return (v >> 16) & 255; };
  {
    Frame f(W, H);
    EXPECT_GT(red(f.rgb(ax, ay)), 150u);
    EXPECT_LT(red(f.rgb(bx, by)), 40u);
  }
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    (*drawbuffer)[0].x = 60;
  }
  {
    Frame f(W, H);
    EXPECT_LT(red(f.rgb(ax, ay)), 40u);
    EXPECT_GT(red(f.rgb(bx, by)), 150u);
  }
  // A list cleared between frames draws nothing of it.
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    drawbuffer.reset();
  }
  Frame f(W, H);
  EXPECT_LT(red(f.rgb(bx, by)), 40u);
}

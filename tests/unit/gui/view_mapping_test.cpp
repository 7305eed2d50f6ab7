// The layout view's mapping, clip test, label sizes and pin orientation transforms.
#include <gtest/gtest.h>

#include "gui/view_mapping.h"

namespace {
ViewParams params(double diex, double diey) {
  ViewParams p;
  p.diex = diex;
  p.diey = diey;
  return p;
}
}  // namespace

TEST(ViewMapping, ZeroDieHasNoScale) {
  // A netlist without floorplan: the fit scale would be infinite.
  for (auto [x, y] : {std::pair{0.0, 10.0}, {10.0, 0.0}, {0.0, 0.0}}) EXPECT_FALSE(compute_view_mapping(params(x, y)).valid);
  EXPECT_TRUE(compute_view_mapping(params(10, 10)).valid);
}

TEST(ViewMapping, DieCentredWithLockedAspect) {
  ViewParams p = params(100, 50);  // 650 x 600 canvas
  const ViewMapping m = compute_view_mapping(p);
  EXPECT_DOUBLE_EQ(m.f, 650 / 110.0);
  const CanvasShape die = map_box(p, m, 0, 0, 100, 50);
  // Centred to within rounding.
  EXPECT_NEAR(die.X + die.A / 2.0, 325, 1);
  EXPECT_NEAR(die.Y + die.B / 2.0, 300, 1);
  p.lockaspectratio = 0;
  const ViewMapping m0 = compute_view_mapping(p);
  EXPECT_DOUBLE_EQ(m0.mx, 5);
  EXPECT_DOUBLE_EQ(m0.my, 2.5);
}

TEST(ViewMapping, ReversedYHangsBoxBelowItsCorner) {
  ViewParams p = params(100, 100);
  p.reversey = 1;
  const ViewMapping m = compute_view_mapping(p);
  const CanvasShape box = map_box(p, m, 0, 0, 10, 10);
  // Lower edge r(my s) above the canvas bottom; the canvas corner is the upper-left one.
  EXPECT_EQ(box.Y + box.B, p.height - round_pixel(m.my * m.s));
  const CanvasShape seg = map_segment(p, m, 0, 0, 10, 10);
  EXPECT_EQ(seg.Y, p.height - round_pixel(m.my * m.s));
  EXPECT_LT(seg.B, seg.Y);
}

TEST(ViewMapping, TranslateWithOtherFlipWritesNothing) {
  int X = 7, Y = 7, A = 7, B = 7;
  translatecoordinates(0, 0, 100, &X, &Y, 1, 1, 1, 1, 1, 1, &A, &B, true, 2);
  EXPECT_EQ(X + Y + A + B, 28);
}

TEST(ViewMapping, InverseMapsBack) {
  for (int rev : {0, 1}) {
    ViewParams p = params(80, 120);
    p.reversey = rev;
    p.zoom = 2.3;
    p.ox = 40;
    p.oy = 17;
    const ViewMapping m = compute_view_mapping(p);
    const CanvasShape c = map_segment(p, m, 30, 70, 30, 70);
    double x, y;
    canvas_to_design(p, m, c.X, c.Y, &x, &y);
    EXPECT_NEAR(x, 30, 1 / m.s) << rev;
    EXPECT_NEAR(y, 70, 1 / m.s) << rev;
  }
}

TEST(ViewMapping, ClipCases) {
  struct Case {
    int X, Y, A, B;
    bool rectangle, degenerate, visible, inside;
  } cases[] = {
      {651, 10, 20, 20, true, false, false, false},  // one pixel beyond the right edge
      {630, 10, 20, 20, true, false, true, true},    // right edge exactly on the canvas edge
      {640, 10, 20, 20, true, false, true, false},   // crosses the edge
      {10, 10, 0, 20, true, true, true, true},       // no width
      {10, 10, 14, 14, false, true, true, true},     // a flyline of 4 x 4 pixels
      {10, 10, 16, 10, false, false, true, true},    // 6 pixels wide
      {-700, 10, 620, 10, false, true, true, false}, // spans more than twice the canvas width
      {-10, 10, 30, 30, false, false, true, false},
  };
  for (const Case& c : cases) {
    const ClipResult r = clipdepthvisible(c.X, c.Y, c.A, c.B, c.rectangle, 650, 600);
    EXPECT_EQ(r.degenerate, c.degenerate) << c.X << " " << c.A;
    if (!c.degenerate) {
      EXPECT_EQ(r.visible, c.visible) << c.X << " " << c.A;
      EXPECT_EQ(r.inside, c.inside) << c.X << " " << c.A;
    }
  }
}

TEST(ViewMapping, LabelFontSizes) {
  // Pin names: 0.8 of the long side per letter, capped by 0.8 of the short side.
  EXPECT_DOUBLE_EQ(pin_label_font_size(1, 40, 10), 8);
  EXPECT_DOUBLE_EQ(pin_label_font_size(8, 40, 10), 4);
  EXPECT_DOUBLE_EQ(label_font_size(3, 4, 40, 20), 10);
  EXPECT_DOUBLE_EQ(label_font_size(3, 1, 40, 20), 20);
  EXPECT_DOUBLE_EQ(label_font_size(5, 2, 40, 10), 20);  // 2 x the short side
  EXPECT_DOUBLE_EQ(label_font_size(4, 9, 100, 50), 11);  // core caption: L div 9
}

TEST(ViewMapping, BandsAndFlylines) {
  const std::pair<int, Rgb8> bands[] = {{15, {75, 0, 130}},  {16, {143, 0, 255}}, {85, {255, 127, 0}},
                                        {86, {255, 0, 0}},   {100, {255, 0, 0}},  {140, {255, 0, 0}},
                                        {30, {0, 0, 255}},   {57, {0, 255, 0}},   {58, {255, 255, 0}}};
  for (auto& [w, c] : bands) {
    const Rgb8 got = bin_band_colour(w);
    EXPECT_EQ(got.r * 65536 + got.g * 256 + got.b, c.r * 65536 + c.g * 256 + c.b) << w;
  }
  EXPECT_DOUBLE_EQ(flyline_width(9), 4);
  EXPECT_DOUBLE_EQ(flyline_width(1), 0.5);
  EXPECT_DOUBLE_EQ(flyline_label_size(10, 9), 10 * 0.05 * 2);
  EXPECT_DOUBLE_EQ(flyline_label_size(10, 1), 10 * 0.05);
  EXPECT_DOUBLE_EQ(flyline_label_size(10, 1000), 10 * 0.05 * 64);
}

TEST(ViewMapping, PinOrientations) {
  // Point (1, 0.25) of a 4 x 2 cell under each orientation code.
  const double W = 4, H = 2, x = 1, y = 0.25;
  const std::pair<double, double> want[8] = {{1, 0.25}, {3, 1.75}, {3, 0.25},    {1, 1.75},
                                             {0.25, 3}, {1.75, 1}, {0.25, 1},    {1.75, 3}};
  for (int o = 0; o < 8; ++o) {
    double ox, oy;
    orient_point(o, x, y, W, H, &ox, &oy);
    EXPECT_DOUBLE_EQ(ox, want[o].first) << o;
    EXPECT_DOUBLE_EQ(oy, want[o].second) << o;
    // Every corner of the cell stays inside the (exchanged) footprint.
    const double fw = o >= 4 ? H : W, fh = o >= 4 ? W : H;
    for (auto [cx, cy] : {std::pair{0.0, 0.0}, {W, 0.0}, {0.0, H}, {W, H}}) {
      orient_point(o, cx, cy, W, H, &ox, &oy);
      EXPECT_TRUE(ox >= 0 && ox <= fw && oy >= 0 && oy <= fh) << o;
    }
  }
  double ox, oy;
  rotate_coordinates_270_degrees(&ox, &oy, 2, 0, 2, 1);
  EXPECT_EQ(std::pair(ox, oy), std::pair(0.0, 0.0));
  rotate_coordinates_270_degrees(&ox, &oy, 0, 1, 2, 1);
  EXPECT_EQ(std::pair(ox, oy), std::pair(1.0, 2.0));
}

TEST(ViewMapping, PowerPinNames) {
  for (const char* n : {"VDD", "vss", "A_Vdd", "gnd_VSS2"}) EXPECT_TRUE(is_power_pin_name(n)) << n;
  for (const char* n : {"A", "Y", "VD", "V_SS"}) EXPECT_FALSE(is_power_pin_name(n)) << n;
}

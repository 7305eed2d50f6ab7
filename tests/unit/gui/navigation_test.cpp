// Zoom, resize and the measuring ruler of the layout canvas, driven without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>

#include "gui/gui_actions.h"
#include "gui/gui_state.h"
#include "gui/layout_painter.h"
#include "gui/layout_scene.h"
#include "placement/displaylist/drawbuffer.h"

namespace {
class Navigation : public ::testing::Test {
 protected:
  void SetUp() override {
    drawingenabled = 0;  // no painter thread in these tests
    maincanvasWidth = 650;
    maincanvasHeight = 600;
    maincanvasOx = maincanvasOy = 0;
    zoomscale = 1.0;
    reversey = 0;
    lockaspectratio = 1;
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    layoutscene = LayoutScene{};
    layoutscene.loaded = true;
    layoutscene.diex = 100;
    layoutscene.diey = 100;
    layoutscene.core = {10, 10, 80, 80};
  }
  void TearDown() override {
    maincanvasrulerenabled = 0;
    rulerdrawbuffer.clear();
    rulerhasprevpoint = 0;
    rulerlength = 0;
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    layoutscene = LayoutScene{};
    drawingenabled = 1;
  }
  // The canvas pixel of a design point.
  static std::pair<double, double> pixel(double x, double y) {
    const ViewParams p = current_view_params();
    const ViewMapping m = compute_view_mapping(p);
    const CanvasShape c = map_segment(p, m, x, y, x, y);
    return {c.X + 0.5, c.Y + 0.5};
  }
};
}  // namespace

TEST_F(Navigation, ZoomOutNeverBelowOneAndInOutReturns) {
  zoom_about_centre(true, false);
  EXPECT_DOUBLE_EQ(zoomscale, 1.0);
  EXPECT_EQ(maincanvasOx, 0);
  zoom_about_centre(true, true);
  EXPECT_DOUBLE_EQ(zoomscale, 1.1);
  EXPECT_EQ(maincanvasOx, int((0 + 325) * 1.1) - 325);
  EXPECT_EQ(maincanvasOy, int((0 + 300) * 1.1) - 300);
  zoom_about_centre(true, false);
  EXPECT_NEAR(zoomscale, 1.0, 1e-12);
  // Offsets clamped to the scrollable range of zoom 1.
  EXPECT_GE(maincanvasOx, 0);
  EXPECT_LE(maincanvasOx, std::max(0, int(std::lround(650 * (zoomscale - 1)))));
}

TEST_F(Navigation, WheelAtCentreZoomsLikeZoomIn) {
  zoom_about_point(true, 325, 300);
  const int ox = maincanvasOx, oy = maincanvasOy;
  const double z = zoomscale;
  SetUp();
  zoom_about_centre(true, true);
  EXPECT_EQ(maincanvasOx, ox);
  EXPECT_EQ(maincanvasOy, oy);
  EXPECT_DOUBLE_EQ(zoomscale, z);
}

TEST_F(Navigation, ResizeScalesTheOrigin) {
  const struct {
    int width, ox;
  } cases[] = {{1400, 20}, {700, 10}, {300, 0}};
  for (const auto& c : cases) {
    maincanvasWidth = 650;
    maincanvasOx = 10;
    resize_layout_canvas(c.width, 600);
    EXPECT_EQ(maincanvasOx, c.ox) << c.width;
    EXPECT_EQ(maincanvasWidth, c.width);
  }
}

TEST_F(Navigation, RulerChainLengthUndoAndOutOfBounds) {
  ruleraction();
  ASSERT_EQ(maincanvasrulerenabled, 1);
  const std::pair<double, double> pts[3] = {{10, 10}, {40, 50}, {40, 80}};
  testing::internal::CaptureStdout();
  for (auto [x, y] : pts) {
    const auto [px, py] = pixel(x, y);
    ruler_click(px, py);
  }
  // Outside the die: a warning, and the chain stays.
  ruler_click(2, 2);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("INFO: Point: ("), std::string::npos);
  size_t distances = 0;
  for (size_t at = 0; (at = out.find("INFO: Euclidean Distance", at)) != std::string::npos; ++at) ++distances;
  EXPECT_EQ(distances, 2u);
  EXPECT_NE(out.find("WARNING: Click out of chip bounds!"), std::string::npos);
  ASSERT_EQ(rulerdrawbuffer.size(), 2u);
  const double first = std::hypot(rulerdrawbuffer[0].x2 - rulerdrawbuffer[0].x, rulerdrawbuffer[0].y2 - rulerdrawbuffer[0].y);
  const double second = std::hypot(rulerdrawbuffer[1].x2 - rulerdrawbuffer[1].x, rulerdrawbuffer[1].y2 - rulerdrawbuffer[1].y);
  EXPECT_NEAR(first, 50, 0.5);
  EXPECT_NEAR(second, 30, 0.5);
  EXPECT_NEAR(rulerlength, first + second, 1e-9);
  testing::internal::CaptureStdout();
  rulerundoaction();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(rulerdrawbuffer.size(), 1u);
  EXPECT_NEAR(rulerlength, first, 1e-9);
  testing::internal::CaptureStdout();
  ruleraction();  // off: the ruler is reset
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(rulerdrawbuffer.empty());
  EXPECT_EQ(rulerlength, 0);
}

TEST_F(Navigation, PickingWithoutSiteAsksToZoomIn) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_component_drawbuffer_index_using_sorted_drawbuffer(300, 300), -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("INFO: Please zoom-in further"), std::string::npos);
}

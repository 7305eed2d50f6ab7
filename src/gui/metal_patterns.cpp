#include "gui/metal_patterns.h"

#include <mutex>

namespace {
const int routing_colours[10][3] = {{0, 0, 255},   {255, 0, 0},     {0, 255, 0},     {255, 153, 51}, {153, 76, 0},
                                    {255, 0, 255}, {102, 255, 255}, {255, 255, 153}, {178, 102, 255}, {255, 255, 255}};
const int cut_colours[9][3] = {{0, 0, 255}, {204, 0, 0}, {0, 153, 76},  {204, 102, 0}, {102, 0, 0},
                               {102, 0, 102}, {0, 204, 204}, {153, 153, 0}, {76, 0, 153}};
cairo_pattern_t* metalpatterns[10] = {};
cairo_pattern_t* viapatterns[9] = {};
std::once_flag made;

cairo_pattern_t* make_pattern(const int rgb[3]) {
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 6, 6);
  cairo_t* cr = cairo_create(tile);
  cairo_set_source_rgba(cr, rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, 1.0);
  cairo_set_line_width(cr, 1.0);
  cairo_rectangle(cr, 0, 0, 2, 2);
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
  cairo_surface_destroy(tile);
  return pattern;
}
}  // namespace

void cairo_create_metal_patterns() {
  std::call_once(made, [] {
    for (int i = 0; i < 10; ++i) metalpatterns[i] = make_pattern(routing_colours[i]);
    for (int i = 0; i < 9; ++i) viapatterns[i] = make_pattern(cut_colours[i]);
  });
}

cairo_pattern_t* metal_pattern(int order) {
  cairo_create_metal_patterns();
  return order >= 0 && order < 10 ? metalpatterns[order] : nullptr;
}

cairo_pattern_t* via_pattern(int order) {
  cairo_create_metal_patterns();
  return order >= 0 && order < 9 ? viapatterns[order] : nullptr;
}

void metal_pattern_colour(int order, bool cut, int rgb[3]) {
  const int(*table)[3] = cut ? cut_colours : routing_colours;
  const int n = cut ? 9 : 10;
  for (int k = 0; k < 3; ++k) rgb[k] = order >= 0 && order < n ? table[order][k] : 0;
}

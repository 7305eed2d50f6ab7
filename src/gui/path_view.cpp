#include "gui/path_view.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

#include "gui/gui_state.h"
#include "gui/multipath_view.h"
#include "netlist/design/design_state.h"
#include "timing/reports/path_display_list.h"

namespace {

double unitx() { return rhscanvasWidth / 10.0 * rhscanvaszoomscale; }
double unity() { return rhscanvasHeight / 10.0 * rhscanvaszoomscale; }

// The box of two mapped points meets the canvas.
bool visible(int X1, int Y1, int X2, int Y2) {
  const int W = rhscanvasWidth, H = rhscanvasHeight;
  return std::max(X1, X2) >= 0 && std::min(X1, X2) <= W && std::max(Y1, Y2) >= 0 && std::min(Y1, Y2) <= H;
}

// As visible, and neither degenerate (both extents at most 5 pixels) nor oversized.
bool visible_shape(int X1, int Y1, int X2, int Y2) {
  const int dx = std::abs(X2 - X1), dy = std::abs(Y2 - Y1);
  if (dx <= 5 && dy <= 5) return false;
  if (dx > 2 * rhscanvasWidth || dy > 2 * rhscanvasHeight) return false;
  return visible(X1, Y1, X2, Y2);
}

void text_at(cairo_t* cr, double x, double y, const std::string& text) {
  int X = 0, Y = 0;
  path_grid_point(x, y, X, Y);
  cairo_move_to(cr, X, Y);
  cairo_show_text(cr, text.c_str());
}

std::string number(double v) {
  char buf[64];
  snprintf(buf, sizeof buf, "%.7lf", v);
  return buf;
}
}  // namespace

void path_grid_point(double x, double y, int& X, int& Y) {
  X = int(std::lround(x * unitx())) - rhscanvasOx;
  const int r = int(std::lround(y * unity()));
  Y = reversey.load() == 1 ? rhscanvasHeight + rhscanvasOy - r : r - rhscanvasOy;
}

void drawemptyrhscanvas(cairo_t* cr) {
  cairo_set_source_rgb(cr, 0.3, 0.4, 0.4);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 1.0);
  const double segments[4][4] = {{5, 0, 5, 10}, {0, 5, 10, 5}, {0, 0, 10, 10}, {0, 10, 10, 0}};
  for (const auto& s : segments) {
    int X1, Y1, X2, Y2;
    path_grid_point(s[0], s[1], X1, Y1);
    path_grid_point(s[2], s[3], X2, Y2);
    if (!visible_shape(X1, Y1, X2, Y2)) continue;
    cairo_move_to(cr, X1, Y1);
    cairo_line_to(cr, X2, Y2);
    cairo_stroke(cr);
  }
}

void drawrhscanvas(cairo_t* cr) {
  const double sx = unitx(), sy = unity();
  std::lock_guard<std::mutex> hold(pathdrawbuffermutex);
  cairo_set_source_rgb(cr, 0.15, 0.08, 0.08);
  cairo_paint(cr);
  const double f = 0.2 * sx;
  const size_t n = pathdrawbuffer.size();
  if (n == 0) return;
  const double even = 18.0 / double(n);
  double total = 0;
  for (const pathdrawbuffer_record& e : pathdrawbuffer) total += e.wirelength;
  double px = 3.0, py = 0.5;
  for (const pathdrawbuffer_record& e : pathdrawbuffer) {
    const bool right = px >= 7;
    const std::string name = e.name ? *e.name : std::string();
    if (e.isport == 1) {
      int X, Y;
      path_grid_point(px - 0.125, py, X, Y);
      const int w = int(std::lround(0.25 * sx)), h = int(std::lround(0.25 * sy));
      if (reversey.load() == 1) Y -= h;
      cairo_set_source_rgb(cr, 1.0, 0.7, 0.3);
      cairo_set_line_width(cr, 3.0);
      if (visible_shape(X, Y, X + w, Y + h)) {
        cairo_rectangle(cr, X, Y, w, h);
        cairo_fill(cr);
      }
      cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
      cairo_set_font_size(cr, f);
      cairo_set_source_rgb(cr, 1.0, 0.7, 0.8);
      text_at(cr, right ? px + 0.1 : px - 2.4, py, name);
    } else if (e.isoutput == 1) {
      int X1, Y1, X2, Y2, X3, Y3;
      path_grid_point(px + 0.18, py, X1, Y1);
      path_grid_point(px - 0.18, py, X2, Y2);
      path_grid_point(px, py - 0.18, X3, Y3);
      cairo_set_source_rgb(cr, 0, 1.0, 0.3);
      if (visible(X1, Y1, X2, Y2)) {
        cairo_move_to(cr, X1, Y1);
        cairo_line_to(cr, X2, Y2);
      }
      if (visible(X2, Y2, X3, Y3)) {
        cairo_move_to(cr, X2, Y2);
        cairo_line_to(cr, X3, Y3);
        cairo_line_to(cr, X1, Y1);
      }
      cairo_fill(cr);
      cairo_select_font_face(cr, "serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
      cairo_set_font_size(cr, f);
      cairo_set_source_rgb(cr, 1.0, 1.0, 0.5);
      text_at(cr, right ? px + 0.01 : px - 1.04, py - 0.25, number(e.arrival));
      if (drawgatepins.load() == 1 && !name.empty()) {
        cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, std::floor(3.5 * sx / (0.88 * double(name.size()))));
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        text_at(cr, right ? px + 0.16 : px - 2.4, py, name);
      }
    } else {
      int X0, Y0;
      path_grid_point(px, py, X0, Y0);
      const double a = total < 0.0009765625 ? even : 9 * e.wirelength / total;
      py += a;
      px = right ? px - 4 : px + 4;
      const bool nowright = px >= 7;
      int X1, Y1, X2, Y2, Xe, Ye;
      path_grid_point(px, py, X1, Y1);
      path_grid_point(px, py + a / 2, X2, Y2);
      path_grid_point(px, py, Xe, Ye);
      cairo_set_source_rgb(cr, 0, 0.5, 0.9);
      cairo_set_line_width(cr, 3.0);
      if (visible(X1, Y1, X2, Y2)) {
        cairo_move_to(cr, X0, Y0);
        cairo_line_to(cr, Xe, Ye);
        cairo_stroke(cr);
        cairo_select_font_face(cr, "serif", CAIRO_FONT_SLANT_OBLIQUE, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 0.15 * sx);
        cairo_set_source_rgb(cr, 0.4, 0.9, 0.6);
        text_at(cr, nowright ? px - 2.8 : px + 2.0, py - a / 4, number(e.wirelength));
      }
    }
  }
}

void draw_path_view(cairo_t* cr) {
  const int fs = currentflowstep;
  if (kessomode == 0) {
    if (staloaded[fs] == 1)
      drawrhscanvas(cr);
    else
      drawemptyrhscanvas(cr);
  } else if (kessomode == 1) {
    // A design clear resets the timing data: the placeholder again.
    if (multipathstate != 0 && staloaded[currentfirstpathflowstep] == 1 && staloaded[currentsecondpathflowstep] == 1)
      drawmultipathrhscanvas(cr);
    else
      drawemptyrhscanvas(cr);
  }
}

void getpathnodexy(std::vector<double>& x, std::vector<double>& y, int n, const int* direction, const int* component,
                   const double* wirelength, double x0, double total) {
  x.assign(size_t(std::max(n, 0)), 0);
  y.assign(size_t(std::max(n, 0)), 0);
  double cx = x0, cy = 1.0;
  const double e = n > 0 ? 2.0 / n : 0;
  for (int i = 0; i < n; ++i) {
    const bool keeps = (direction[i] == 1 && component[i] == 1) || component[i] == 0;
    if (!keeps) {
      cy -= wirelength[i] != 0 && total != 0 ? 0.98 * wirelength[i] / total : e;
      cx = cx >= x0 ? cx - 0.2 : cx + 0.2;
    }
    x[size_t(i)] = cx;
    y[size_t(i)] = cy;
  }
}

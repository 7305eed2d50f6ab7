#include "gui/view_mapping.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

ViewMapping compute_view_mapping(const ViewParams& p) {
  ViewMapping m;
  // A die of no extent (a netlist without floorplan) has no finite fit scale.
  if (!(p.diex > 0) || !(p.diey > 0) || p.width <= 0 || p.height <= 0) return m;
  m.valid = true;
  m.f = std::min(p.width / (1.1 * p.diex), p.height / (1.1 * p.diey));
  m.s = m.f * p.zoom;
  if (p.lockaspectratio == 1) {
    m.mx = (p.width / 2) / m.f - 0.5 * p.diex;
    m.my = (p.height / 2) / m.f - 0.5 * p.diey;
  } else {
    m.mx = 0.05 * p.diex;
    m.my = 0.05 * p.diey;
  }
  m.rowpx = p.siteheight > 0 ? m.s * p.siteheight : 0;
  return m;
}

int round_pixel(double v) {
  const double r = std::round(v);  // halves away from zero
  if (r > 2e9) return 2000000000;
  if (r < -2e9) return -2000000000;
  return static_cast<int>(r);
}

void translatecoordinates(int ox, int oy, int canvasheight, int* X, int* Y, double x, double y, double a, double b,
                          double sx, double sy, int* A, int* B, bool rectangle, int flip) {
  if (flip != 0 && flip != 1) return;
  *X = round_pixel(x * sx) - ox;
  if (rectangle) {
    *A = round_pixel(a * sx);
    *B = round_pixel(b * sy);
    *Y = flip == 0 ? round_pixel(y * sy) - oy : canvasheight + oy - round_pixel(y * sy) - *B;
  } else {
    *A = round_pixel(a * sx) - ox;
    if (flip == 0) {
      *Y = round_pixel(y * sy) - oy;
      *B = round_pixel(b * sy) - oy;
    } else {
      *Y = canvasheight + oy - round_pixel(y * sy);
      *B = canvasheight + oy - round_pixel(b * sy);
    }
  }
}

ClipResult clipdepthvisible(int X, int Y, int A, int B, bool rectangle, int width, int height) {
  ClipResult c;
  // Wide arithmetic: coordinates of a deep zoom may be near the int range.
  const long x = X, y = Y, a = A, b = B, w = width, h = height;
  if (rectangle) {
    c.degenerate = a <= 0 || b <= 0;
    c.visible = x + a > 0 && x <= w && y + b > 0 && y <= h;
    c.inside = x >= 0 && x + a <= w && y >= 0 && y + b <= h;
  } else {
    c.degenerate = std::labs(a - x) > 2 * w || std::labs(b - y) > 2 * h || (std::labs(a - x) <= 5 && std::labs(b - y) <= 5);
    c.visible = std::max(x, a) > 0 && std::min(x, a) <= w && std::max(y, b) > 0 && std::min(y, b) <= h;
    c.inside = x >= 0 && x <= w && a >= 0 && a <= w && y >= 0 && y <= h && b >= 0 && b <= h;
  }
  return c;
}

CanvasShape map_box(const ViewParams& p, const ViewMapping& m, double x, double y, double w, double h) {
  CanvasShape c;
  translatecoordinates(p.ox, p.oy, p.height, &c.X, &c.Y, x + m.mx, y + m.my, w, h, m.s, m.s, &c.A, &c.B, true,
                       p.reversey);
  return c;
}

CanvasShape map_segment(const ViewParams& p, const ViewMapping& m, double x, double y, double x2, double y2) {
  CanvasShape c;
  translatecoordinates(p.ox, p.oy, p.height, &c.X, &c.Y, x + m.mx, y + m.my, x2 + m.mx, y2 + m.my, m.s, m.s, &c.A,
                       &c.B, false, p.reversey);
  return c;
}

void canvas_to_design(const ViewParams& p, const ViewMapping& m, double px, double py, double* x, double* y) {
  *x = (p.ox + px) / m.s - m.mx;
  *y = p.reversey == 1 ? (p.height - py + p.oy) / m.s - m.my : (p.oy + py) / m.s - m.my;
}

double label_font_size(int style, int n, int W, int H) {
  const double L = std::max(W, H), S = std::min(W, H);
  if (n <= 0) n = 1;
  switch (style) {
    case 0:
    case 2: {
      const double v = 0.8 * L / n;
      return S > v ? v : 0.8 * S;
    }
    case 4: {
      const double v = static_cast<int>(L) / 9;
      return S > v ? v : S;
    }
    case 5: {
      const double v = 2 * L / n;
      return S > v ? v : 2 * S;
    }
    default: {
      const double v = L / n;
      return S > v ? v : S;
    }
  }
}

double pin_label_font_size(int n, int w, int h) { return label_font_size(0, n, w, h); }

Rgb8 bin_band_colour(int weight) {
  if (weight < 16) return {75, 0, 130};
  if (weight < 30) return {143, 0, 255};
  if (weight < 44) return {0, 0, 255};
  if (weight < 58) return {0, 255, 0};
  if (weight < 72) return {255, 255, 0};
  if (weight < 86) return {255, 127, 0};
  // Also a bin filled beyond 100 %: the fullest band.
  return {255, 0, 0};
}

double flyline_width(int weight) { return std::min(4.0, weight / 2.0); }

double flyline_label_size(double s, int weight) {
  const int n = std::clamp(weight / 4, 1, 64);
  return s * 0.05 * n;
}

void rotate_coordinates_90_degrees(double* ox, double* oy, double x, double y, double, double h) {
  *ox = h - y;
  *oy = x;
}
void rotate_coordinates_180_degrees(double* ox, double* oy, double x, double y, double w, double h) {
  *ox = w - x;
  *oy = h - y;
}
void rotate_coordinates_270_degrees(double* ox, double* oy, double x, double y, double w, double) {
  *ox = y;
  *oy = w - x;
}
void flip_coordinates_verticaly(double* ox, double* oy, double x, double y, double w, double) {
  *ox = w - x;
  *oy = y;
}

void orient_point(int orientation, double x, double y, double W, double H, double* ox, double* oy) {
  double fx = x, fy = y;
  switch (orientation) {
    case 0: break;
    case 1: rotate_coordinates_180_degrees(&fx, &fy, x, y, W, H); break;
    case 2: flip_coordinates_verticaly(&fx, &fy, x, y, W, H); break;
    case 3: flip_coordinates_verticaly(&fx, &fy, x, y, W, H); rotate_coordinates_180_degrees(&fx, &fy, fx, fy, W, H); break;
    case 4: rotate_coordinates_270_degrees(&fx, &fy, x, y, W, H); break;
    case 5: rotate_coordinates_90_degrees(&fx, &fy, x, y, W, H); break;
    case 6: flip_coordinates_verticaly(&fx, &fy, x, y, W, H); rotate_coordinates_270_degrees(&fx, &fy, fx, fy, W, H); break;
    case 7: flip_coordinates_verticaly(&fx, &fy, x, y, W, H); rotate_coordinates_90_degrees(&fx, &fy, fx, fy, W, H); break;
    default: break;
  }
  *ox = fx;
  *oy = fy;
}

bool is_power_pin_name(const char* name) {
  static const char* const power[] = {"VSS", "Vss", "vss", "VDD", "Vdd", "vdd"};
  for (const char* p : power)
    if (strstr(name, p)) return true;
  return false;
}

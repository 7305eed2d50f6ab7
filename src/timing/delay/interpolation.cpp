#include "timing/delay/interpolation.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "timing/library/timing_library.h"

namespace {

bool same(double a, double b) { return std::fabs(a - b) <= DBL_THRSHLD; }

// The bracketing pair of x on the axis; a single point brackets with itself.
void bracket(const double* a, int n, double x, int& lo, int& hi) {
  if (n <= 1) {
    lo = hi = 0;
    return;
  }
  if (x <= a[0]) {
    lo = 0, hi = 1;
    return;
  }
  if (x > a[n - 1]) {
    lo = n - 2, hi = n - 1;
    return;
  }
  for (int i = 0; i + 1 < n; ++i) {
    if (a[i] < x && x <= a[i + 1]) {
      lo = i, hi = i + 1;
      return;
    }
  }
  lo = 0, hi = 1;
}

// Where x falls on an axis: the bracketing pair and the fraction of the way between them;
// `flat` when the pair is degenerate and gives its lower value.
struct axis_point {
  int lo, hi;
  double f;
  bool flat;
};

axis_point point_on(const double* a, int n, double x) {
  axis_point p;
  bracket(a, n, x, p.lo, p.hi);
  p.flat = p.lo == p.hi || a[p.hi] == a[p.lo];
  p.f = p.flat ? 0.0 : (x - a[p.lo]) / (a[p.hi] - a[p.lo]);
  return p;
}

// Interpolation between the values at the pair's two points; equal values give y0.
double between(const axis_point& p, double y0, double y1) {
  if (p.flat || same(y0, y1)) return y0;
  return y0 + p.f * (y1 - y0);
}

// interpolation2D at a point already bracketed.
double at_point(const double* values, int nx, const axis_point& x, const axis_point& y) {
  const double* rlo = values + size_t(y.lo) * size_t(nx);
  const double* rhi = values + size_t(y.hi) * size_t(nx);
  return between(y, between(x, rlo[x.lo], rlo[x.hi]), between(x, rhi[x.lo], rhi[x.hi]));
}

const timinghash_arc_record* lookup_table(uint64_t bucket, int slot, uint8_t corner, int pin, int container,
                                          int table) {
  const timinghash_pin_record* p = timing_pin(bucket, slot, corner, pin);
  if (!p || container < 0 || container >= p->containercount()) return nullptr;
  const timinghash_arccontainer_record& c = p->containers[size_t(container)];
  if (table < 0 || table >= c.arccount()) return nullptr;
  return &c.arcs[size_t(table)];
}

// Looks a table up with `rowvalue` on index_1 and `columnvalue` on index_2; a
// one-variable table is read along index_1 at `onevalue`.
double lookup(const timinghash_arc_record& t, double rowvalue, double columnvalue, double onevalue) {
  if (t.values.empty()) return 0.0;
  int n1 = 0, n2 = 0;
  const double* a1 = table_axis(t, 0, n1);
  const double* a2 = table_axis(t, 1, n2);
  int vars = t.templ ? t.templ->variablecount() : 0;
  if (vars < 2 || !a2 || n2 == 0) {
    if (!a1 || n1 == 0) return t.values[0];
    if (size_t(n1) > t.values.size()) n1 = int(t.values.size());
    return interpolation1D(t.values.data(), a1, n1, onevalue);
  }
  if (!a1 || n1 == 0) return t.values[0];
  if (size_t(n1) * size_t(n2) > t.values.size()) return t.values[0];
  return interpolation2D(t.values.data(), a2, n2, a1, n1, columnvalue, rowvalue);
}

}  // namespace

int find_indices(const double* axis, int n, int* lo, int* hi, double x) {
  int l = 0, h = 0;
  bracket(axis, n, x, l, h);
  *lo = l;
  *hi = h;
  if (n < 2) return -1;
  if (x == axis[0]) return 0;
  if (x < axis[0] || x > axis[n - 1]) return -1;
  for (int i = 0; i + 1 < n; ++i)
    if (axis[i] < x && x <= axis[i + 1]) return i;
  return -1;
}

double linear_interpolation(double x0, double x1, double x, double y0, double y1) {
  if (same(y0, y1)) return y0;
  return y0 + (x - x0) / (x1 - x0) * (y1 - y0);
}

double linear_interpolation_timepoints(double x0, double x1, double x, double y0, double y1) {
  if (y1 < y0) std::swap(y0, y1);
  return linear_interpolation(x0, x1, x, y0, y1);
}

double bilinear_interpolation(double x0, double x1, double x, double y0, double y1, double y, double c00, double c10,
                              double c01, double c11) {
  double r0 = linear_interpolation(x0, x1, x, c00, c10);
  double r1 = linear_interpolation(x0, x1, x, c01, c11);
  return linear_interpolation(y0, y1, y, r0, r1);
}

double bilinear_interpolation_timepoints(double x0, double x1, double x, double y0, double y1, double y, double c00,
                                         double c10, double c01, double c11) {
  double r0 = linear_interpolation_timepoints(x0, x1, x, c00, c10);
  double r1 = linear_interpolation_timepoints(x0, x1, x, c01, c11);
  return linear_interpolation_timepoints(y0, y1, y, r0, r1);
}

double interpolation1D(const double* values, const double* axis, int n, double x) {
  if (n <= 0) return 0.0;
  if (x == axis[0]) return values[0];
  const axis_point p = point_on(axis, n, x);
  return between(p, values[p.lo], values[p.hi]);
}

double interpolation2D(const double* values, const double* xaxis, int nx, const double* yaxis, int ny, double x,
                       double y) {
  if (nx <= 0 || ny <= 0) return 0.0;
  return at_point(values, nx, point_on(xaxis, nx, x), point_on(yaxis, ny, y));
}

double LUT_delay(const timinghash_arc_record& t, double slew, double load) {
  // A one-variable table over the slew has it on index_1 too and is read at the slew; any other
  // is read at the load.
  if (template_slew_first(t.templ)) return lookup(t, slew, load, slew);
  return lookup(t, load, slew, load);
}


void LUT_delay_pair(const timinghash_arc_record& a, const timinghash_arc_record& b, bool slewfirst, double slew,
                    double load, double& va, double& vb) {
  int n1 = 0, n2 = 0;
  const double* a1 = table_axis(a, 0, n1);
  const double* a2 = table_axis(a, 1, n2);
  // index_1 is the rows (y), index_2 the columns (x), as lookup passes them.
  const axis_point x = point_on(a2, n2, slewfirst ? load : slew);
  const axis_point y = point_on(a1, n1, slewfirst ? slew : load);
  va = at_point(a.values.data(), n2, x, y);
  vb = at_point(b.values.data(), n2, x, y);
}

double get_LUT_delay(uint64_t bucket, int slot, uint8_t corner, int pin, int container, int table, double slew,
                     double load) {
  const timinghash_arc_record* t = lookup_table(bucket, slot, corner, pin, container, table);
  return t ? LUT_delay(*t, slew, load) : 0.0;
}

double get_LUT_constraint(uint64_t bucket, int slot, uint8_t corner, int pin, int container, int table,
                          double relatedslew, double constrainedslew) {
  const timinghash_arc_record* t = lookup_table(bucket, slot, corner, pin, container, table);
  if (!t) return 0.0;
  const tarctemplatesarray_record* tp = t->templ;
  if (tp && tp->variablecount() == 1) return lookup(*t, relatedslew, relatedslew, relatedslew);
  bool relatedfirst = tp && !tp->variablenames.empty() && tp->variablenames[0] == "related_pin_transition";
  if (relatedfirst) return lookup(*t, relatedslew, constrainedslew, relatedslew);
  return lookup(*t, constrainedslew, relatedslew, constrainedslew);
}

double list_linear_interpolation(const double* xs, const double* ys, int n, double x) {
  if (n < 2) return 0.0;
  int lo = -1, hi = -1;
  if (n == 2 || x <= xs[0]) {
    lo = 0, hi = 1;
  } else if (x >= xs[n - 1]) {
    lo = n - 2, hi = n - 1;
  } else {
    // The last matching segment wins, so an inner point uses the segment
    // starting there.
    for (int i = 0; i + 1 < n; ++i)
      if (xs[i] <= x && x <= xs[i + 1]) lo = i, hi = i + 1;
    if (lo < 0) return 0.0;
  }
  if (same(ys[lo], ys[hi])) return ys[lo];
  return ys[lo] + (x - xs[lo]) / (xs[hi] - xs[lo]) * (ys[hi] - ys[lo]);
}

double spice_string_value_to_double(const std::string& text) {
  if (text.empty()) return 0.0;
  int exponent = 0;
  switch (text.back()) {
    case 'K':
      exponent = 3;
      break;
    case 'M':
      exponent = 6;
      break;
    case 'm':
      exponent = -3;
      break;
    case 'u':
      exponent = -6;
      break;
    case 'n':
      exponent = -9;
      break;
    case 'p':
      exponent = -12;
      break;
    case 'f':
      exponent = -15;
      break;
    default:
      break;
  }
  return std::strtod(text.c_str(), nullptr) * std::pow(10.0, exponent);
}

bool spice_number(const std::string& word, double& out) {
  std::string digits = word;
  if (!digits.empty() && std::isalpha(static_cast<unsigned char>(digits.back()))) digits.pop_back();
  if (digits.empty()) return false;
  char* end = nullptr;
  std::strtod(digits.c_str(), &end);
  if (*end != '\0') return false;
  const double v = spice_string_value_to_double(word);
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

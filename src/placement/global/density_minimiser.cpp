#include "placement/global/density_minimiser.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_multimin.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "shell/gsl_library.h"

namespace {

uint64_t dgridxnum = 0, dgridynum = 0;
double dgridxsize = 0, dgridysize = 0;
std::vector<double> xy, wh;            // x block then y block; widths then heights
std::vector<hashref> order;            // the components of the set-up, in table order
std::vector<double> densityM;          // covered area per bin, x-major

uint64_t bin_of(double v, double size, uint64_t count, const char* negative, const char* none) {
  if (v < 0) {
    print_error("%s", negative);
    return ~uint64_t(0);
  }
  const double r = std::round(v / size);
  const uint64_t c = r >= 1 ? uint64_t(r) : 0;
  for (uint64_t i : {c == 0 ? uint64_t(0) : c - 1, c == 0 ? uint64_t(1) : c})
    if (double(i) * size <= v && v < double(i + 1) * size) return std::min(i, count - 1);
  if (v > size * double(count - 1)) return count - 1;
  print_error("%s", none);
  return ~uint64_t(0);
}

double cost_function(const gsl_vector* p, void*) { return compute_totaldensity_cost(p->data); }

}  // namespace

uint64_t get_x_density_bin(double x) {
  return bin_of(x, dgridxsize, dgridxnum, "ERROR: Negative x - Cannot get x Density Bin.\n",
                "ERROR: Cannot get x Density Bin.\n");
}

uint64_t get_y_density_bin(double y) {
  return bin_of(y, dgridysize, dgridynum, "ERROR: Negative y - Cannot get y Density Bin.\n",
                "ERROR: Cannot get y Density Bin.\n");
}

void setup_densitygrid_xy_wh_vectors(uint64_t xbins, uint64_t ybins) {
  const int s = currentflowstep;
  dgridxnum = xbins;
  dgridynum = ybins;
  dgridxsize = coreareax[s] / double(xbins);
  dgridysize = coreareay[s] / double(ybins);
  order.clear();
  std::vector<double> x, y, w, h;
  const double x0 = corexoffset[s], y0 = coreyoffset[s], x1 = x0 + coreareax[s], y1 = y0 + coreareay[s];
  design[s].components.for_each([&](hashref c, auto& slot) {
    ComponentRec& r = slot.rec;
    double cw = 0, ch = 0;
    if (library.libhash.valid(r.libcell)) {
      cw = library.libhash[r.libcell].width;
      ch = library.libhash[r.libcell].height;
    }
    double cx = r.x, cy = r.y;
    if (cx < x0) cx = x0;
    else if (cx + cw > x1) cx = x1 - cw;
    if (cy < y0) cy = y0;
    else if (cy + ch > y1) cy = y1 - ch;
    if (cx != r.x || cy != r.y) {
      r.x = cx;
      r.y = cy;
      print_warning("WARNING: Component %s was Moved within the Core Area Bounds.\n",
                    design[s].components.name(c).c_str());
    }
    order.push_back(c);
    x.push_back(cx);
    y.push_back(cy);
    w.push_back(cw);
    h.push_back(ch);
  });
  xy = x;
  xy.insert(xy.end(), y.begin(), y.end());
  wh = w;
  wh.insert(wh.end(), h.begin(), h.end());
}

double compute_totaldensity_cost(const double* p) {
  const int s = currentflowstep;
  const uint64_t n = order.size();
  const double x0 = corexoffset[s], y0 = coreyoffset[s];
  std::fill(densityM.begin(), densityM.end(), 0.0);
  for (uint64_t i = 0; i < n; ++i) {
    const double x = p[i], y = p[i + n], w = wh[i], h = wh[i + n];
    // Written so that a coordinate that is no number fails the test too.
    if (!(x >= x0 && x + w <= x0 + coreareax[s])) {
      print_plain("DEBUG: returning DBL_MAX for x[%lu] = %.3f\n", (unsigned long)i, x);
      return DBL_MAX;
    }
    if (!(y >= y0 && y + h <= y0 + coreareay[s])) {
      print_plain("DEBUG: returning DBL_MAX for y[%lu] = %.3f\n", (unsigned long)i, y);
      return DBL_MAX;
    }
    const double rx = x - x0, ry = y - y0;
    const uint64_t ax = get_x_density_bin(rx), bx = get_x_density_bin(rx + w);
    const uint64_t ay = get_y_density_bin(ry), by = get_y_density_bin(ry + h);
    if (ax == ~uint64_t(0) || bx == ~uint64_t(0) || ay == ~uint64_t(0) || by == ~uint64_t(0)) return DBL_MAX;
    for (uint64_t a = ax; a <= bx; ++a)
      for (uint64_t b = ay; b <= by; ++b)
        densityM[a * dgridynum + b] +=
            std::fabs(std::max(rx, double(a) * dgridxsize) - std::min(rx + w, double(a + 1) * dgridxsize)) *
            std::fabs(std::max(ry, double(b) * dgridysize) - std::min(ry + h, double(b + 1) * dgridysize));
  }
  const double area = dgridxsize * dgridysize;
  double cost = 0;
  for (double covered : densityM) cost += (covered - area) * (covered - area);
  return cost;
}

int minimise_totaldensity_cost_simplex(uint64_t iterations, double xstep, double ystep, double epsabs) {
  const uint64_t n = order.size();
  // GSL's default handler aborts the process on an allocation it cannot make: the simplex holds
  // (2N + 1) x 2N doubles.
  gsl_error_handler_t* previous = gsl_library::set_error_handler_off();
  densityM.assign(dgridxnum * dgridynum, 0.0);
  gsl_multimin_fminimizer* m = n ? gsl_library::multimin_fminimizer_alloc(gsl_library::multimin_fminimizer_nmsimplex2(), 2 * n) : nullptr;
  gsl_vector* start = n ? gsl_library::vector_alloc(2 * n) : nullptr;
  gsl_vector* steps = n ? gsl_library::vector_alloc(2 * n) : nullptr;
  auto release = [&] {
    if (m) gsl_library::multimin_fminimizer_free(m);
    if (start) gsl_library::vector_free(start);
    if (steps) gsl_library::vector_free(steps);
    std::vector<double>().swap(densityM);
    gsl_library::set_error_handler(previous);
  };
  print_optinfo("OPT-INFO: INITIAL Total Density Cost = %.3f\n", n ? compute_totaldensity_cost(xy.data()) : 0.0);
  gsl_multimin_function f{cost_function, size_t(2 * n), nullptr};
  if (!m || !start || !steps) {
    print_error("ERROR: Cannot allocate the Total Density Minimisation Simplex (%lu dimensions).\n",
                (unsigned long)(2 * n));
    release();
    return 0;
  }
  for (uint64_t i = 0; i < 2 * n; ++i) {
    gsl_library::vector_set(start, i, xy[i]);
    gsl_library::vector_set(steps, i, i < n ? xstep : ystep);
  }
  if (gsl_library::multimin_fminimizer_set(m, &f, start, steps) != GSL_SUCCESS) {
    print_error("ERROR: Cannot allocate the Total Density Minimisation Simplex (%lu dimensions).\n",
                (unsigned long)(2 * n));
    release();
    return 0;
  }
  for (uint64_t k = 1;; ++k) {
    const int status = gsl_library::multimin_fminimizer_iterate(m);
    if (status == 1) {
      print_info("INFO: Exiting Optimisation - Condition %d\n", status);
      break;
    }
    print_optinfo("OPT-INFO: Iteration #%lu, Status: %d, Total Density Cost = %.3f\n", (unsigned long)k, status,
                  m->fval);
    const int test = gsl_library::multimin_test_size(gsl_library::multimin_fminimizer_size(m), epsabs);
    if (test == GSL_SUCCESS) {
      print_info("INFO: Minimun Identified - Exiting Optimisation.\n");
      break;
    }
    if (test != GSL_CONTINUE || k >= iterations) break;
  }
  print_success("OPT-INFO: Best Total Density Cost = %.3f\n", m->fval);
  print_info("INFO: Total Density Cost Minimisation Complete.\n");
  const gsl_vector* best = gsl_library::multimin_fminimizer_x(m);
  for (uint64_t i = 0; i < 2 * n; ++i) xy[i] = gsl_library::vector_get(best, i);
  release();
  return 1;
}

void set_components_location_from_xy_vector() {
  const int s = currentflowstep;
  const uint64_t n = order.size();
  uint64_t written = 0;
  for (uint64_t i = 0; i < n; ++i) {
    const hashref c = order[i];
    if (!design[s].components.valid(c)) continue;
    design[s].components[c].x = xy[i];
    design[s].components[c].y = xy[i + n];
    mark_cc_component_placed(s, c);
    ++written;
  }
  if (written != n) print_error("ERROR: xyvectorsize mismatch\n");
}

void clear_xy_wh_vectors() {
  std::vector<double>().swap(xy);
  std::vector<double>().swap(wh);
  std::vector<hashref>().swap(order);
}

#include "placement/quadratic/qp_positions.h"

#include <gsl/gsl_vector.h>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_state.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/tables/design_tables.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_systems.h"
#include "shell/messages.h"
#include "shell/gsl_library.h"

namespace {

// Half the row's width and height in centre mode (QPwh built for the rows), else 0.
void half_size(uint64_t r, double& hw, double& hh) {
  hw = hh = 0;
  const uint64_t n = qpsystems->QPwh.size() / 2;
  if (placementlocationreference != 1 || r >= n) return;
  hw = qpsystems->QPwh[r] / 2;
  hh = qpsystems->QPwh[n + r] / 2;
}

void mark_placed(hashref c, int step) { mark_cc_component_placed(step, c); }

}  // namespace

bool solved_position(int type, uint64_t r, double& x, double& y) {
  if (type == 0) {
    if (!qpsystems->QPx_gsl || !qpsystems->QPy_gsl || r >= qpsystems->QPx_gsl->size) return false;
    x = gsl_library::vector_get(qpsystems->QPx_gsl, r);
    y = gsl_library::vector_get(qpsystems->QPy_gsl, r);
  } else {
    if (r >= qpsystems->QPx_cs.size() || r >= qpsystems->QPy_cs.size()) return false;
    x = qpsystems->QPx_cs[r];
    y = qpsystems->QPy_cs[r];
  }
  return true;
}

void set_components_location_from_QPx_QPy_vectors_using_componentindexhash(int type) {
  const int step = currentflowstep;
  for_each_numbered_component_sliced(step, [&](hashref c, uint64_t r, ComponentRec& rec) {
    double x = 0, y = 0;
    if (!solved_position(type, r, x, y)) return;
    double hw, hh;
    half_size(r, hw, hh);
    rec.x = x - hw;
    rec.y = y - hh;
    mark_placed(c, step);
  });
}

void set_QPx_QPy_vectors_from_components_clusters_location_using_componentindexhash(int type) {
  const int step = currentflowstep;
  const uint64_t n = totalindexedcomponents + totalindexedgroups;
  if (type == 0) {
    qpsystems->QPx_gsl = gsl_library::vector_calloc(n ? n : 1);
    qpsystems->QPy_gsl = gsl_library::vector_calloc(n ? n : 1);
  } else {
    qpsystems->QPx_cs.assign(n, 0.0);
    qpsystems->QPy_cs.assign(n, 0.0);
  }
  for_each_numbered_component(step, [&](hashref, uint64_t r, ComponentRec& rec) {
    double hw, hh;
    half_size(r, hw, hh);
    if (type == 0) {
      gsl_library::vector_set(qpsystems->QPx_gsl, r, rec.x + hw);
      gsl_library::vector_set(qpsystems->QPy_gsl, r, rec.y + hh);
    } else {
      qpsystems->QPx_cs[r] = rec.x + hw;
      qpsystems->QPy_cs[r] = rec.y + hh;
    }
  });
}

void set_solution_vector_from_components_location_using_componentindexhash(double* x, double* y, int type) {
  const bool write = (type == 3 || type == 4) && x && y;
  for_each_numbered_component_sliced(currentflowstep, [&](hashref, uint64_t r, ComponentRec& rec) {
    if (!write) return;
    double hw, hh;
    half_size(r, hw, hh);
    x[r] = rec.x + hw;
    y[r] = rec.y + hh;
  });
}

void set_components_location_as_core_area_centre_for_B2B_using_componentindexhash() {
  const int step = currentflowstep;
  const double cx = corexoffset[step] + coreareax[step] / 2;
  const double cy = coreyoffset[step] + coreareay[step] / 2;
  for_each_numbered_component(step, [&](hashref c, uint64_t r, ComponentRec& rec) {
    double hw, hh;
    half_size(r, hw, hh);
    rec.x = cx - hw;
    rec.y = cy - hh;
    mark_placed(c, step);
  });
}

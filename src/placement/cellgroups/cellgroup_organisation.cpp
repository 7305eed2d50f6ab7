#include "placement/cellgroups/cellgroup_organisation.h"

#include <algorithm>
#include <cmath>

#include "netlist/design/design_state.h"
#include "netlist/design/placement_rows.h"
#include "placement/cellgroups/cluster_place_parameters.h"
#include "placement/cellgroups/cluster_shape.h"
#include "placement/cellgroups/cluster_updates.h"

bool choose_cellgroup_organisation(hashref module, uint64_t group, double x, double y, int step, double& width,
                                   double& height) {
  const double sh = plsite.height;
  const int rows = sh > 0 ? int(std::round(coreareay[step] / sh)) : 0;
  const double aspect =
      coreareay[step] > 0 ? coreareax[step] / coreareay[step] * groupaspectratiomultiplier : groupaspectratiomultiplier;
  double xstride = 0, rightedge = 0;
  int ystride = 0, R = 0, C = 0, toprow = 0;
  if (get_cluster_xystrides_RC_width_height_for_AR(module, group, rows, xstride, ystride, aspect, aspect,
                                                   coreareax[step], x, y, R, C, rightedge, toprow, step) != 1)
    return false;
  update_cluster_RC(module, group, R, C, step);
  update_cluster_xystrides(module, group, ystride, step, xstride);
  width = rightedge - x;
  const int row = sh > 0 ? int(std::round((y - coreyoffset[step]) / sh)) : 0;
  height = std::max(sh, double(toprow - row) * sh);
  return true;
}

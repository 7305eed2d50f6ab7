#include "placement/floorplan/floorplan_init.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/blockages.h"
#include "netlist/design/core_sides.h"
#include "netlist/design/design_state.h"
#include "netlist/design/fptree.h"
#include "netlist/design/physical_containers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/placement_snapshots.h"
#include "placement/floorplan/fptree_connections.h"
#include "shell/messages.h"

void reset_placed_pins(int step) {
  if (moduleportspmhash[step].none()) return;
  clear_coresides_contents(step);
  init_coresides_contents(step);
  clear_moduleportscc(step);
  moduleportspmhash[step] = hashref{};
}

void rebuild_fptree(int step, bool extractconnections) {
  print_info("INFO: Clearing Existing Floorplan Data.\n");
  clear_fptree();
  clear_fptree_connections();
  if (extractconnections && Fpmodulecons.empty()) extract_intermodule_connections(0, step);
  init_fptree(1, step);
  build_fptree(step);
  if (!Fpmodulecons.empty()) create_fptree_connections(step);
  extract_fptree_BB_to_plmodules(step);
  if (rownum(step) != 0) clear_placement_rows(step);
  placementstate[step] = PLACEMENT_NODATA;
}

int initialise_floorplan(const floorplan_request& q, int step) {
  check_placement_site(step);
  double sw = 0, sh = 0;
  if (!lefsite_getsite(plsitename.c_str(), &sw, &sh)) {
    print_error("ERROR: Site %s is not Defined!\n", plsitename.c_str());
    return -1;
  }
  print_info("INFO: LEF Placement Selected Site: %s (%.3f x %.3f)\n", plsitename.c_str(), sw, sh);
  const DesignStep& d = design[step];
  const double area = plmodule(step, d.topmodule).area;
  // Everything is computed and checked before anything is written: a refusal changes nothing.
  double width = q.width, height = q.height;
  if (q.explicitsize) {
    if (!(width > 0.0) || !(height > 0.0)) {
      print_error("ERROR: Core Width and Height must be greater than 0.\n");
      return -1;
    }
  } else {
    if (!(q.utilisation > 0.0) || !(q.aspectratio > 0.0)) {
      print_error("ERROR: Utilisation and Aspect Ratio must be greater than 0.\n");
      return -1;
    }
    width = std::sqrt(q.aspectratio * area / (q.utilisation / 100.0));
    height = width / q.aspectratio;
  }
  double corew = width, coreh = height;
  if (!(q.explicitsize && q.exactcore)) {
    double sites = sw > 0.0 ? std::round(width / sw) : 0.0;
    double rowsn = sh > 0.0 ? std::round(height / sh) : 0.0;
    // Rounding to the nearest site and row can leave a core asked for at a utilisation near
    // 100 % smaller than its cells: then the smallest core that holds them with one side, or
    // both, taken up to whole sites or rows instead (both up is never smaller than the
    // utilisation gives).
    if (!q.explicitsize && sites * sw * rowsn * sh < area) {
      const double up_sites = std::ceil(width / sw), up_rows = std::ceil(height / sh);
      const double candidates[][2] = {{up_sites, rowsn}, {sites, up_rows}, {up_sites, up_rows}};
      double best = 0;
      for (const auto& c : candidates) {
        const double a = c[0] * sw * c[1] * sh;
        if (a >= area && (best == 0 || a < best)) {
          best = a;
          sites = c[0];
          rowsn = c[1];
        }
      }
    }
    if (!(sites >= 1.0)) {
      print_error(q.nositestext, plsitename.c_str());
      return -1;
    }
    if (!(rowsn >= 1.0)) {
      print_error(q.norowstext, plsitename.c_str());
      return -1;
    }
    if (!row_counts_fit(rowsn, sites, plsitename)) return -1;
    corew = sites * sw;
    coreh = rowsn * sh;
  }
  const double utilisation = area / (corew * coreh);
  if (!(utilisation >= 0.001) || !std::isfinite(utilisation)) {
    print_error("ERROR: Invalid Utilisation! Cannot Initialise Floorplan\n");
    return FLOORPLAN_BAD_UTILISATION;
  }
  double xoffset = q.hoffset, yoffset = q.voffset, diew = 0, dieh = 0;
  if (q.exactcore) {
    diew = 2 * xoffset + width;
    dieh = 2 * yoffset + height;
  } else {
    xoffset = std::round(q.hoffset / sw) * sw;
    yoffset = std::round(q.voffset / sh) * sh;
    diew = 2 * xoffset + corew;
    dieh = 2 * yoffset + coreh;
  }
  coreareax[step] = corew;
  coreareay[step] = coreh;
  coreutilisation = utilisation;
  print_info("INFO: Setting (Effective) Utilisation to %.0f%%\n", shown_percent(100.0 * coreutilisation, 0));
  print_info("INFO: Setting Core Dimensions to (%.3f, %.3f)\n", corew, coreh);
  corexoffset[step] = xoffset;
  coreyoffset[step] = yoffset;
  dieareax[step] = diew;
  dieareay[step] = dieh;
  print_info("INFO: Setting Core Offset to (%.3f, %.3f)\n", xoffset, yoffset);
  print_info("INFO: Setting Die Dimensions to (%.3f, %.3f)\n", diew, dieh);
  if (!Fptree.empty()) {
    print_info("INFO: Clearing Existing Floorplan Data.\n");
    clear_fptree();
    clear_fptree_connections();
  }
  // The connections follow the floorplan-module flags, which are reset below.
  clear_intermodule_connections();
  store_coreutilisation_in_plmodules(step);
  toggle_all_floorplan_modules(0, step);
  update_physicalcontainers_hierarchy(d.topmodule, step);
  init_fptree(1, step);
  build_fptree(step);
  if (fptreesize() > 2) {
    if (Fpmodulecons.empty()) extract_intermodule_connections(0, step);
    if (Fpcons.empty() && !Fpmodulecons.empty()) create_fptree_connections(step);
  }
  extract_fptree_BB_to_plmodules(step);
  // Every tier carries the rows of the first tier's core: they all go with the old core.
  const int last = currentvintegrationmode != 0 ? std::min(initialtierindex + tiersnum, FLOWSTEPNUM) : step + 1;
  for (int s = currentvintegrationmode != 0 ? initialtierindex : step; s < last; ++s)
    if (rownum(s) != 0 || !rows[s].empty()) clear_placement_rows(s);
  clear_cc_model(step);
  clear_placement_snapshots();
  placementstate[step] = PLACEMENT_NODATA;
  clear_coresides_contents(step);
  init_coresides_contents(step);
  return 0;
}

void clear_floorplan_of_step(int step) {
  if (fptreestep == step) {
    clear_fptree();
    clear_fptree_connections();
    clear_intermodule_connections();
    clear_userdefinedfpmodules();
  }
  clear_placement_constraints(step);
  clear_coresides_contents(step);
}

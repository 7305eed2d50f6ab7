// The console commands of the net metrics: wirelength, cost, centre of mass, density and
// congestion of the current placement, the net bounding-box reports and the fanout of one
// component output.
#include <tcl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "netlist/design/design_guards.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "placement/detailed/optimal_region.h"
#include "placement/displaylist/drawbuffer.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/tiers.h"
#include "netlist/design/placement_state.h"
#include "timing/reports/component_output.h"
#include "netlist/design/blockages.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/netmetrics/cluster_net_boxes.h"
#include "placement/netmetrics/largest_nets.h"
#include "placement/netmetrics/density_map.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/netmetrics/net_report_frame.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/netmetrics/wirelength_cellgroups.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/b2b_edges.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

// ---- wirelength, cost and centre of mass ----------------------------------------------------

bool check_connectivity(int step) {
  if (gatepinnum(step) != 0) return true;
  print_error("ERROR: No Netlist Connectivity!\n");
  print_error("ERROR: This may have happened if a DEF File without a NETS Section is used.\n");
  return false;
}

template <bool PinLevel>
int report_placement_HPWL_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_connectivity(step)) return TCL_ERROR;
  extract_componenthash_connected_components(CC_GATEOUT, 1, step);
  if (PinLevel) {
    extract_componenthashp_connected_components(CC_GATEOUT, step);
    if (!moduleportspmhash[step].none() && !moduleportsccp[step])
      extract_moduleportsp_connected_components(design[step].topmodule, step);
  }
  const double total =
      PinLevel ? compute_placement_connections_cost_HPWL(step) : compute_placement_connections_cost_CCs_HPWL(step);
  // The measure spans placed cells only: a total that leaves cells out says so.
  const unplaced_cells_count n = count_unplaced_cells(step);
  if (n.unplaced != 0)
    print_warning("WARNING: %lu of %lu Movable Components are NOT Placed - their Connections are left out of the "
                  "THPWL.\n",
                  (unsigned long)n.unplaced, (unsigned long)n.movable);
  print_info(PinLevel ? "INFO: Current Placement THPWL = %.3f\n" : "INFO: Current Placement CCs THPWL = %.3f\n", total);
  return TCL_OK;
}

// The same over cell-group clusters: a clustered component not yet placed stands at its
// cluster; the cluster numbering is made for the measure and released after it.
template <bool PinLevel>
int report_placement_HPWL_cellgroups_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  const int step = currentflowstep;
  if (design[step].components.count() == 0) {
    print_error("ERROR: No Placement Cell Groups Exist!\n");
    return TCL_ERROR;
  }
  extract_componenthash_connected_components(CC_GATEOUT, 1, step);
  if (PinLevel) {
    extract_componenthashp_connected_components(CC_GATEOUT, step);
    if (!moduleportspmhash[step].none() && !moduleportsccp[step])
      extract_moduleportsp_connected_components(design[step].topmodule, step);
  }
  init_componentclusterindexhash(step);
  create_componentclusterindexhash(step);
  const double total = PinLevel ? compute_placement_connections_cost_HPWL_cellgroups(step)
                                : compute_placement_connections_cost_CCs_HPWL_cellgroups(step);
  clear_componentclusterindexhash();
  clear_level0grouplists();
  totalindexedgroups = 0;
  print_info(PinLevel ? "INFO: Current Placement Cellgroups THPWL = %.3f\n"
                      : "INFO: Current Placement Cellgroups CCs THPWL = %.3f\n",
             total);
  return TCL_OK;
}

int report_placement_cost_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-noFI?");
  if (!args.count_between(1, 2)) return TCL_ERROR;
  if (objc == 2 && std::string(args.word(1)) != "-noFI") return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  if (!cccomponenthash[step]) {
    print_error("ERROR: Placement Connectivity is NOT Established. Cannot Compute Placement Cost!\n");
    return TCL_ERROR;
  }
  const double cost = compute_placement_connections_cost(objc == 2 ? 1 : 0, step);
  print_info("INFO: Current Placement Cost = %.3f\n", cost);
  return TCL_OK;
}

int report_placement_centre_of_mass_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  const int step = currentflowstep;
  if (!cccomponenthash[step]) {
    print_error("ERROR: Placement Connectivity is NOT Established. Cannot Compute Centre of Mass!\n");
    return TCL_ERROR;
  }
  double mx = 0, my = 0, dx = 0, dy = 0;
  compute_placement_centre_of_mass(mx, my, dx, dy, step);
  print_info("INFO: Centre of Mass Mean Values: (%.3f, %.3f)\n", mx, my);
  print_info("INFO: Centre of Mass Stardard Deviation Values: (%.3f, %.3f)\n", dx, dy);
  return TCL_OK;
}

// ---- density and congestion -----------------------------------------------------------------

int report_placement_density_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-all?");
  if (!args.count_between(1, 2)) return TCL_ERROR;
  const int step = currentflowstep;
  if (design[step].rows.empty()) {
    print_error("ERROR: Core Rows do not exist in the Design. Cannot Report Placement Density!\n");
    return TCL_ERROR;
  }
  const bool all = objc == 2;
  if (all && std::string(args.word(1)) != "-all") return args.usage(), TCL_ERROR;
  if (!all && placementstate[step] != PLACEMENT_NODATA && placementstate[step] != PLACEMENT_FINALISED)
    print_warning("WARNING: Computing Placement Density only for Legally Placed Components. Use -all parameter to "
                  "Compute the Placement Density considering all Components.\n");
  density_result d;
  if (!compute_placement_density(d, all ? 1 : 0, 1, step)) return TCL_ERROR;
  print_info("INFO: Overlap Metric = %.3f\n", d.overlapmetric);
  print_info("INFO: Maximum Bin Density/Utilisation = %.3f (%.3f%%)\n", d.maxdensity, 100 * d.maxdensity);
  print_info("INFO: Total Bin Density = %.3f\n", d.meanoverflow);
  print_info("INFO: Total Violating Bins = %lu\n", (unsigned long)d.fullbins);
  return TCL_OK;
}

int report_net_congestion_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<size>");
  if (objc != 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  long size = 0;
  if (!args.long_at(1, size, "ERROR: TCL Error reading size argument\n")) return TCL_ERROR;
  if (densitybinsx == -1 || densitybinsy == -1) {
    print_error("ERROR: Number of Net Congestion Density Bins are not initialised!\n");
    return TCL_ERROR;
  }
  const int step = currentflowstep;
  {
    const PinLevelNetsScope pinnets(step);
    if (netbins.empty() && !compute_net_bins_congestion(step)) return TCL_ERROR;
  }
  print_info("INFO: Reporting Top %lu Net Congestion Bins:\n", (unsigned long)(size > 0 ? size : 0));
  const uint64_t bins = sortednetbins.size();
  const uint64_t shown = size > 0 ? std::min<uint64_t>(uint64_t(size), bins) : 0;
  for (uint64_t k = 0; k < shown; ++k) {
    const uint64_t at = bins - 1 - k;
    print_plain("%lu: Bin %lu, Total Nets %lu\n", (unsigned long)at, (unsigned long)sortednetbins[at],
                (unsigned long)netbins[sortednetbins[at]].entries.size());
  }
  return TCL_OK;
}

int list_net_bin_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<netbinindex>");
  if (objc != 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  long index = 0;
  if (!args.long_at(1, index, "ERROR: TCL Error reading netbinindex\n")) return TCL_ERROR;
  if (densitybinsx == -1 || densitybinsy == -1 || netbins.empty()) {
    print_error("ERROR: Net Density Bins are not available.\n");
    return TCL_ERROR;
  }
  if (uint64_t(index) >= netbins.size()) {
    print_error("ERROR: Invalid netbinindex. Must be less than %lu.\n", (unsigned long)netbins.size());
    return TCL_ERROR;
  }
  dump_netbin(uint64_t(index), currentflowstep);
  return TCL_OK;
}

int list_net_bins_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  if (densitybinsx == -1 || densitybinsy == -1 || netbins.empty()) {
    print_error("ERROR: Net Density Bins are not available.\n");
    return TCL_ERROR;
  }
  dump_netbins(netbins.size(), currentflowstep);
  return TCL_OK;
}

int remove_net_bins_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  clear_netbins();
  return TCL_OK;
}

// ---- net bounding-box reports -------------------------------------------------------------

void report_component_cc(hashref c, bool hyphen, int step) {
  netBB_record bb;
  const uint64_t size = get_unique_cccomponenthash_net_BB_and_size(c, bb, 1, step);
  print_component_cc_lines(size, bb);
  // The edges the quadratic placer would build for this net, x then y.
  print_plain(hyphen ? "DEBUG: x-coordinate B2B Clique Edges:\n" : "DEBUG: x coordinate B2B Clique Edges:\n");
  enumerate_B2B_clique_edges_cccomponenthash(c.bucket, c.slot, bb.xminindex, bb.xmaxindex, bb.ionet, size, 0, nullptr,
                                             nullptr, nullptr, nullptr, step, B2B_components_edge_dump);
  print_plain("DEBUG: y coordinate B2B Clique Edges:\n");
  enumerate_B2B_clique_edges_cccomponenthash(c.bucket, c.slot, bb.yminindex, bb.ymaxindex, bb.ionet, size, 1, nullptr,
                                             nullptr, nullptr, nullptr, step, B2B_components_edge_dump);
}

void report_port_cc(uint64_t port, int step) {
  netBB_record bb;
  const uint64_t size = get_moduleportscc_net_BB_and_size(port, bb, 1, step);
  print_port_cc_lines(size, bb);
  print_plain("DEBUG: x-coordinate B2B Clique Edges:\n");
  enumerate_B2B_clique_edges_moduleportscc(port, bb.xminindex, bb.xmaxindex, size, 0, nullptr, nullptr, nullptr,
                                           nullptr, step, B2B_moduleports_edge_dump);
  print_plain("DEBUG: y coordinate B2B Clique Edges:\n");
  enumerate_B2B_clique_edges_moduleportscc(port, bb.yminindex, bb.ymaxindex, size, 1, nullptr, nullptr, nullptr,
                                           nullptr, step, B2B_moduleports_edge_dump);
}

void report_component_pin_nets(hashref c, int step) {
  std::vector<pinnet_box> nets;
  get_unique_cccomponenthashp_nets_BB_and_size(c, nets, 1, step);
  print_component_pin_net_lines(c, nets, step);
}

int report_component_CC_net_BB_size_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::string name;
  if (!report_checks(interp, objc, objv, "<componentname>", &name)) return TCL_ERROR;
  const int step = currentflowstep;
  hashref c;
  if (!find_named_component(name, c, step)) return TCL_ERROR;
  prepare_component_nets(false, step);
  report_component_cc(c, true, step);
  return TCL_OK;
}

int report_all_components_CC_net_BB_size_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!report_checks(interp, objc, objv, "", nullptr)) return TCL_ERROR;
  const int step = currentflowstep;
  prepare_component_nets(false, step);
  design[step].components.for_each([&](hashref c, auto&) {
    print_divider_line();
    report_component_cc(c, false, step);
  });
  print_divider_line();
  return TCL_OK;
}

// The fanout comes from the pin-level lists, which the command builds when nobody has yet.
int list_component_output_gatepin_fanout_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<gatepinname>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  std::string name;
  if (!args.one_name(name)) return TCL_ERROR;
  const int step = currentflowstep;
  hashref g;
  if (!design[step].gatepins.find(name, g)) {
    print_error("ERROR: Specified Gatepin %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  if (!cccomponenthashp[step]) extract_componenthashp_connected_components(CC_GATEOUT, step);
  const long fanout = get_component_output_gatepin_fanout(g, step);
  print_divider_line();
  printf("Gate Pin: %s\n", name.c_str());
  printf("Fanout: %d\n", int(fanout));
  print_divider_line();
  return TCL_OK;
}

template <bool PinLevel>
int report_moduleport_net_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::string name;
  if (!report_checks(interp, objc, objv, "<moduleportname>", &name)) return TCL_ERROR;
  const int step = currentflowstep;
  if (PinLevel && !moduleportsccp[step]) extract_moduleportsp_connected_components(design[step].topmodule, step);
  if (!PinLevel && !moduleportscc[step]) extract_moduleports_connected_components(design[step].topmodule, step);
  uint64_t port = 0;
  if (!find_named_port(name, port, step)) return TCL_ERROR;
  if (!PinLevel) {
    report_port_cc(port, step);
    return TCL_OK;
  }
  std::vector<pinnet_box> nets;
  const uint64_t size = get_moduleportsccp_net_BB_and_size(port, nets, 1, step);
  print_port_pin_net_line(size, nets[0]);
  return TCL_OK;
}

int report_all_moduleport_CC_net_BB_size_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!report_checks(interp, objc, objv, "", nullptr)) return TCL_ERROR;
  const int step = currentflowstep;
  if (!moduleportscc[step]) extract_moduleports_connected_components(design[step].topmodule, step);
  const uint64_t ports = topmodulemoduleportssize(step);
  for (uint64_t p = 0; p < ports; ++p) report_port_cc(p, step);
  return TCL_OK;
}

int report_component_nets_BB_sizes_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::string name;
  if (!report_checks(interp, objc, objv, "<componentname>", &name)) return TCL_ERROR;
  const int step = currentflowstep;
  hashref c;
  if (!find_named_component(name, c, step)) return TCL_ERROR;
  prepare_component_nets(true, step);
  report_component_pin_nets(c, step);
  return TCL_OK;
}

int report_all_components_nets_BB_sizes_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!report_checks(interp, objc, objv, "", nullptr)) return TCL_ERROR;
  const int step = currentflowstep;
  prepare_component_nets(true, step);
  design[step].components.for_each([&](hashref c, auto&) {
    print_divider_line();
    report_component_pin_nets(c, step);
  });
  print_divider_line();
  return TCL_OK;
}

// The tier table exists only in 2.5D and 3D designs; in 2D there is nothing to read.
bool check_tiers_exist() {
  if (currentvintegrationmode != 0 && componenttierhash.exists()) return true;
  print_error("ERROR: Selected Vertical Integration Mode: 2D - Nothing to report.\n");
  return false;
}

int report_component_nets_BB_sizes_3D_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::string name;
  if (!report_checks(interp, objc, objv, "<componentname>", &name)) return TCL_ERROR;
  if (!check_tiers_exist()) return TCL_ERROR;
  const int step = currentflowstep;
  hashref c;
  if (!find_named_component(name, c, step)) return TCL_ERROR;
  prepare_component_nets(true, step);
  std::vector<pinnet_box> nets;
  get_unique_cccomponenthashp_nets_BB_and_size_3D(c, nets, 1, step);
  const hashref lc = design[step].components[c].libcell;
  const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
  for (const pinnet_box& n : nets)
    print_info("INFO: Component Pin %s: Net Size = %lu, BB Coordinates (xmin, ymin, tiermin)-(xmax, ymax, tiermax) = "
               "(%.3f, %.3f, %.3f)-(%.3f, %.3f, %.3f), Centroid = (%.3f, %.3f)\n",
               cell && size_t(n.libpin) < cell->pins.size() ? cell->pins[size_t(n.libpin)].name.c_str() : "",
               (unsigned long)n.size, n.xmin, n.ymin, n.tiermin * tiersdistance, n.xmax, n.ymax,
               n.tiermax * tiersdistance, n.centroidx, n.centroidy);
  return TCL_OK;
}

int report_moduleport_net_BB_size_3D_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::string name;
  if (!report_checks(interp, objc, objv, "<moduleportname>", &name)) return TCL_ERROR;
  if (!check_tiers_exist()) return TCL_ERROR;
  const int step = currentflowstep;
  if (!moduleportsccp[step]) extract_moduleportsp_connected_components(design[step].topmodule, step);
  uint64_t port = 0;
  if (!find_named_port(name, port, step)) return TCL_ERROR;
  std::vector<pinnet_box> nets;
  const uint64_t size = get_moduleportsccp_net_BB_and_size_3D(port, nets, 1, step);
  const pinnet_box& n = nets[0];
  print_info("INFO: Module Port Net Size = %lu, BB Coordinates (xmin, ymin, zmin)-(xmax, ymax, zmax) = (%.3f, %.3f, "
             "%.3f)-(%.3f, %.3f, %.3f), Centroid = (%.3f, %.3f)\n",
             (unsigned long)size, n.xmin, n.ymin, n.tiermin * tiersdistance, n.xmax, n.ymax,
             n.tiermax * tiersdistance, n.centroidx, n.centroidy);
  return TCL_OK;
}

// ---- star-model counts and centre of mass ---------------------------------------------------

// The hybrid net model makes a star of a net from this many objects.
constexpr uint64_t kStarObjects = 4;

int report_starinfo_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (moduleportspmhash[step].none()) {
    print_error("ERROR: No Top-Level I/O Pin Placement Exists! You must Place the Top-Level I/O Pins before Reporting "
                "Star Model Information.\n");
    return TCL_ERROR;
  }
  extract_componenthash_connected_components(CC_GATEOUT, 1, step);
  if (!moduleportscc[step]) extract_moduleports_connected_components(design[step].topmodule, step);
  const uint64_t components = get_totalccstarcomponents(kStarObjects, step);
  const uint64_t ports = get_totalccstarmoduleports(kStarObjects, step);
  print_info("INFO: Component CC Net Star Model Nodes = %lu\n", (unsigned long)components);
  print_info("INFO: Moduleport CC Net Star Mode Nodes = %lu\n", (unsigned long)ports);
  return TCL_OK;
}

// The same with the level-0 cell groups collapsed into their clusters.
int report_starinfo_cellgroups_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (moduleportspmhash[step].none()) {
    print_error("ERROR: No Top-Level I/O Pin Placement Exists! You must Place the Top-Level I/O Pins before Reporting "
                "Star Model Information.\n");
    return TCL_ERROR;
  }
  ensure_placement_rows(step);
  extract_componenthash_connected_components(CC_GATEOUT, 1, step);
  if (!moduleportscc[step]) extract_moduleports_connected_components(design[step].topmodule, step);
  init_componentclusterindexhash(step);
  create_componentclusterindexhash(step);
  std::vector<double> sizes;
  get_clusters_WH(sizes, step);
  const uint64_t components = get_totalccstarcomponents_cellgroups(kStarObjects, sizes, step);
  const uint64_t ports = get_totalccstarmoduleports_cellgroups(kStarObjects, step);
  print_info("INFO: Component, Cluster CC Net Star Model Nodes = %lu\n", (unsigned long)components);
  print_info("INFO: Moduleport CC Net Star Mode Nodes = %lu\n", (unsigned long)ports);
  clear_componentclusterindexhash();
  clear_level0grouplists();
  return TCL_OK;
}

// The optimal region detailed placement moves the component towards. A name starting with "-"
// is a name here like any other.
template <bool Tiers>
int compute_component_nets_BB_center_of_mass_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<componentname>", SwitchCheck::none);
  if (objc != 2) return args.usage(), TCL_ERROR;
  if (!check_netlist_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  hashref c;
  if (!find_named_component(args.word(1), c, step)) return TCL_ERROR;
  optimal_region r;
  if (!Tiers) {
    find_component_nets_BB_center_of_mass_ignoring_current_component(c, r, 0, 0, step);
    print_plain("Center-of-Mass [Median] Region: (x, y) = ([%.3lf, %.3lf], [%.3lf, %.3lf])\n", r.xlo, r.xhi, r.ylo,
                r.yhi);
    print_plain("Center-of-Mass [Median] Point: (x, y) = (%.3lf, %.3lf)\n", r.medianx, r.mediany);
    print_plain("Center-of-Mass [Mean] Region: (x, y) = ([%.3lf, %.3lf], [%.3lf, %.3lf])\n", r.centrexlo, r.centrexhi,
                r.centreylo, r.centreyhi);
    print_plain("Center-of-Mass [Mean] Point: (x, y) = (%.3lf, %.3lf)\n", r.centrex, r.centrey);
    return TCL_OK;
  }
  if (!check_tiers_exist()) return TCL_ERROR;
  find_component_nets_BB_center_of_mass_ignoring_current_component_3D(c, r, 0, 0, 0, step);
  print_plain("Center-of-Mass [Median] Region: (x, y, z) = ([%.3lf, %.3lf], [%.3lf, %.3lf], [%d, %d])\n", r.xlo,
              r.xhi, r.ylo, r.yhi, r.zlo, r.zhi);
  print_plain("Center-of-Mass [Median] Point: (x, y, z) = (%.3lf, %.3lf, %.3f)\n", r.medianx, r.mediany, r.medianz);
  print_plain("Center-of-Mass [Mean] Region: (x, y, z) = ([%.3lf, %.3lf], [%.3lf, %.3lf], [%d, %d])\n", r.centrexlo,
              r.centrexhi, r.centreylo, r.centreyhi, r.centrezlo, r.centrezhi);
  print_plain("Center-of-Mass [Mean] Point: (x, y, z) = (%.3lf, %.3lf, %.3lf)\n", r.centrex, r.centrey, r.centrez);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"report_starinfo", report_starinfo_TCL},
    {"report_starinfo_cellgroups", report_starinfo_cellgroups_TCL},
    {"compute_component_nets_BB_center_of_mass", compute_component_nets_BB_center_of_mass_TCL<false>},
    {"compute_component_nets_BB_center_of_mass_3D", compute_component_nets_BB_center_of_mass_TCL<true>},
    {"report_placement_HPWL", report_placement_HPWL_TCL<true>},
    {"report_HPWL", report_placement_HPWL_TCL<true>},
    {"report_placement_CCs_HPWL", report_placement_HPWL_TCL<false>},
    {"report_CCs_HPWL", report_placement_HPWL_TCL<false>},
    {"report_placement_HPWL_cellgroups", report_placement_HPWL_cellgroups_TCL<true>},
    {"report_HPWL_cellgroups", report_placement_HPWL_cellgroups_TCL<true>},
    {"report_placement_CCs_HPWL_cellgroups", report_placement_HPWL_cellgroups_TCL<false>},
    {"report_CCs_HPWL_cellgroups", report_placement_HPWL_cellgroups_TCL<false>},
    {"report_placement_cost", report_placement_cost_TCL},
    {"report_placement_centre_of_mass", report_placement_centre_of_mass_TCL},
    {"report_placement_density", report_placement_density_TCL},
    {"report_density", report_placement_density_TCL},
    {"report_net_congestion", report_net_congestion_TCL},
    {"list_net_bin", list_net_bin_TCL},
    {"list_net_bins", list_net_bins_TCL},
    {"remove_net_bins", remove_net_bins_TCL},
    {"list_component_output_gatepin_fanout", list_component_output_gatepin_fanout_TCL},
    {"report_component_CC_net_BB_size", report_component_CC_net_BB_size_TCL},
    {"report_all_components_CC_net_BB_size", report_all_components_CC_net_BB_size_TCL},
    {"report_moduleport_CC_net_BB_size", report_moduleport_net_TCL<false>},
    {"report_all_moduleport_CC_net_BB_size", report_all_moduleport_CC_net_BB_size_TCL},
    {"report_component_nets_BB_sizes", report_component_nets_BB_sizes_TCL},
    {"report_all_components_nets_BB_sizes", report_all_components_nets_BB_sizes_TCL},
    {"report_moduleport_net_BB_size", report_moduleport_net_TCL<true>},
    {"report_component_nets_BB_sizes_3D", report_component_nets_BB_sizes_3D_TCL},
    {"report_moduleport_net_BB_size_3D", report_moduleport_net_BB_size_3D_TCL},
});

}  // namespace

#include "placement/netmetrics/net_report_frame.h"

#include <algorithm>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/blockages.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "placement/displaylist/drawbuffer.h"
#include "shell/messages.h"
#include "shell/switches.h"

const char* const kPinsNotPlaced =
    "ERROR: No Top-Level I/O Pin Placement Exists! You must Place the Top-Level I/O Pins before Reporting the CC net "
    "BB Size.\n";

// The checks every report runs, in order; name is set for the one-object commands.
bool report_checks(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const char* usage, std::string* name) {
  CommandArgs args(interp, objc, objv, usage, SwitchCheck::none);
  if (objc != (name ? 2 : 1)) return args.usage();
  if (!check_design_loaded()) return false;
  if (moduleportspmhash[currentflowstep].none()) {
    print_error("%s", kPinsNotPlaced);
    return false;
  }
  if (name) {
    *name = args.word(1);
    if (!name->empty() && (*name)[0] == '-') return args.usage();
  }
  return true;
}

bool find_named_component(const std::string& name, hashref& c, int step) {
  if (design[step].components.find(name, c)) return true;
  print_error("ERROR: Specified Component %s, does not exist!\n", name.c_str());
  return false;
}

bool find_named_port(const std::string& name, uint64_t& port, int step) {
  const auto& ports = moduleports_of_record(step);
  const uint64_t n = std::min<uint64_t>(topmodulemoduleportssize(step), ports.size());
  for (uint64_t p = 0; p < n; ++p)
    if (ports[p].name == name) {
      port = p;
      return true;
    }
  print_error("ERROR: Specified Module Port %s, does not exist!\n", name.c_str());
  return false;
}

namespace {
// The component nets come before the port table is borrowed.
int with_pin_level_component_nets(int step) {
  extract_componenthashp_connected_components(CC_GATEOUT, step);
  return step;
}
}  // namespace

PinLevelNetsScope::PinLevelNetsScope(int step) : ports_(with_pin_level_component_nets(step), true) {
  ports_.extract(false);
}

void prepare_component_nets(bool pinlevel, int step) {
  const int before = CCstate[step];
  extract_componenthash_connected_components(CC_GATEOUT, 1, step);
  if (pinlevel) {
    extract_componenthashp_connected_components(CC_GATEOUT, step);
    if (!moduleportsccp[step]) extract_moduleportsp_connected_components(design[step].topmodule, step);
  } else if (!moduleportscc[step]) {
    extract_moduleports_connected_components(design[step].topmodule, step);
  }
  // The flylines the view shows follow the component lists just made.
  if (before != CC_GATEOUT) eco_update_drawbuffer();
}

void print_extremes(const netBB_record& bb) {
  print_info("INFO: BB Components Indices (xmin, ymin)-(xmax, ymax) = (%ld, %ld)-(%ld, %ld)\n", long(bb.xminindex),
             long(bb.yminindex), long(bb.xmaxindex), long(bb.ymaxindex));
}


void print_component_cc_lines(uint64_t size, const netBB_record& bb) {
  print_info("INFO: Component CC Net Size = %lu, BB Coordinates (xmin, ymin)-(xmax, ymax) = (%.3f, %.3f)-(%.3f, "
             "%.3f), Centroid = (%.3f, %.3f)\n",
             (unsigned long)size, bb.xmin, bb.ymin, bb.xmax, bb.ymax, bb.centroidx, bb.centroidy);
  print_extremes(bb);
}

void print_port_cc_lines(uint64_t size, const netBB_record& bb) {
  print_info("INFO: Module Port CC Net Size = %lu, BB Coordinates (xmin, ymin)-(xmax, ymax) = (%.3f, %.3f)-(%.3f, "
             "%.3f), Centroid = (%.3f, %.3f)\n",
             (unsigned long)size, bb.xmin, bb.ymin, bb.xmax, bb.ymax, bb.centroidx, bb.centroidy);
  print_extremes(bb);
}

void print_component_pin_net_lines(hashref c, const std::vector<pinnet_box>& nets, int step) {
  const hashref lc = design[step].components[c].libcell;
  const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
  for (const pinnet_box& n : nets)
    print_info("INFO: Component Pin %s: Net Size = %lu, BB Coordinates (xmin, ymin)-(xmax, ymax) = (%.3f, %.3f)-(%.3f, "
               "%.3f), Centroid = (%.3f, %.3f)\n",
               cell && size_t(n.libpin) < cell->pins.size() ? cell->pins[size_t(n.libpin)].name.c_str() : "",
               (unsigned long)n.size, n.xmin, n.ymin, n.xmax, n.ymax, n.centroidx, n.centroidy);
}

void print_port_pin_net_line(uint64_t size, const pinnet_box& n) {
  print_info("INFO: Module Port Net Size = %lu, BB Coordinates (xmin, ymin)-(xmax, ymax) = (%.3f, %.3f)-(%.3f, %.3f), "
             "Centroid = (%.3f, %.3f)\n",
             (unsigned long)size, n.xmin, n.ymin, n.xmax, n.ymax, n.centroidx, n.centroidy);
}


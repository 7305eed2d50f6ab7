// The console commands that count nets, list the largest nets by size or wirelength, report the
// special nets and the unconnected module ports.
#include <tcl.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "netlist/design/blockages.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/design_checks.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/placeable_modules.h"
#include "placement/netmetrics/largest_nets.h"
#include "netlist/ccnets/cc_queries.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/netmetrics/net_report_frame.h"
#include "placement/netmetrics/pin_net_terms.h"
#include "placement/quadratic/qp_index.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

const std::string& port_name(uint64_t port, int step) {
  static const std::string none;
  const auto& ports = moduleports_of_record(step);
  return port < ports.size() ? ports[port].name : none;
}

// Through the hierarchy: a net driven inside a submodule is named by a path the pin commands take.
std::string component_name(const net_entry& e, int step) {
  return get_component_hierarchy_path(hashref{e.key, e.slot}, step);
}

// The library pin name, or empty for a component without a library cell.
bool pin_name(const net_entry& e, int step, std::string& out) {
  const hashref lc = design[step].components[hashref{e.key, e.slot}].libcell;
  const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
  if (!cell) return false;
  out = e.pin >= 0 && size_t(e.pin) < cell->pins.size() ? cell->pins[size_t(e.pin)].name : "";
  return true;
}

// Nets of the pin-level model: the port nets and every component's groups that hold a member,
// a component without a list counting as one net.
uint64_t count_nets(int step) {
  uint64_t count = get_moduleports_size(step);
  const auto& t = cccomponenthashp[step];
  design[step].components.for_each([&](hashref c, auto&) {
    const std::vector<ccpin_entry>* list =
        t && c.bucket < t->bucketcount() && c.slot < t->depth(c.bucket) ? &(*t)[c].cc : nullptr;
    if (!list || list->empty()) {
      ++count;
      return;
    }
    uint64_t since = 0;
    const libcell_record* cell = pin_net_libcell(c, step);
    for (size_t i = 0; i < list->size(); ++i) {
      // c on a net it drives itself (an output fed back to an input) is a point of that net.
      if ((*list)[i].component == c && !opens_pin_net(c, (*list)[i], cell)) continue;
      if ((*list)[i].component == c) {
        if (i > 0 && since > 0) ++count;
        since = 0;
      } else {
        ++since;
      }
    }
    if (since > 0) ++count;
  });
  return count;
}

int report_number_of_nets_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const PinLevelNetsScope pinnets(step);
  print_info("INFO: Total Number of Nets: %lu\n", (unsigned long)count_nets(step));
  return TCL_OK;
}

// Component nets of grouped cells that are no top-level I/O net and have a length.
int report_number_of_grouped_cells_nets_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (plmodulecellgroups[step] != 1) {
    print_error("ERROR: Module Groups do NOT exist! You must Extract Groups before Reporting Number of Grouped Cells "
                "Nets.\n");
    return TCL_ERROR;
  }
  const PinLevelNetsScope pinnets(step);
  init_componentclusterindexhash(step);
  create_componentclusterindexhash(step);
  uint64_t count = 0;
  std::vector<pinnet_box> boxes;
  design[step].components.for_each([&](hashref c, auto&) {
    if (get_componentclusterindex(c) == -1) return;
    boxes.clear();
    get_unique_cccomponenthashp_nets_BB_and_size(c, boxes, 0, step);
    for (const pinnet_box& b : boxes)
      if (b.ionet != 1 && b.hpwl() != 0) ++count;  // a NaN length is not 0: it counts
  });
  clear_componentclusterindexhash();
  clear_level0grouplists();
  print_info("INFO: Total Number of Grouped Cell Nets: %lu\n", (unsigned long)count);
  return TCL_OK;
}

int report_specialnets_sizes_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const auto& nets = design[currentflowstep].specialnets;
  print_divider_line();
  print_plain("Dumping Special Nets (%lu):\n", (unsigned long)nets.count());
  nets.for_each([&](hashref r, const auto& s) {
    print_divider_line();
    print_plain("Special Net Name: %s\n", nets.name(r).c_str());
    print_plain("Connections (%lu):\n", (unsigned long)s.rec.conscount());
  });
  print_divider_line();
  return TCL_OK;
}

// ---- largest nets ------------------------------------------------------------------------

enum class PinCheck { none, moduleportCC, moduleport, hpwl, clusterCC, hpwlcellgroups };

// The size argument: at least 6, and no more than the nets there are (a typing slip must not
// allocate without bound).
bool read_size(Tcl_Obj* obj, long& size) {
  if (read_number(obj, size) != number_read::ok) {
    print_error("ERROR: TCL Error reading size argument\n");
    return false;
  }
  if (size <= 5) {
    print_error("ERROR: Invalid Size Value. Must be greater than 5!\n");
    return false;
  }
  return true;
}

bool pins_placed(PinCheck check, int step) {
  if (check == PinCheck::none || !moduleportspmhash[step].none()) return true;
  const char* what = check == PinCheck::moduleportCC      ? "Largest Size Moduleport CC Nets"
                     : check == PinCheck::moduleport      ? "Largest Size Moduleport Nets"
                     : check == PinCheck::clusterCC       ? "Largest Size Component, Cluster CC Nets"
                     : check == PinCheck::hpwlcellgroups ? "Largest HPWL Cell Group Component Nets"
                                                          : "Largest HPWL Component Nets";
  print_error("ERROR: No Top-Level I/O Pin Placement Exists! You must Place the Top-Level I/O Pins before Reporting "
              "the %s.\n",
              what);
  return false;
}

using TopN = void (*)(topn_list&, int);

// The upper bound of a top-N list: every net of the step counted once.
uint64_t net_bound(int step) {
  uint64_t pins = 0;
  design[step].components.for_each([&](hashref, const auto& s) { pins += s.rec.pingatepins.size() + 1; });
  return get_moduleports_size(step) + design[step].components.count() + pins;
}

// Kind chooses the rows, Header the heading (Kind unless given); SizeFirst reads the size (not
// its range) before the pin check; Rows makes the placement rows when the step has none.
template <TopN Fill, PinCheck Check, int Kind, int Header = Kind, bool SizeFirst = false, bool Rows = false>
int report_largest_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<size>");
  if (objc != 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  long size = 0;
  if (SizeFirst && read_number(objv[1], size) != number_read::ok) {
    print_error("ERROR: TCL Error reading size argument\n");
    return TCL_ERROR;
  }
  if (!pins_placed(Check, step)) return TCL_ERROR;
  if (!read_size(objv[1], size)) return TCL_ERROR;
  if (Rows) ensure_placement_rows(step);
  topn_list list(size_t(std::min<uint64_t>(uint64_t(size), net_bound(step))));
  Fill(list, step);
  static const char* const headers[] = {
      "INFO: Reporting Largest %lu Component Nets:\n",  "INFO: Reporting Largest %lu Component CC Nets:\n",
      "INFO: Reporting Largest %lu Moduleport Component CC Nets:\n",
      "INFO: Reporting Largest %lu Moduleport Component CC Nets:\n", "INFO: Reporting Largest %lu CC HPWL Nets:\n",
      "INFO: Reporting Largest %lu HPWL Nets:\n", "INFO: Reporting Largest %lu Component, Cluster CC Nets:\n",
      "INFO: Reporting Largest %lu Moduleport Component, Cluster CC Nets:\n"};
  print_info(headers[Header], (unsigned long)size);
  std::string pin;
  // Only filled rows: an entry that was never filled names no net.
  for (size_t k = 0; k < list.entries.size() && list.values[k] > 0; ++k) {
    const net_entry& e = list.entries[k];
    const unsigned long at = (unsigned long)k;
    switch (Kind) {
      case 0:
        if (pin_name(e, step, pin))
          print_plain("%lu: %s/%s (%lu)\n", at, component_name(e, step).c_str(), pin.c_str(), (unsigned long)e.size);
        else
          print_plain("%lu: %s/(no pin) (%lu)\n", at, component_name(e, step).c_str(), (unsigned long)e.size);
        break;
      case 1:
        print_plain("%lu: %s (%lu)\n", at, component_name(e, step).c_str(), (unsigned long)e.size);
        break;
      case 2:
      case 3:
        print_plain("%lu: %s (%lu)\n", at, port_name(e.key, step).c_str(), (unsigned long)e.size);
        break;
      case 4:
        if (e.kind == 0)
          print_plain("Top-Level I/O CC Net %lu: %s (%.3f)\n", at, port_name(e.key, step).c_str(), list.values[k]);
        else
          print_plain("Component CC Net %lu: %s (%.3f)\n", at, component_name(e, step).c_str(), list.values[k]);
        break;
      default:
        if (e.kind == 0)
          print_plain("Top-Level I/O CC Net %lu: %s (%.3f)\n", at, port_name(e.key, step).c_str(), list.values[k]);
        else if (pin_name(e, step, pin))
          print_plain("Component Net %lu: %s/%s (%.3f)\n", at, component_name(e, step).c_str(), pin.c_str(),
                      list.values[k]);
        else
          print_plain("Component Net %lu: %s/(no pin) (%.3f)\n", at, component_name(e, step).c_str(), list.values[k]);
        break;
    }
  }
  return TCL_OK;
}

// The pin-level nets of grouped cells by HPWL, with the number of such nets.
int report_largest_HPWL_component_nets_grouped_cells_TCL(ClientData, Tcl_Interp* interp, int objc,
                                                         Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<size>");
  if (objc != 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (plmodulecellgroups[step] != 1) {
    print_error("ERROR: Module Groups do NOT exist! You must Extract Groups before Reporting Largest HPWL Nets for "
                "Grouped Cells.\n");
    return TCL_ERROR;
  }
  long size = 0;
  if (!read_size(objv[1], size)) return TCL_ERROR;
  const PinLevelNetsScope pinnets(step);
  init_componentclusterindexhash(step);
  create_componentclusterindexhash(step);
  topn_list list(size_t(std::min<uint64_t>(uint64_t(size), net_bound(step))));
  const uint64_t n = get_largest_HPWL_cccomponenthashp_nets_grouped_cells(list, step);
  print_info("INFO: Reporting Largest %lu, %lu Actual Size, HPWL Nets for Grouped Cells:\n", (unsigned long)size,
             (unsigned long)n);
  std::string pin;
  for (size_t k = 0; k < list.entries.size() && list.entries[k].kind == 1; ++k) {
    const net_entry& e = list.entries[k];
    if (pin_name(e, step, pin))
      print_plain("Component Net %lu: %s/%s (%.3f)\n", (unsigned long)k, component_name(e, step).c_str(), pin.c_str(),
                  list.values[k]);
    else
      print_plain("Component Net %lu: %s/(no pin) (%.3f)\n", (unsigned long)k, component_name(e, step).c_str(),
                  list.values[k]);
  }
  clear_componentclusterindexhash();
  clear_level0grouplists();
  return TCL_OK;
}

int report_largest_size_nets_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const PinLevelNetsScope pinnets(step);
  std::vector<net_entry> nets;
  get_largest_size_nets(nets, step);
  print_info("INFO: Total Number of Nets: %lu\n", (unsigned long)nets.size());
  std::string pin;
  for (size_t k = 0; k < nets.size(); ++k) {
    const net_entry& e = nets[k];
    if (e.kind == 0)
      print_plain("Top-Level I/O CC Net %lu: %s (%lu)\n", (unsigned long)k, port_name(e.key, step).c_str(),
                  (unsigned long)e.size);
    else if (pin_name(e, step, pin))
      print_plain("Component Net %lu: %s/%s (%lu)\n", (unsigned long)k, component_name(e, step).c_str(), pin.c_str(),
                  (unsigned long)e.size);
    else
      print_plain("%lu: %s/(no pin) (%lu)\n", (unsigned long)k, component_name(e, step).c_str(), (unsigned long)e.size);
  }
  return TCL_OK;
}

// ---- unconnected module ports ----------------------------------------------------------

// Whether the stored analysis of each step followed the ports into components: a request with
// another flag builds again.
per_flow_step<int> unconnectedmoduleportscomponents{};

int report_unconnected_moduleports_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-inputs | -outputs | -all (default)? ?-components?");
  if (!args.count_between(1, 3)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const int components = args.has("-components") ? 1 : 0;
  const int mode = args.has("-inputs") ? 1 : args.has("-outputs") ? 2 : 3;
  if (unconnectedmoduleportsstate[step] != mode || unconnectedmoduleportscomponents[step] != components) {
    create_unconnectedmoduleports(mode, components, step);
    unconnectedmoduleportscomponents[step] = components;
  }
  dump_unconnectedmoduleports(step);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"report_number_of_nets", report_number_of_nets_TCL},
    {"report_number_of_grouped_cells_nets", report_number_of_grouped_cells_nets_TCL},
    {"report_specialnets_sizes", report_specialnets_sizes_TCL},
    {"report_largest_size_nets", report_largest_size_nets_TCL},
    {"report_largest_size_component_nets",
     report_largest_TCL<get_largest_size_cccomponenthashp_nets, PinCheck::none, 0>},
    {"report_largest_size_component_CC_nets",
     report_largest_TCL<get_largest_size_cccomponenthash_nets, PinCheck::none, 1>},
    {"report_largest_size_moduleport_CC_nets",
     report_largest_TCL<get_largest_size_moduleportscc_nets, PinCheck::moduleportCC, 2>},
    {"report_largest_size_moduleport_nets",
     report_largest_TCL<get_largest_size_moduleportsccp_nets, PinCheck::moduleport, 3>},
    {"report_largest_CCs_HPWL_component_nets",
     report_largest_TCL<get_largest_CCs_HPWL_cccomponenthash_nets, PinCheck::none, 4>},
    {"report_largest_HPWL_component_nets",
     report_largest_TCL<get_largest_HPWL_cccomponenthashp_nets, PinCheck::hpwl, 5>},
    {"report_largest_size_component_CC_nets_cellgroups",
     report_largest_TCL<get_largest_size_cccomponenthash_nets_cellgroups, PinCheck::clusterCC, 1, 6, false, true>},
    {"report_largest_size_moduleport_CC_nets_cellgroups",
     report_largest_TCL<get_largest_size_moduleportscc_nets_cellgroups, PinCheck::moduleportCC, 2, 7>},
    {"report_largest_CCs_HPWL_component_nets_cellgroups",
     report_largest_TCL<get_largest_CCs_HPWL_cccomponenthash_nets_cellgroups, PinCheck::none, 4>},
    {"report_largest_HPWL_component_nets_cellgroups",
     report_largest_TCL<get_largest_HPWL_cccomponenthashp_nets_cellgroups, PinCheck::hpwlcellgroups, 5, 5, true>},
    {"report_largest_HPWL_component_nets_grouped_cells", report_largest_HPWL_component_nets_grouped_cells_TCL},
    {"report_unconnected_moduleports", report_unconnected_moduleports_TCL},
});

}  // namespace

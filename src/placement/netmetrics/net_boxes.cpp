#include "placement/netmetrics/net_boxes.h"

#include <algorithm>

#include "netlist/ccnets/cc_queries.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_positions.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/netlist_settings.h"
#include "placement/netmetrics/pass_points.h"
#include "shell/messages.h"

int enableccBBs = 1;
thread_local bool netboxcachebypass = false;

namespace {

const std::string& port_name(uint64_t port, int step) {
  static const std::string none;
  const auto& ports = moduleports_of_record(step);
  return port < ports.size() ? ports[port].name : none;
}

const KeyName& component_name(hashref c, int step) { return design[step].components.name(c); }

const libcell_record* cell_of(hashref c, int step) {
  const hashref lc = design[step].components[c].libcell;
  return lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
}

const char* pin_name(hashref c, int libpin, int step) {
  const libcell_record* cell = cell_of(c, step);
  return cell && libpin >= 0 && size_t(libpin) < cell->pins.size() ? cell->pins[size_t(libpin)].name.c_str() : "";
}

int pin_direction(hashref c, int libpin, int step) {
  const libcell_record* cell = cell_of(c, step);
  return cell && libpin >= 0 && size_t(libpin) < cell->pins.size() ? cell->pins[size_t(libpin)].direction : -1;
}

const hashref_list* cc_list(hashref c, int step) {
  const auto& t = cccomponenthash[step];
  if (!t || c.bucket >= t->bucketcount() || c.slot >= t->depth(c.bucket)) return nullptr;
  return &(*t)[c].cc;
}

// Which of two points at (nearly) the same extreme holds it: a key from the cell type and the
// size of the member's own net, so that the choice does not depend on the list order alone.
double tie_key(hashref c, int step) {
  const hashref lc = design[step].components[c].libcell;
  const hashref_list* list = cc_list(c, step);
  const uint64_t length = list && !list->empty() ? list->size() : 1;
  return double(lc.bucket * uint64_t(lc.slot + 1) * length);
}

void start_box(netBB_record& bb, double x, double y) {
  bb.xmin = bb.xmax = x;
  bb.ymin = bb.ymax = y;
  bb.centroidx = x;
  bb.centroidy = y;
  bb.xminindex = bb.xmaxindex = bb.yminindex = bb.ymaxindex = -1;
  bb.ionet = 0;
}

void add_to_centroid(double& cx, double& cy, uint64_t n, double px, double py) {
  cx = (cx * double(n) + px) / double(n + 1);
  cy = (cy * double(n) + py) / double(n + 1);
}

// Widens the box by a member component's location (and, with tiers, the tier span by its tier)
// and moves the centroid of its n points.
void add_component_point(pinnet_box& box, hashref component, int libpin, uint64_t& n, int verbose, int step,
                         bool tiers) {
  const placement_position p = component_location(component, step);
  if (tiers) {
    const int t = component_tier(component);
    box.tiermin = std::min(box.tiermin, t);
    box.tiermax = std::max(box.tiermax, t);
    if (verbose)
      print_info("INFO: CC Component %s (/%s), Location: (%.3f, %.3f, %.3f)\n", component_name(component, step).c_str(),
                 pin_name(component, libpin, step), p.x, p.y, t * tiersdistance);
  } else if (verbose) {
    print_info("INFO: CC Component %s (/%s), Location: (%.3f, %.3f)\n", component_name(component, step).c_str(),
               pin_name(component, libpin, step), p.x, p.y);
  }
  box.xmin = std::min(box.xmin, p.x);
  box.xmax = std::max(box.xmax, p.x);
  box.ymin = std::min(box.ymin, p.y);
  box.ymax = std::max(box.ymax, p.y);
  add_to_centroid(box.centroidx, box.centroidy, n, p.x, p.y);
  ++n;
}

// Whether the step's cache can hold an entry for the component.
netBB_record* cache_entry(hashref c, int step) {
  auto& t = componentccBBshash[step];
  if (!t || c.bucket >= t->bucketcount() || c.slot >= t->depth(c.bucket)) return nullptr;
  return &(*t)[c];
}

void store(hashref c, const netBB_record& bb, int step) {
  if (netBB_record* e = cache_entry(c, step)) {
    std::vector<int> flags = std::move(e->memberflags);
    *e = bb;
    e->memberflags = std::move(flags);
  }
}

// The pin-level port net, measured without appending. With tiers the port lies on the tier of
// the step it is measured in, or on tier 0 at the origin when the pins are not placed.
uint64_t port_pin_net(uint64_t port, pinnet_box& box, int verbose, int step, bool tiers) {
  double x = 0, y = 0;
  const bool pinplaced = placed_moduleport_point(port, step, x, y);
  box.xmin = box.xmax = x;
  box.ymin = box.ymax = y;
  box.centroidx = x;
  box.centroidy = y;
  box.tiermin = box.tiermax = tiers && pinplaced ? step : 0;
  if (verbose && tiers)
    print_info("INFO: Top-Level I/O Pin: %s, Location: (%.3f, %.3f, %.3f)\n", port_name(port, step).c_str(), x, y,
               box.tiermin * tiersdistance);
  else if (verbose)
    print_info("INFO: Top-Level I/O Pin: %s, Location: (%.3f, %.3f)\n", port_name(port, step).c_str(), x, y);
  uint64_t n = 1;
  const auto& records = moduleportsccp[step];
  if (records && port < records->size()) {
    for (const ccportp_entry& e : (*records)[port].cc) {
      if (e.type != CC_ENTRY_COMPONENT) continue;
      add_component_point(box, e.ref, e.libpin, n, verbose, step, tiers);
    }
  }
  box.size = n > 1 ? n : 0;
  return box.size;
}

// The first top-level output port that the component's output pin drives, or -1.
int64_t driven_port(hashref c, int libpin, int step) {
  std::vector<uint64_t> ports;
  if (get_component_toplevel_pins_to_component_pin(c, libpin, PORT_OUTPUT, LIBPIN_OUTPUT, ports, step) == 0) return -1;
  return int64_t(ports.front());
}

}  // namespace

bool placed_port_pin_point(uint64_t port, int step, double& x, double& y) {
  x = y = 0;
  const hashref m = moduleportspmhash[step];
  if (m.none() || !plmodules_built(step)) return false;
  const plmodule_record& r = plmodule(step, m);
  if (port >= r.portpinx.size() || port >= r.portpiny.size()) return false;
  x = r.portpinx[port];
  y = r.portpiny[port];
  return true;
}

bool placed_moduleport_point(uint64_t port, int step, double& x, double& y) {
  if (placed_port_pin_point(port, step, x, y)) return true;
  print_warning("WARNING: Pin %s is NOT Placed! Using Origin (0, 0) Coordinates.\n", port_name(port, step).c_str());
  return false;
}

void moduleport_point(uint64_t port, int step, double& x, double& y) { placed_moduleport_point(port, step, x, y); }

double get_component_tie_key(hashref c, int step) { return tie_key(c, step); }

uint64_t get_moduleportscc_net_BB_and_size(uint64_t port, netBB_record& bb, int verbose, int step,
                                           const pass_points* points) {
  double x = 0, y = 0;
  if (points)
    points->pin(port, x, y);
  else
    moduleport_point(port, step, x, y);
  start_box(bb, x, y);
  if (verbose) print_info("INFO: Top-Level I/O Pin: %s, Location: (%.3f, %.3f)\n", port_name(port, step).c_str(), x, y);
  uint64_t n = 1;
  const auto& records = moduleportscc[step];
  if (records && port < records->size()) {
    const auto& list = (*records)[port].cc;
    for (size_t i = 0; i < list.size(); ++i) {
      const ccport_entry& e = list[i];
      if (e.type != CC_ENTRY_COMPONENT) continue;
      const placement_position p = points ? points->at(e.ref) : component_location(e.ref, step);
      if (verbose)
        print_info("INFO: (%ld:) CC Component %s, Location: (%.3f, %.3f)\n", long(i),
                   component_name(e.ref, step).c_str(), p.x, p.y);
      // Strictly beyond: the first entry met on an extreme keeps it.
      if (p.x < bb.xmin) bb.xmin = p.x, bb.xminindex = int64_t(i);
      if (p.y < bb.ymin) bb.ymin = p.y, bb.yminindex = int64_t(i);
      if (p.x > bb.xmax) bb.xmax = p.x, bb.xmaxindex = int64_t(i);
      if (p.y > bb.ymax) bb.ymax = p.y, bb.ymaxindex = int64_t(i);
      add_to_centroid(bb.centroidx, bb.centroidy, n, p.x, p.y);
      ++n;
    }
  }
  bb.size = n > 1 ? n : 0;
  return bb.size;
}

output_port_rule component_output_port_rule(hashref c, int step) {
  output_port_rule rule;
  if (topmodulecomponentshash[step].built())
    get_component_toplevel_pins(c, PORT_OUTPUT, LIBPIN_OUTPUT, rule.ports, step);
  if (rule.ports.empty()) return rule;
  if (separatemutipleoutputcomponentnetstoPOs == 0) {
    rule.portnet = true;
  } else if (separatemutipleoutputcomponentnetstoPOs == 1) {
    const libcell_record* cell = cell_of(c, step);
    int outputs = 0;
    if (cell)
      for (const libpin_record& p : cell->pins) outputs += p.direction == LIBPIN_OUTPUT;
    rule.portnet = outputs == 1;
    rule.skipmembers = outputs >= 2;
  }
  return rule;
}

bool member_on_output_port(hashref m, const std::vector<uint64_t>& ports, int step) {
  const TopModuleComponentsTable& reverse = topmodulecomponentshash[step];
  hashref r;
  if (!reverse.built() || !reverse.find(component_name(m, step), r)) return false;
  for (int64_t p : reverse[r])
    if (std::find(ports.begin(), ports.end(), uint64_t(p)) != ports.end()) return true;
  return false;
}

int64_t component_pin_driven_port(hashref c, int libpin, int step) {
  return topmodulecomponentshash[step].built() ? driven_port(c, libpin, step) : -1;
}

uint64_t get_unique_cccomponenthash_net_BB_and_size(hashref c, netBB_record& bb, int verbose, int step) {
  if (enableccBBs == 1) {
    if (!componentccBBshash[step]) init_componentccBBshash(step);
    const netBB_record* e = cache_entry(c, step);
    if (e && e->size != ~uint64_t(0) && verbose == 0) {
      bb = *e;
      bb.memberflags.clear();
      return bb.size;
    }
  }
  const output_port_rule rule = component_output_port_rule(c, step);
  const std::vector<uint64_t>& ports = rule.ports;
  const bool skipmembers = rule.skipmembers;
  if (rule.portnet) {
    if (verbose)
      print_info("INFO: Component %s CC net is Part of Top-Level I/O CC net %s\n", component_name(c, step).c_str(),
                 port_name(ports.front(), step).c_str());
    get_moduleportscc_net_BB_and_size(ports.front(), bb, verbose, step);
    bb.ionet = 1;
    if (enableccBBs == 1) store(c, bb, step);
    return bb.size;
  }
  const placement_position own = component_location(c, step);
  start_box(bb, own.x, own.y);
  const double key = tie_key(c, step);
  double kxmin = key, kxmax = key, kymin = key, kymax = key;
  if (verbose)
    print_info("INFO: Component: %s, Location: (%.3f, %.3f)\n", component_name(c, step).c_str(), own.x, own.y);
  uint64_t size = 1;
  const TopModuleComponentsTable& reverse = topmodulecomponentshash[step];
  if (const hashref_list* list = cc_list(c, step)) {
    for (size_t j = 0; j < list->size(); ++j) {
      const hashref m = (*list)[j];
      if (skipmembers && reverse.built()) {
        if (member_on_output_port(m, ports, step)) {
          if (verbose)
            print_info("INFO: CC Component %s - Ignored (in Top-Level Output)\n", component_name(m, step).c_str());
          continue;
        }
      }
      const placement_position p = component_location(m, step);
      const double f = tie_key(m, step);
      if (verbose)
        print_info("INFO: (%ld:) CC Component %s, Location: (%.3f, %.3f)\n", long(j), component_name(m, step).c_str(),
                   p.x, p.y);
      const int64_t at = int64_t(j);
      if (p.x < bb.xmin || (p.x - bb.xmin <= 1e-6 && f < kxmin)) bb.xmin = p.x, bb.xminindex = at, kxmin = f;
      if (p.y < bb.ymin || (p.y - bb.ymin <= 1e-6 && f < kymin)) bb.ymin = p.y, bb.yminindex = at, kymin = f;
      if (p.x > bb.xmax || (bb.xmax - p.x <= 1e-6 && f < kxmax)) bb.xmax = p.x, bb.xmaxindex = at, kxmax = f;
      if (p.y > bb.ymax || (bb.ymax - p.y <= 1e-6 && f < kymax)) bb.ymax = p.y, bb.ymaxindex = at, kymax = f;
      add_to_centroid(bb.centroidx, bb.centroidy, size, p.x, p.y);
      ++size;
    }
  }
  bb.size = size > 1 ? size : 0;
  if (enableccBBs == 1) store(c, bb, step);
  return bb.size;
}

uint64_t get_totalccstarcomponents(uint64_t threshold, int step) {
  uint64_t n = 0;
  netBB_record bb;
  design[step].components.for_each([&](hashref c, auto&) {
    if (get_unique_cccomponenthash_net_BB_and_size(c, bb, 0, step) >= threshold && bb.ionet != 1) ++n;
  });
  return n;
}

uint64_t get_totalccstarmoduleports(uint64_t threshold, int step) {
  uint64_t n = 0;
  netBB_record bb;
  const uint64_t ports = topmodulemoduleportssize(step);
  for (uint64_t p = 0; p < ports; ++p)
    if (get_moduleportscc_net_BB_and_size(p, bb, 0, step) >= threshold) ++n;
  return n;
}

void create_componentccBBshash(int step) {
  if (enableccBBs == 1 && !componentccBBshash[step]) init_componentccBBshash(step);
  if (enableccBBs == 1 && cccomponenthash[step]) {
    netBB_record bb;
    design[step].components.for_each([&](hashref c, auto&) {
      const hashref_list* list = cc_list(c, step);
      if (list && !list->empty()) get_unique_cccomponenthash_net_BB_and_size(c, bb, 0, step);
    });
  }
  ccBBsstate = 1;
}

namespace {

uint64_t moduleportsccp_net(uint64_t port, std::vector<pinnet_box>& out, int verbose, int step, bool tiers) {
  pinnet_box box;
  port_pin_net(port, box, verbose, step, tiers);
  box.libpin = 0;
  out.push_back(box);
  return box.size;
}

// `drivers` (may be null): the components that may drive a port; the others are not looked up.
void cccomponenthashp_nets(hashref c, std::vector<pinnet_box>& out, int verbose, int step, bool tiers,
                           const PortDrivers* drivers = nullptr) {
  const placement_position own = component_location(c, step);
  const int owntier = tiers ? component_tier(c) : 0;
  const double ownz = owntier * tiersdistance;
  const auto& t = cccomponenthashp[step];
  const std::vector<ccpin_entry>* list = nullptr;
  if (t && c.bucket < t->bucketcount() && c.slot < t->depth(c.bucket) && !(*t)[c].cc.empty()) list = &(*t)[c].cc;
  auto port_net = [&](int libpin, int64_t port) {
    if (verbose)
      print_info("INFO: Component %s (/%s) net is Part of Top-Level I/O CC net %s\n", component_name(c, step).c_str(),
                 pin_name(c, libpin, step), port_name(uint64_t(port), step).c_str());
    pinnet_box box;
    port_pin_net(uint64_t(port), box, verbose, step, tiers);
    box.libpin = libpin;
    box.ionet = 1;
    out.push_back(box);
  };
  if (!list) {
    if (verbose && tiers)
      print_info("INFO: Component: %s, Location: (%.3f, %.3f, %.3f)\n", component_name(c, step).c_str(), own.x, own.y,
                 ownz);
    else if (verbose)
      print_info("INFO: Component: %s, Location: (%.3f, %.3f)\n", component_name(c, step).c_str(), own.x, own.y);
    bool appended = false;
    if (const libcell_record* cell = cell_of(c, step))
      for (size_t i = 0; i < cell->pins.size(); ++i) {
        if (cell->pins[i].direction != LIBPIN_OUTPUT) continue;
        const int64_t port = topmodulecomponentshash[step].built() ? driven_port(c, int(i), step) : -1;
        if (port < 0) continue;
        port_net(int(i), port);
        appended = true;
      }
    if (!appended) {
      pinnet_box box;
      box.xmin = box.xmax = box.centroidx = own.x;
      box.ymin = box.ymax = box.centroidy = own.y;
      box.tiermin = box.tiermax = owntier;
      out.push_back(box);
    }
    return;
  }
  pinnet_box net;
  uint64_t n = 1;
  auto restart = [&](int libpin) {
    net = pinnet_box{};
    net.libpin = libpin;
    net.xmin = net.xmax = net.centroidx = own.x;
    net.ymin = net.ymax = net.centroidy = own.y;
    net.tiermin = net.tiermax = owntier;
    n = 1;
  };
  auto flush = [&] {
    if (n > 1) {
      net.size = n;
      out.push_back(net);
    }
  };
  restart(0);
  const bool reverse = topmodulecomponentshash[step].built() && (!drivers || drivers->may_drive(c));
  for (size_t i = 0; i < list->size(); ++i) {
    const ccpin_entry& e = (*list)[i];
    if (e.component == c && pin_direction(c, e.libpin, step) == LIBPIN_OUTPUT) {
      if (verbose && tiers)
        print_info("INFO: Component: %s (/%s), Location: (%.3f, %.3f, %.3f)\n", component_name(c, step).c_str(),
                   pin_name(c, e.libpin, step), own.x, own.y, ownz);
      else if (verbose)
        print_info("INFO: Component: %s (/%s), Location: (%.3f, %.3f)\n", component_name(c, step).c_str(),
                   pin_name(c, e.libpin, step), own.x, own.y);
      if (i > 0) flush();
      restart(e.libpin);
      const int64_t port = reverse ? driven_port(c, e.libpin, step) : -1;
      if (port >= 0) {
        port_net(e.libpin, port);
        // The group's members belong to the port's net, measured from the port.
        size_t k = i + 1;
        while (k < list->size() &&
               !((*list)[k].component == c && pin_direction(c, (*list)[k].libpin, step) == LIBPIN_OUTPUT))
          ++k;
        i = k - 1;
        n = 1;
      }
      continue;
    }
    add_component_point(net, e.component, e.libpin, n, verbose, step, tiers);
  }
  flush();
}

}  // namespace

uint64_t get_moduleportsccp_net_BB_and_size(uint64_t port, std::vector<pinnet_box>& out, int verbose, int step) {
  return moduleportsccp_net(port, out, verbose, step, false);
}

void get_unique_cccomponenthashp_nets_BB_and_size(hashref c, std::vector<pinnet_box>& out, int verbose, int step) {
  cccomponenthashp_nets(c, out, verbose, step, false);
}

uint64_t get_moduleportsccp_net_BB_and_size_3D(uint64_t port, std::vector<pinnet_box>& out, int verbose, int step) {
  return moduleportsccp_net(port, out, verbose, step, true);
}

void get_unique_cccomponenthashp_nets_BB_and_size(hashref c, std::vector<pinnet_box>& out, const PortDrivers& drivers,
                                                   int step) {
  cccomponenthashp_nets(c, out, 0, step, false, &drivers);
}

void get_unique_cccomponenthashp_nets_BB_and_size_3D(hashref c, std::vector<pinnet_box>& out, int verbose, int step) {
  cccomponenthashp_nets(c, out, verbose, step, true);
}

uint64_t create_moduleportsccp_cccomponenthashp_common_output_components_arrays(int step,
                                                                                std::vector<port_driver>& out) {
  if (!out.empty()) {
    print_error("ERROR: Common Top-Level I/O Output Net Components Arrays are not Empty - Cannot Create Common "
                "Top-Level I/O Output Net Components Arrays!\n");
    return 0;
  }
  const auto& records = moduleportsccp[step];
  if (!records) return 0;
  const uint64_t ports = std::min<uint64_t>(topmodulemoduleportssize(step), records->size());
  for (uint64_t p = 0; p < ports; ++p)
    for (const ccportp_entry& e : (*records)[p].cc)
      if (e.type == CC_ENTRY_COMPONENT && e.direction == LIBPIN_OUTPUT) out.push_back(port_driver{e.ref, e.libpin, p});
  return out.size();
}

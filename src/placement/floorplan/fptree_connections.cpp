#include "placement/floorplan/fptree_connections.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "netlist/design/fptree.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/netlist_listings.h"
#include "netlist/tables/visit_marks.h"
#include "shell/messages.h"

std::vector<fpmodulecons_record> Fpmodulecons;
std::vector<fpcons_record> Fpcons;
double WLweightparam = 1.0;
double FIweightparam = 0.2;

namespace {

// The flow step whose modules Fpmodulecons names (-1 while it is empty): another step's tables
// hold other modules under the same references.
int fpmoduleconsstep = -1;

constexpr double CROSSTOLERANCE = 0.0009765625;  // 2^-10

bool built(int step) { return plmodules_built(step) && plmodulesexist[step] != 0; }

void centre(uint64_t node, double& x, double& y) {
  const fptree_record& n = Fptree[node];
  x = n.x + n.width / 2;
  y = n.y + n.height / 2;
}

bool near(double a, double b) { return std::fabs(a - b) < 0.001; }

}  // namespace

void extract_intermodule_connections(int /*mode*/, int step) {
  if (!built(step)) {
    print_error("ERROR: Placeable Modules do not exist - Cannot Extract Inter-Module Connections.\n");
    return;
  }
  if (!Fpmodulecons.empty()) {
    print_error("ERROR: Inter-Module Connections Exist in Memory.\n");
    return;
  }
  DesignStep& d = design[step];
  fpmoduleconsstep = step;
  bool stop = false;
  d.modules.for_each([&](hashref m, auto& sl) {
    if (stop) return;
    const plmodule_record& p = plmodule(step, m);
    if (p.placeable != 1) return;
    if (p.globalhierarchyname.empty()) {
      if (sl.rec.physicalcontainer) return;
      print_plain("ERROR: Placeable Module Global Hierarchy Name not present for Module %s\n", sl.name.c_str());
      stop = true;
      return;
    }
    const bool istop = m == d.topmodule;
    const std::vector<ModulePortEntry>& ports = sl.rec.ports;
    for (size_t k = 0; k < ports.size(); ++k) {
      // Each connection is recorded once, from its driving side.
      if (istop ? ports[k].direction == PORT_OUTPUT : ports[k].direction != PORT_OUTPUT) continue;
      hashref g;
      const std::string pinname = sl.name + "/" + ports[k].name;
      if (!d.gatepins.find(pinname, g)) {
        print_plain("ERROR: Unable to find Module Port Pin %s\n", pinname.c_str());
        continue;
      }
      const GatepinRec& gr = d.gatepins[g];
      std::vector<hashref> partners;
      if (!gr.cons.empty() && !gr.net.none()) {
        print_error("ERROR: Gatepin and Net Connections are not Mutually Exclusive for Gatepin %s (gpcons = %d, "
                    "net = %d)\n",
                    pinname.c_str(), 1, 1);
        return;
      }
      if (!gr.cons.empty()) {
        partners.assign(gr.cons.begin(), gr.cons.end());
      } else if (!gr.net.none()) {
        get_gatepin_net_gatepin_direct_connections(step, g);
        for (hashref x : netcons)
          if (!x.none() && x != g) partners.push_back(x);
        netcons.clear();
        netconssize = 0;
      } else {
        continue;
      }
      for (hashref x : partners) {
        const auto& name = d.gatepins.name(x);
        if (name.rfind('/') == std::string::npos) {
          print_error("ERROR: Could not determine port name for Gatepin Connection %s\n", name.c_str());
          break;
        }
        // Pins of components name no module and add nothing.
        hashref owner;
        if (check_gatepin_is_direct_moduleport(step, x, owner) != 1) continue;
        const plmodule_record& op = plmodule(step, owner);
        if (op.placeable != 1 || op.globalhierarchyname.empty()) continue;
        const long index = get_moduleport_index_from_gatepin(x, owner, step);
        if (index < 0) continue;
        Fpmodulecons.push_back({m, int(k), owner, int(index)});
      }
    }
  });
}

void dump_intermodule_connections(int step) {
  const DesignStep& d = design[step];
  // Another step has no inter-module connections of its own while the list is that of the
  // floorplan's step.
  const bool ours = fpmoduleconsstep == step;
  print_divider_line();
  printf("Dumping Inter-Module Connections (%lu):\n", (unsigned long)(ours ? Fpmodulecons.size() : 0));
  print_divider_line();
  if (ours)
    for (const fpmodulecons_record& c : Fpmodulecons)
      printf("Source Module %s, Port #%d(%s), Destination Module %s, Port #%d(%s)\n", d.modules.name(c.source).c_str(),
             c.sourceport, d.modules[c.source].ports[size_t(c.sourceport)].name.c_str(),
             d.modules.name(c.destination).c_str(), c.destinationport,
             d.modules[c.destination].ports[size_t(c.destinationport)].name.c_str());
  print_divider_line();
}

void clear_intermodule_connections() {
  std::vector<fpmodulecons_record>().swap(Fpmodulecons);
  fpmoduleconsstep = -1;
}

uint64_t find_plmodule_in_fptree(hashref module, int step) {
  if (!built(step)) {
    print_error("ERROR: Placeable Modules do not exist - Cannot Search in FP Tree.\n");
    return 0;
  }
  if (Fptree.empty()) {
    print_error("ERROR: Floorplan Tree does not exist - Cannot Search in FP Tree.\n");
    return 0;
  }
  for (uint64_t i = 1; i < Fptree.size(); ++i)
    if (Fptree[i].type == FPNODE_M && Fptree[i].modules.size() == 1 && Fptree[i].modules[0].module == module) return i;
  for (uint64_t i = 1; i < Fptree.size(); ++i) {
    const fptree_record& n = Fptree[i];
    if (n.type != FPNODE_V && n.type != FPNODE_H) continue;
    if (n.modules.size() == 2) {
      if (n.modules[0].module == module) return 2 * i;
      if (n.modules[1].module == module) return 2 * i + 1;
    } else if (n.modules.size() == 1 && n.modules[0].module == module) {
      return i;
    }
  }
  return 0;
}

void create_fptree_connections(int step) {
  if (!built(step)) {
    print_error("ERROR: Placeable Modules do not exist - Cannot Create FP Tree Connections.\n");
    return;
  }
  if (Fpmodulecons.empty()) {
    print_error("ERROR: Inter-Module Connections do not exist - Cannot Create FP Tree Connections.\n");
    return;
  }
  if (!Fpcons.empty()) {
    print_error("ERROR: FP Tree Connections Exist in Memory.\n");
    return;
  }
  const DesignStep& d = design[step];
  // The modules the tree is made of: in hierarchical mode those flagged as floorplan modules; a
  // flat tree holds the user's floorplan modules and the top module, whatever their flags.
  auto in_tree = [&](hashref m) {
    if (fphierarchymode == 1) return plmodule(step, m).floorplanmodule == 1;
    return m == d.topmodule || std::find(userdefinedfpmodules.begin(), userdefinedfpmodules.end(), m) !=
                                   userdefinedfpmodules.end();
  };
  auto node_of = [&](hashref m) {
    const uint64_t n = find_plmodule_in_fptree(m, step);
    return n == 0 && m == d.topmodule ? uint64_t(1) : n;
  };
  for (const fpmodulecons_record& c : Fpmodulecons) {
    const uint64_t g = node_of(c.source), h = node_of(c.destination);
    if (g != 0 && h != 0) {
      bool found = false;
      for (fpcons_record& e : Fpcons)
        if ((e.source == g && e.destination == h) || (e.source == h && e.destination == g)) {
          ++e.weight;
          found = true;
          break;
        }
      if (!found) {
        fpcons_record e{g, h, 1, 0, 0, 0, 0};
        centre(g, e.x1, e.y1);
        centre(h, e.x2, e.y2);
        Fpcons.push_back(e);
      }
      continue;
    }
    const hashref missing = g == 0 ? c.source : c.destination;
    if (in_tree(missing)) {
      print_error("ERROR: Cannot find Module %s in FP Tree\n", d.modules.name(missing).c_str());
      return;
    }
  }
  uint64_t n = 0, weights = 0;
  for (const fpmodulecons_record& c : Fpmodulecons)
    if (in_tree(c.source) && in_tree(c.destination)) ++n;
  for (const fpcons_record& e : Fpcons) weights += e.weight;
  if (n != weights) print_error("ERROR: FP Tree Connections Inconsistency - Please Check Netlist\n");
}

void update_fptree_connections() {
  for (fpcons_record& e : Fpcons) {
    if (e.source < Fptree.size()) centre(e.source, e.x1, e.y1);
    if (e.destination < Fptree.size()) centre(e.destination, e.x2, e.y2);
  }
}

void dump_fptree_connections(int /*step*/) {
  print_divider_line();
  printf("Dumping FP Tree Connections (%lu):\n", (unsigned long)Fpcons.size());
  print_divider_line();
  for (const fpcons_record& e : Fpcons)
    printf("Source Tree Node %lu, Destination Tree Node %lu, Weight %lu - Flyline Coordinates (%.3f, %.3f)-(%.3f, "
           "%.3f)\n",
           (unsigned long)e.source, (unsigned long)e.destination, (unsigned long)e.weight, e.x1, e.y1, e.x2, e.y2);
  print_divider_line();
}

void clear_fptree_connections() { std::vector<fpcons_record>().swap(Fpcons); }

void fptree_connections_cost_terms(double& twl, double& tfi) {
  twl = tfi = 0;
  for (const fpcons_record& e : Fpcons) twl += double(e.weight) * (std::fabs(e.x2 - e.x1) + std::fabs(e.y2 - e.y1));
  for (size_t i = 0; i < Fpcons.size(); ++i) {
    const fpcons_record& a = Fpcons[i];
    const double axmin = std::min(a.x1, a.x2), axmax = std::max(a.x1, a.x2);
    const double aymin = std::min(a.y1, a.y2), aymax = std::max(a.y1, a.y2);
    // The reference point is the end with the greater x.
    const bool secondref = a.x1 < a.x2 || std::fabs(a.x1 - a.x2) < CROSSTOLERANCE;
    const double rx = secondref ? a.x2 : a.x1, ry = secondref ? a.y2 : a.y1;
    const double dx = (secondref ? a.x1 : a.x2) - rx, dy = (secondref ? a.y1 : a.y2) - ry;
    for (size_t j = 0; j < Fpcons.size(); ++j) {
      if (i == j) continue;
      const fpcons_record& b = Fpcons[j];
      const double bxmin = std::min(b.x1, b.x2), bxmax = std::max(b.x1, b.x2);
      const double bymin = std::min(b.y1, b.y2), bymax = std::max(b.y1, b.y2);
      if (axmax < bxmin || near(axmax, bxmin) || axmin > bxmax || near(axmin, bxmax)) continue;
      if (aymax < bymin || near(aymax, bymin) || aymin > bymax || near(aymin, bymax)) continue;
      auto same = [](double x1, double y1, double x2, double y2) { return near(x1, x2) && near(y1, y2); };
      if (same(a.x1, a.y1, b.x1, b.y1) || same(a.x1, a.y1, b.x2, b.y2) || same(a.x2, a.y2, b.x1, b.y1) ||
          same(a.x2, a.y2, b.x2, b.y2))
        continue;
      auto positive = [&](double ex, double ey) { return dx * (ey - ry) - dy * (ex - rx) > CROSSTOLERANCE; };
      if (positive(b.x1, b.y1) != positive(b.x2, b.y2)) tfi += double(a.weight + b.weight);
    }
  }
}

double compute_fptree_connections_cost() {
  double twl = 0, tfi = 0;
  fptree_connections_cost_terms(twl, tfi);
  print_info("INFO: Total Wirelength (TWL) = %.3f, Total Flyline Intersections (TFI) = %.3f\n", twl, tfi);
  const double cost = WLweightparam * twl + FIweightparam * tfi;
  print_info("INFO: Cost = %.3f\n", cost);
  return cost;
}

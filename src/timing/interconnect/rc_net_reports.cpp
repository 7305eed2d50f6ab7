#include "timing/interconnect/rc_net_reports.h"

#include <cstdio>
#include <vector>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "shell/messages.h"
#include "timing/interconnect/awe.h"
#include "timing/interconnect/rc_net.h"
#include "timing/library/timing_library.h"

namespace {

// The nodes with their levels and capacitances, then the net's summary.
void print_nodes_and_summary(spefnet_record& net, int step) {
  print_divider_line();
  printf("SPEF Nodes (%d):\n", net.nodecount());
  if (net.nodecount() == 0) return;
  double total = 0.0;
  for (const auto& c : net.capacitors) total += c.value;
  // The pins the timing hangs on the nodes: a pin the file names that an edit took off the
  // driver's net loads another net now and is shown as a plain node.
  const std::vector<hashref> named = spefnet_named_gatepins(net, step);
  for (int i = 0; i < net.nodecount(); ++i) {
    const spefnode_record& node = net.nodes[size_t(i)];
    const double c = net.node_capacitance(i);
    const hashref g = named[size_t(i)];
    if (!g.none()) {
      // Pin capacitances of the first corner.
      hashref libcell;
      const int pin = get_gatepin_libindices(g, libcell, step);
      const timinghash_pin_record* p = pin >= 0 ? timing_pin(libcell.bucket, libcell.slot, 0, pin) : nullptr;
      printf("%d: %s (Level: %d) (Node C: %f) (pin C: %f, pin rise C: %f, pin fall C: %f)\n", i, net.nodename(i),
             node.level, c, p ? p->capacitance : 0.0, p ? p->risecapacitance : 0.0, p ? p->fallcapacitance : 0.0);
    } else {
      printf("%d: %s (Level: %d) (Node C: %f)\n", i, net.nodename(i), node.level, c);
    }
  }
  print_divider_line();
  printf("Driver Node: %d (%s)\n", net.drivernode, net.drivernode < net.nodecount() ? net.nodename(net.drivernode) : "");
  printf("Is Levelised: %d\n", int(net.levelised));
  printf("Capacitors: %d, Resistors: %d, Supplies: %d\n", net.capcount(), net.rescount(), 0);
  printf("Total Capacitance (without pin C): %f\n", total);
  print_divider_line();
}

void print_orders(const spefnet_record& net) {
  if (!net.analysis || !net.analysis->tree) return;
  const rcnet_tree& tree = *net.analysis->tree;
  print_divider_line();
  printf("SPEF Nodes in Pre-Order Tree Traversal Order (%d):\n", int(tree.preorder.size()));
  for (size_t j = 0; j < tree.preorder.size(); ++j)
    printf("%d: %d (%s)\n", int(j), tree.preorder[j], net.nodename(tree.preorder[j]));
  printf("SPEF Nodes in Post-Order Tree Traversal Order (%d):\n", int(tree.postorder.size()));
  for (size_t j = 0; j < tree.postorder.size(); ++j)
    printf("%d: %d (%s)\n", int(j), tree.postorder[j], net.nodename(tree.postorder[j]));
}

void print_model(const spefnode_awe& awe) {
  printf("Pole %d: %Lf\nPole %d: %Lf\n", 0, awe.pole1, 1, awe.pole2);
  printf("Residue %d: %Lf\nResidue %d: %Lf\n", 0, awe.residue1, 1, awe.residue2);
}

const char* end_name(const spefnet_record& net, int node) { return node < 0 ? "GND" : net.nodename(node); }

}  // namespace

void dump_gatepin_spefnet(int analysis, hashref driver, int step) {
  spefnet_record* net = get_gatepin_spefnet(analysis, driver, step);
  if (!net) return;
  print_nodes_and_summary(*net, step);
  if (net->nodecount() == 0) return;
  if (net->capcount() > 0) {
    printf("*CAP\n");
    for (int k = 0; k < net->capcount(); ++k) {
      const spefcapacitor_record& c = net->capacitors[size_t(k)];
      printf("%d %s ", k + 1, end_name(*net, c.nodeA));
      if (c.nodeB >= 0) printf("%s ", net->nodename(c.nodeB));
      printf("%lf\n", c.value);
    }
  }
  if (net->rescount() > 0) {
    printf("*RES\n");
    for (int k = 0; k < net->rescount(); ++k) {
      const spefresistor_record& r = net->resistors[size_t(k)];
      printf("%d %s %s %lf\n", k + 1, end_name(*net, r.nodeA), end_name(*net, r.nodeB), r.value);
    }
  }
  print_orders(*net);
  print_divider_line();
  printf("SPEF Driver Node: %s (%d), Stored Poles, Residues:\n", net->nodename(net->drivernode), net->drivernode);
  print_model(net->awe(net->drivernode));
  print_divider_line();
}

void dump_gatepin_spefnet_spefnode_connections(int analysis, hashref driver, const std::string& nodename, int step) {
  spefnet_record* net = get_gatepin_spefnet(analysis, driver, step);
  if (!net) return;
  print_nodes_and_summary(*net, step);
  const int i = net->find_node(nodename);
  if (i < 0) {
    printf("Node %s does NOT exist in Gatepin %s SPEF Net.\n", nodename.c_str(),
           design[step].gatepins.name(driver).c_str());
    return;
  }
  const rcnet_adjacency& adj = net->adjacency();
  printf("SPEF Node: %s (%d), Capacitor Connections:\n", nodename.c_str(), i);
  for (int k = adj.capstart[size_t(i)], j = 0; k < adj.capstart[size_t(i) + 1]; ++k, ++j) {
    const spefcapacitor_record& c = net->capacitors[size_t(adj.caps[size_t(k)])];
    if (c.nodeB >= 0)
      printf("%d: %s %s, C = %.7lf\n", j, end_name(*net, c.nodeA), net->nodename(c.nodeB), c.value);
    else
      printf("%d: %s %d, C = %.7lf\n", j, end_name(*net, c.nodeA), 0, c.value);
  }
  print_divider_line();
  printf("SPEF Node: %s (%d), Resistor Connections:\n", nodename.c_str(), i);
  for (int k = adj.resstart[size_t(i)], j = 0; k < adj.resstart[size_t(i) + 1]; ++k, ++j) {
    const spefresistor_record& r = net->resistors[size_t(adj.res[size_t(k)])];
    printf("%d: %s %s, R = %.7lf\n", j, end_name(*net, r.nodeA), end_name(*net, r.nodeB), r.value);
  }
  print_orders(*net);
  print_divider_line();
  printf("SPEF Node: %s (%d), Stored Poles, Residues:\n", nodename.c_str(), i);
  print_model(net->awe(i));
  print_divider_line();
}

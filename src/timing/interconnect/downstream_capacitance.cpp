#include "timing/interconnect/downstream_capacitance.h"

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "timing/interconnect/rc_net.h"
#include "timing/library/timing_library.h"

void receiver_pin_capacitance(hashref gatepin, int corner, int step, double& rise, double& fall) {
  rise = fall = 0.0;
  if (gatepin.none()) return;
  hashref libcell;
  const int pin = get_gatepin_libindices(gatepin, libcell, step);
  if (pin < 0) return;
  const timinghash_pin_record* p = timing_pin(libcell.bucket, libcell.slot, corner, pin);
  if (!p) return;
  // A library that gives only "capacitance" has the same load for both edges.
  rise = p->risecapacitancerange ? p->risecapacitancerange[1] : p->risecapacitance > 0 ? p->risecapacitance : p->capacitance;
  fall = p->fallcapacitancerange ? p->fallcapacitancerange[1] : p->fallcapacitance > 0 ? p->fallcapacitance : p->capacitance;
}

double propagate_spefnet_downstream_total_capacitance(spefnet_record* net, int start, int corner, int /*pinselection*/,
                                                      int step) {
  if (!net || start < 0 || start >= net->nodecount()) return 0.0;
  rcnet_tree tree;
  build_spefnet_tree(*net, start, tree);
  return propagate_spefnet_downstream_total_capacitance(*net, tree, corner, step);
}

double propagate_spefnet_downstream_total_capacitance(spefnet_record& netref, const rcnet_tree& tree, int corner,
                                                      int step) {
  spefnet_record* net = &netref;
  const int start = tree.root;
  if (start < 0 || start >= net->nodecount()) return 0.0;
  const size_t n = size_t(net->nodecount());
  std::vector<double> rise(n, 0.0), fall(n, 0.0);
  // Parents get their levels before their children; children add into their parents after.
  for (int node : tree.preorder) {
    const int r = tree.parentres[size_t(node)];
    if (r < 0) continue;
    const spefresistor_record& res = net->resistors[size_t(r)];
    net->nodes[size_t(node)].level = net->nodes[size_t(res.nodeA == node ? res.nodeB : res.nodeA)].level + 1;
  }
  for (int node : tree.postorder) {
    nodeceffinfo_record& info = initialise_spefnode_nodeceffinfo(*net, node);
    receiver_pin_capacitance(net->nodes[size_t(node)].gatepin, corner, step, info.pincaprise, info.pincapfall);
    const double own = net->node_capacitance(node);
    rise[size_t(node)] += info.pincaprise + own;
    fall[size_t(node)] += info.pincapfall + own;
    info.downstreamcaprise = rise[size_t(node)];
    info.downstreamcapfall = fall[size_t(node)];
    const int r = tree.parentres[size_t(node)];
    if (r >= 0) {
      const spefresistor_record& res = net->resistors[size_t(r)];
      const size_t parent = size_t(res.nodeA == node ? res.nodeB : res.nodeA);
      rise[parent] += rise[size_t(node)];
      fall[parent] += fall[size_t(node)];
    }
  }
  if (start == net->drivernode) net->levelised = 1;
  return fall[size_t(start)];
}

void compute_gatepin_spefnet_total_capacitance(int analysis, hashref driver, int corner, int pinselection, int step) {
  spefnet_record* net = get_gatepin_spefnet(analysis, driver, step);
  if (!net) return;
  propagate_spefnet_downstream_total_capacitance(net, net->drivernode, corner, pinselection, step);
}

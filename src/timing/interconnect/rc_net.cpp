#include "timing/interconnect/rc_net.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/successors.h"
#include "shell/messages.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/ceff_thresholds.h"
#include "timing/library/timing_library.h"

namespace {

per_flow_step<std::array<rcnet_store, 2>> stores = {{{rcnet_store(0), rcnet_store(0)},
                                                      {rcnet_store(1), rcnet_store(1)},
                                                      {rcnet_store(2), rcnet_store(2)},
                                                      {rcnet_store(3), rcnet_store(3)},
                                                      {rcnet_store(4), rcnet_store(4)},
                                                      {rcnet_store(5), rcnet_store(5)}}};

bool used_gatepin(hashref g, int step) {
  return step >= 0 && step < FLOWSTEPNUM && g.bucket != 0 && design[step].gatepins.valid(g);
}

}  // namespace

double declared_port_load(hashref port, int step) {
  const TimingTable& t = delaylongestgatepinhash;
  if (!t.at_step(step) || !t.in_range(port)) return 0.0;
  const gatepin_sdc_record* sdc = t.sdc(port);
  return sdc ? sdc->wire_load + sdc->pin_load : 0.0;
}

// ---- the net record ---------------------------------------------------------------------------

int spefnet_record::add_node(std::string_view name, hashref gatepin) {
  spefnode_record n;
  n.gatepin = gatepin;
  n.name = uint32_t(names.size());
  names.append(name.data(), name.size());
  names.push_back('\0');
  nodes.push_back(n);
  shape_changed();
  return int(nodes.size()) - 1;
}

int spefnet_record::add_capacitor(int node, double value) {
  capacitors.push_back(spefcapacitor_record{node, -1, value});
  shape_changed();
  return int(capacitors.size()) - 1;
}

int spefnet_record::add_resistor(int a, int b, double value) {
  resistors.push_back(spefresistor_record{a, b, value});
  shape_changed();
  return int(resistors.size()) - 1;
}

int spefnet_record::find_node(std::string_view name) const {
  for (int i = 0; i < nodecount(); ++i)
    if (name == nodename(i)) return i;
  return -1;
}

int spefnet_record::find_node_case_insensitive(std::string_view name) const {
  for (int i = 0; i < nodecount(); ++i) {
    const char* n = nodename(i);
    if (std::strlen(n) == name.size() &&
        std::equal(name.begin(), name.end(), n, [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return i;
  }
  return -1;
}

double spefnet_record::node_capacitance(int node) {
  const rcnet_adjacency& a = adjacency();
  double c = 0.0;
  for (int k = a.capstart[size_t(node)]; k < a.capstart[size_t(node) + 1]; ++k)
    c += capacitors[size_t(a.caps[size_t(k)])].value;
  return c;
}

namespace {

// The elements of each node by a counting sort over the elements, which keeps each node's in the
// order they were added; an element is listed by each of its ends that is a node.
template <typename Element>
void list_by_node(const std::vector<Element>& elements, size_t n, std::vector<int>& start, std::vector<int>& items) {
  start.assign(n + 1, 0);
  for (const auto& e : elements) {
    if (e.nodeA >= 0 && size_t(e.nodeA) < n) ++start[size_t(e.nodeA) + 1];
    if (e.nodeB >= 0 && size_t(e.nodeB) < n && e.nodeB != e.nodeA) ++start[size_t(e.nodeB) + 1];
  }
  for (size_t i = 0; i < n; ++i) start[i + 1] += start[i];
  items.resize(size_t(start[n]));
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (size_t k = 0; k < elements.size(); ++k) {
    const auto& e = elements[k];
    if (e.nodeA >= 0 && size_t(e.nodeA) < n) items[size_t(fill[size_t(e.nodeA)]++)] = int(k);
    if (e.nodeB >= 0 && size_t(e.nodeB) < n && e.nodeB != e.nodeA) items[size_t(fill[size_t(e.nodeB)]++)] = int(k);
  }
}

}  // namespace

const rcnet_adjacency& spefnet_record::adjacency() {
  spefnet_analysis& an = analysis_data();
  if (!an.adjacency) {
    an.adjacency = std::make_unique<rcnet_adjacency>();
    list_by_node(capacitors, nodes.size(), an.adjacency->capstart, an.adjacency->caps);
  }
  if (an.adjacency->resstart.empty()) list_by_node(resistors, nodes.size(), an.adjacency->resstart, an.adjacency->res);
  return *an.adjacency;
}

void spefnet_record::release_resistor_lists() {
  if (!analysis || !analysis->adjacency) return;
  std::vector<int>().swap(analysis->adjacency->resstart);
  std::vector<int>().swap(analysis->adjacency->res);
}

spefnet_analysis& spefnet_record::analysis_data() {
  if (!analysis) analysis = std::make_unique<spefnet_analysis>();
  return *analysis;
}

void spefnet_record::shape_changed() {
  if (!analysis) return;
  analysis->adjacency.reset();
  analysis->tree.reset();
  std::vector<uint32_t>().swap(analysis->namedindex);
  std::vector<hashref>().swap(analysis->namedpins);
  analysis->admittancedriver = -1;
}

spefnode_awe spefnet_record::awe(int node) const {
  if (!analysis || node < 0 || size_t(node) >= analysis->awe.size()) return spefnode_awe{};
  return analysis->awe[size_t(node)].unpack();
}

bool spefnet_record::awe_computed(int node) const {
  return analysis && node >= 0 && size_t(node) < analysis->awe.size() && analysis->awe[size_t(node)].computed();
}

nodeceffinfo_record* spefnet_record::ceffinfo(int node) const {
  if (!analysis || node < 0 || size_t(node) >= analysis->ceff.size()) return nullptr;
  nodeceffinfo_record& info = analysis->ceff[size_t(node)];
  return info.made() ? &info : nullptr;
}

// ---- per-node records ------------------------------------------------------------------------

void nodeceffinfo_record::make(size_t risethresholds, size_t fallthresholds) {
  riseregions_ = risethresholds > 1 ? uint32_t(risethresholds) : 1;
  fallregions_ = fallthresholds > 1 ? uint32_t(fallthresholds) : 1;
}

nodeceffinfo_record::written& nodeceffinfo_record::later() {
  if (!later_) later_ = std::make_unique<written>();
  return *later_;
}

nodeceff_regions& nodeceffinfo_record::regions() {
  written& w = later();
  if (!w.regionsmade) {
    const size_t rise = made() ? riseregions_ - 1 : 0, fall = made() ? fallregions_ - 1 : 0;
    w.regions.ceffrise.assign(rise, 0.0);
    w.regions.shieldingrise.assign(rise, 1.0);
    w.regions.slewrise.assign(rise, 0.0);
    w.regions.cefffall.assign(fall, 0.0);
    w.regions.shieldingfall.assign(fall, 1.0);
    w.regions.slewfall.assign(fall, 0.0);
    w.regionsmade = true;
  }
  return w.regions;
}

double* nodeceffinfo_record::measured_slews_for_writing() {
  written& w = later();
  w.measured = true;
  return w.measuredslews;
}

void node_loads::assign(const std::vector<double>& loads) {
  nodes_ = loads.size();
  nonzero_.clear();
  for (size_t i = 0; i < loads.size(); ++i)
    if (loads[i] != 0.0) nonzero_.emplace_back(int(i), loads[i]);
  nonzero_.shrink_to_fit();
}

bool node_loads::same(const std::vector<double>& loads) const {
  if (loads.size() != nodes_) return false;
  size_t k = 0;
  for (size_t i = 0; i < loads.size(); ++i) {
    const bool held = k < nonzero_.size() && size_t(nonzero_[k].first) == i;
    if (!held) {
      if (loads[i] != 0.0) return false;
      continue;
    }
    if (!(nonzero_[k].second == loads[i])) return false;
    ++k;
  }
  return true;
}

packed_spefnode_awe::packed_spefnode_awe(const spefnode_awe& a) : computed_(a.awecomputed) {
  const long double values[4] = {a.pole1, a.pole2, a.residue1, a.residue2};
  for (int k = 0; k < 4; ++k) std::memcpy(values_[k], &values[k], VALUEBYTES);
}

spefnode_awe packed_spefnode_awe::unpack() const {
  long double values[4] = {0.0L, 0.0L, 0.0L, 0.0L};
  for (int k = 0; k < 4; ++k) std::memcpy(&values[k], values_[k], VALUEBYTES);
  spefnode_awe a;
  a.pole1 = values[0], a.pole2 = values[1], a.residue1 = values[2], a.residue2 = values[3];
  a.awecomputed = computed_;
  return a;
}

uint64_t spefnet_record::next_serial() {
  static uint64_t counter = 0;
  return ++counter;
}

void spefnet_record::clear() {
  std::vector<spefsupply_record>().swap(supplies);
  std::vector<spefnet_initial_condition>().swap(initialconditions);
  serial = next_serial();
  std::vector<spefnode_record>().swap(nodes);
  std::string().swap(names);
  std::vector<spefcapacitor_record>().swap(capacitors);
  std::vector<spefresistor_record>().swap(resistors);
  analysis.reset();
  drivernode = 0;
}

// ---- the stores ---------------------------------------------------------------------------------

spefnet_record* rcnet_store::find(hashref driver) const {
  const auto it = nets_.find(driver);
  return it == nets_.end() ? nullptr : it->second.get();
}

spefnet_record& rcnet_store::allocate(hashref driver) {
  created_ = true;
  std::unique_ptr<spefnet_record>& p = nets_[driver];
  if (!p) {
    p = std::make_unique<spefnet_record>();
    p->driver = driver;
    p->step = step_;
  }
  return *p;
}

bool rcnet_store::put(hashref driver, std::unique_ptr<spefnet_record> net) {
  created_ = true;
  net->driver = driver;
  net->step = step_;
  std::unique_ptr<spefnet_record>& p = nets_[driver];
  const bool replaced = p != nullptr;
  p = std::move(net);
  return replaced;
}

std::unique_ptr<spefnet_record> rcnet_store::take(hashref driver) {
  const auto it = nets_.find(driver);
  if (it == nets_.end()) return nullptr;
  std::unique_ptr<spefnet_record> p = std::move(it->second);
  nets_.erase(it);
  return p;
}

rcnet_store& rcnets(int analysis, int step) { return stores[size_t(step)][analysis == RCNET_SHORTEST ? 1 : 0]; }

int timing_rcnet_analysis(int analysis, int step) {
  if (step < 0 || step >= FLOWSTEPNUM) return RCNET_LONGEST;
  const int other = analysis == RCNET_SHORTEST ? RCNET_LONGEST : RCNET_SHORTEST;
  if (rcnets(analysis, step).loaded()) return analysis;
  if (rcnets(other, step).loaded()) return other;
  return RCNET_LONGEST;
}

spefnet_record* get_gatepin_spefnet(int analysis, hashref driver, int step) {
  if (!used_gatepin(driver, step)) return nullptr;
  return rcnets(analysis, step).find(driver);
}

// ---- building ------------------------------------------------------------------------------------

spefnet_record* allocate_spefnet(int analysis, hashref driver, int step) {
  if (!used_gatepin(driver, step)) return nullptr;
  return &rcnets(analysis, step).allocate(driver);
}

hashref spefnode_receiver_gatepin(hashref g, int step) {
  if (!used_gatepin(g, step)) return hashref{};
  if (globalcrossreferencing == 1) {
    // The kinds of component input pins and top-level output ports.
    const int kind = design[step].gatepins[g].kind;
    return kind == (GATEPIN_COMPONENT) || kind == (GATEPIN_OUTPUT | GATEPIN_MODULEPORT | GATEPIN_TOPLEVEL) ? g
                                                                                                           : hashref{};
  }
  hashref libcell;
  const int pin = get_gatepin_libindices(g, libcell, step);
  if (pin >= 0) {
    const libcell_record* cell = get_libcell(libcell.bucket, libcell.slot);
    if (cell && size_t(pin) < cell->pins.size() && cell->pins[size_t(pin)].direction == LIBPIN_INPUT) return g;
    return hashref{};
  }
  const long port = get_topmoduleport_index_from_gatepin(g, step);
  const DesignStep& d = design[step];
  if (port >= 0 && d.modules.valid(d.topmodule)) {
    const auto& ports = d.modules[d.topmodule].ports;
    if (size_t(port) < ports.size() && ports[size_t(port)].direction == PORT_OUTPUT) return g;
  }
  return hashref{};
}

// Binds a new node: to the receiver it names, or as the driver node.
static int insert_bound_node(spefnet_record& net, std::string_view name, int step) {
  hashref g;
  const bool isgatepin = get_gatepinhash_indices(std::string(name).c_str(), g, step) == 1;
  const int i = net.add_node(name, isgatepin ? spefnode_receiver_gatepin(g, step) : hashref{});
  if (isgatepin && g == net.driver) net.drivernode = i;
  return i;
}

int insert_gatepin_spefnode(int analysis, hashref driver, std::string_view name, int step) {
  spefnet_record* net = get_gatepin_spefnet(analysis, driver, step);
  if (!net) return -1;
  const int existing = net->find_node(name);
  return existing >= 0 ? existing : insert_bound_node(*net, name, step);
}

int insert_gatepin_grounded_spefcapacitor(int analysis, hashref driver, int node, int step, double value) {
  spefnet_record* net = get_gatepin_spefnet(analysis, driver, step);
  if (!net || node < 0 || node >= net->nodecount()) return -1;
  return net->add_capacitor(node, value);
}

int insert_gatepin_spefresistor(int analysis, hashref driver, int a, int b, int step, double value) {
  spefnet_record* net = get_gatepin_spefnet(analysis, driver, step);
  if (!net || a < -1 || b < -1 || a >= net->nodecount() || b >= net->nodecount()) return -1;
  return net->add_resistor(a, b, value);
}

int find_spefnode_index_by_name(int analysis, hashref driver, std::string_view name, int step) {
  const spefnet_record* net = get_gatepin_spefnet(analysis, driver, step);
  return net ? net->find_node(name) : -1;
}

int find_spefnode_index_by_name_case_insensitive(int analysis, hashref driver, std::string_view name, int step) {
  const spefnet_record* net = get_gatepin_spefnet(analysis, driver, step);
  return net ? net->find_node_case_insensitive(name) : -1;
}

int create_gatepin_spefnet(int analysis, hashref driver, spefnet_record** out, int corner, int step) {
  if (!used_gatepin(driver, step)) return -1;
  const gatepinflatconns_record* fanout = nullptr;
  get_gatepin_successors(driver.bucket, driver.slot, fanout, step);
  if (!fanout || fanout->gatepins.empty()) return -1;
  const DesignStep& d = design[step];
  spefnet_record& net = rcnets(analysis, step).allocate(driver);
  const int drivernode = insert_bound_node(net, d.gatepins.name(driver), step);
  net.drivernode = drivernode;
  for (size_t k = 0; k < fanout->gatepins.size(); ++k) {
    const hashref entry = fanout->gatepins[k];
    const int libpin = fanout->libpins[k];
    if (libpin < 0) {
      // A top-level port, bound whatever its direction.
      const int node = net.add_node(d.gatepins.name(entry), entry);
      net.add_resistor(drivernode, node, 1e-8);
      double load = declared_port_load(entry, step);
      if (load == 0.0) load = 1e-11;
      net.add_capacitor(node, load);
      continue;
    }
    const libcell_record* cell = get_libcell(d.components[entry].libcell.bucket, d.components[entry].libcell.slot);
    const std::string pinname =
        d.components.name(entry) + "/" + (cell && size_t(libpin) < cell->pins.size() ? cell->pins[size_t(libpin)].name : "");
    hashref g;
    if (get_gatepinhash_indices(pinname.c_str(), g, step) != 1) {
      print_error("ERROR: Cannot Find Reachable Component Input Gatepin %s.\n", pinname.c_str());
      return -1;
    }
    const int node = net.add_node(d.gatepins.name(g), g);
    net.add_resistor(drivernode, node, 1e-8);
    const hashref lc = d.components[entry].libcell;
    const timinghash_pin_record* pin = timing_pin(lc.bucket, lc.slot, corner, libpin);
    net.add_capacitor(node, pin ? pin->capacitance : 0.0);
  }
  if (out) *out = &net;
  return 1;
}

// ---- walks -----------------------------------------------------------------------------------------

void build_spefnet_tree(spefnet_record& net, int start, rcnet_tree& tree) {
  const size_t n = net.nodes.size();
  tree.preorder.clear();
  tree.postorder.clear();
  // Each node at most once in each order: the orders are kept with the net.
  tree.preorder.reserve(n);
  tree.postorder.reserve(n);
  tree.parentres.assign(n, -1);
  tree.root = start;
  if (start < 0 || size_t(start) >= n) return;
  const rcnet_adjacency& adj = net.adjacency();
  std::vector<char> entered(n, 0);
  std::vector<char> used(net.resistors.size(), 0);
  // Each stack entry is a node and the position of the next resistor of its list to follow.
  std::vector<std::pair<int, int>> stack;
  stack.emplace_back(start, adj.resstart[size_t(start)]);
  entered[size_t(start)] = 1;
  tree.preorder.push_back(start);
  const char* loopnode = nullptr;
  while (!stack.empty()) {
    auto& top = stack.back();
    const int node = top.first;
    if (top.second == adj.resstart[size_t(node) + 1]) {
      tree.postorder.push_back(node);
      stack.pop_back();
      continue;
    }
    const int r = adj.res[size_t(top.second++)];
    if (used[size_t(r)]) continue;
    used[size_t(r)] = 1;
    const spefresistor_record& res = net.resistors[size_t(r)];
    if (res.nodeA < 0 || res.nodeB < 0) continue;  // to ground: not followed
    const int other = res.nodeA == node ? res.nodeB : res.nodeA;
    if (other == node) continue;
    if (entered[size_t(other)]) {
      if (!loopnode) loopnode = net.nodename(other);
      continue;
    }
    entered[size_t(other)] = 1;
    tree.parentres[size_t(other)] = r;
    tree.preorder.push_back(other);
    stack.emplace_back(other, adj.resstart[size_t(other)]);
  }
  if (loopnode && !net.loopwarned) {
    net.loopwarned = 1;
    print_warning("WARNING: RC Net of Gatepin %s has a Resistor Loop at Node %s; the Resistor closing it is ignored.\n",
                  used_gatepin(net.driver, net.step) ? design[net.step].gatepins.name(net.driver).c_str() : "",
                  loopnode);
  }
}

nodeceffinfo_record& initialise_spefnode_nodeceffinfo(spefnet_record& net, int node) {
  spefnet_analysis& an = net.analysis_data();
  if (an.ceff.size() < net.nodes.size()) an.ceff.resize(net.nodes.size());
  nodeceffinfo_record& info = an.ceff[size_t(node)];
  if (!info.made()) info.make(ceffvoltagethresholdsrise.size(), ceffvoltagethresholdsfall.size());
  return info;
}

void levelise_spefnet(spefnet_record& net, int start) {
  if (start < 0 || start >= net.nodecount()) return;
  rcnet_tree tree;
  build_spefnet_tree(net, start, tree);
  for (int node : tree.preorder) {
    const int r = tree.parentres[size_t(node)];
    if (r >= 0) {
      const spefresistor_record& res = net.resistors[size_t(r)];
      const int parent = res.nodeA == node ? res.nodeB : res.nodeA;
      net.nodes[size_t(node)].level = net.nodes[size_t(parent)].level + 1;
    }
    initialise_spefnode_nodeceffinfo(net, node);
  }
  if (start == net.drivernode) net.levelised = 1;
}

int is_spefnet_levelised(const spefnet_record& net) {
  for (const auto& n : net.nodes)
    if (n.level != 0) return 1;
  return 0;
}

void sort_spefnodes_by_level(const spefnet_record& net, std::vector<int>& nodes) {
  std::stable_sort(nodes.begin(), nodes.end(),
                   [&](int a, int b) { return net.nodes[size_t(a)].level < net.nodes[size_t(b)].level; });
}

// ---- edits -------------------------------------------------------------------------------------------

int append_gatepin_spefnode(int analysis, hashref driver, std::string_view name, int step) {
  spefnet_record* net = get_gatepin_spefnet(analysis, driver, step);
  if (!net) return -1;
  const int existing = net->find_node(name);
  return existing >= 0 ? existing : insert_bound_node(*net, name, step);
}

int append_gatepin_grounded_spefcapacitor(int analysis, hashref driver, int node, int step, double value) {
  spefnet_record* net = step >= 0 && step < FLOWSTEPNUM ? rcnets(analysis, step).find(driver) : nullptr;
  if (!net || node < 0 || node >= net->nodecount()) return -1;
  return net->add_capacitor(node, value);
}

void remove_last_gatepin_grounded_spefcapacitor(int analysis, hashref driver, int step) {
  spefnet_record* net = get_gatepin_spefnet(analysis, driver, step);
  if (!net || net->capacitors.empty()) return;
  net->capacitors.pop_back();
  net->shape_changed();
}

int remove_gatepin_spefnode(int analysis, hashref driver, std::string_view name, int step) {
  spefnet_record* net = get_gatepin_spefnet(analysis, driver, step);
  if (!net) return -1;
  const int i = net->find_node(name);
  if (i < 0) return -1;
  const rcnet_adjacency& adj = net->adjacency();
  if (adj.capstart[size_t(i) + 1] > adj.capstart[size_t(i)] || adj.resstart[size_t(i) + 1] > adj.resstart[size_t(i)]) {
    print_error("ERROR: Capacitors or Resistors are connected to %s node.\n", net->nodename(i));
    return -1;
  }
  const int last = net->nodecount() - 1;
  if (i != last) {
    // The last node moves into the freed position; everything that names it follows.
    net->nodes[size_t(i)] = net->nodes[size_t(last)];
    for (auto& c : net->capacitors) {
      if (c.nodeA == last) c.nodeA = i;
      if (c.nodeB == last) c.nodeB = i;
    }
    for (auto& r : net->resistors) {
      if (r.nodeA == last) r.nodeA = i;
      if (r.nodeB == last) r.nodeB = i;
    }
    if (net->drivernode == last) net->drivernode = i;
    if (net->analysis) {
      auto& an = *net->analysis;
      if (an.awe.size() > size_t(last)) an.awe[size_t(i)] = an.awe[size_t(last)];
      if (an.ceff.size() > size_t(last)) an.ceff[size_t(i)] = std::move(an.ceff[size_t(last)]);
    }
  }
  net->nodes.pop_back();
  if (net->analysis) {
    auto& an = *net->analysis;
    if (an.awe.size() > net->nodes.size()) an.awe.resize(net->nodes.size());
    if (an.ceff.size() > net->nodes.size()) an.ceff.resize(net->nodes.size());
  }
  net->shape_changed();
  return i;
}

void remove_spefnet_resistor_by_index(spefnet_record& net, int index) {
  if (index < 0 || index >= net.rescount()) return;
  net.resistors[size_t(index)] = net.resistors.back();
  net.resistors.pop_back();
  net.shape_changed();
}

// ---- clearing ---------------------------------------------------------------------------------------

void clear_gatepin_spefnet(int analysis, hashref driver, int step) {
  if (step < 0 || step >= FLOWSTEPNUM) return;
  rcnets(analysis, step).erase(driver);
}

void clear_spefnets(int analysis, int step) {
  if (step < 0 || step >= FLOWSTEPNUM) return;
  rcnets(analysis, step).clear();
}

void clear_spefnet_nodes(spefnet_record& net) {
  std::vector<spefnode_record>().swap(net.nodes);
  std::string().swap(net.names);
  net.analysis.reset();
}

void release_spefnets(int step) {
  if (step < 0 || step >= FLOWSTEPNUM) return;
  for (auto& s : stores[size_t(step)]) s.release();
}

#include "timing/interconnect/awe.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>
#include <gsl/gsl_poly.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "netlist/connectivity/successors.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "shell/gsl_handler.h"
#include "shell/messages.h"
#include "timing/interconnect/downstream_capacitance.h"
#include "timing/interconnect/rc_net.h"
#include "timing/library/timing_library.h"
#include "shell/gsl_library.h"

namespace {

// Beyond this many moments every fit has long run out of precision.
constexpr int MAXMOMENTS = 48;

// A node whose moment matrix is this close to singular sees one time constant.
constexpr long double SINGLEPOLE = 1e-9L;

// The 2x2 solve of the fits by the library's LU routines, on matrices, vectors and a permutation
// that view arrays of the caller's frame: no workspace is allocated per net or per solve.
struct Fit2x2 {
  double x[2] = {0.0, 0.0};
  // Solves [[a00, a01], [a10, a11]] x = (b0, b1); the GSL status.
  int solve(double a00, double a01, double a10, double a11, double b0, double b1, const char** step) {
    double m[4] = {a00, a01, a10, a11};
    double rhs[2] = {b0, b1};
    size_t order[2] = {0, 1};
    gsl_matrix_view a = gsl_library::matrix_view_array(m, 2, 2);
    gsl_vector_view b = gsl_library::vector_view_array(rhs, 2);
    gsl_vector_view xv = gsl_library::vector_view_array(x, 2);
    gsl_permutation perm = {2, order};
    int signum = 0;
    int status = gsl_library::linalg_LU_decomp(&a.matrix, &perm, &signum);
    if (status) {
      *step = "LU Decomposition";
      return status;
    }
    status = gsl_library::linalg_LU_solve(&a.matrix, &perm, &b.vector, &xv.vector);
    if (status) *step = "LU Solve";
    return status;
  }
};

spefnet_record* net_of(hashref driver, int step, int analysis) { return get_gatepin_spefnet(analysis, driver, step); }

int parent_of(const spefnet_record& net, const rcnet_tree& tree, int node) {
  const int r = tree.parentres[size_t(node)];
  if (r < 0) return -1;
  const spefresistor_record& res = net.resistors[size_t(r)];
  return res.nodeA == node ? res.nodeB : res.nodeA;
}

void store_single_pole(packed_spefnode_awe& stored, long double elmore) {
  spefnode_awe awe;
  awe.pole1 = awe.pole2 = 1.0L / elmore;
  awe.residue1 = -1.0L;
  awe.residue2 = 0.0L;
  awe.awecomputed = 1;
  stored = packed_spefnode_awe(awe);
}

}  // namespace

namespace {

// The load of the gatepin a node's name found (see named_node_load).
double named_gatepin_load(hashref g, int corner, int step) {
  hashref libcell;
  const int pin = get_gatepin_libindices(g, libcell, step);
  // A top-level output port: what its set_load declares hangs on the wire at the port, so it
  // slows the port's own response as much as it loads the driver.
  if (pin < 0) return spefnode_receiver_gatepin(g, step) == g ? declared_port_load(g, step) : 0.0;
  const timinghash_pin_record* p = timing_pin(libcell.bucket, libcell.slot, corner, pin);
  return p ? p->capacitance : 0.0;
}

}  // namespace

double named_node_load(const char* name, int corner, int step) {
  hashref g;
  if (get_gatepinhash_indices(name, g, step) != 1) return 0.0;
  return named_gatepin_load(g, corner, step);
}

std::vector<hashref> spefnet_named_gatepins(const spefnet_record& net, int step, std::vector<int>* offnet) {
  // A pin the file names but the driver no longer reaches (its receivers moved behind a
  // buffer) loads another net now: it is no load of this one.
  std::vector<hashref> receivers;
  const bool driven = design[step].gatepins.valid(net.driver);
  if (driven) {
    receivers = gatepin_net_receivers(net.driver, step);
    std::sort(receivers.begin(), receivers.end());
  }
  std::vector<hashref> named(net.nodes.size(), hashref{});
  for (size_t i = 0; i < net.nodes.size(); ++i) {
    hashref g;
    if (get_gatepinhash_indices(net.nodename(int(i)), g, step) != 1) continue;
    if (driven && g != net.driver && !std::binary_search(receivers.begin(), receivers.end(), g)) {
      if (offnet) offnet->push_back(int(i));
      continue;
    }
    named[i] = g;
  }
  return named;
}

double spefnode_named_load(spefnet_record& net, int node, int corner, int step) {
  spefnet_analysis& an = net.analysis_data();
  const uint64_t changes = design[step].gatepins.changes();
  const uint64_t wiring = netlist_connectivity_generation(step);
  if (an.namedindex.size() != net.nodes.size() || an.namedgatepinschanges != changes ||
      an.namedgatepinswiring != wiring || an.namedgatepinsstep != step) {
    // The first look at a net as read: a pin it names off the driver's net is a file that does
    // not match the netlist, which is said once.
    const bool first = an.namedgatepinsstep < 0;
    std::vector<int> offnet;
    const std::vector<hashref> named = spefnet_named_gatepins(net, step, &offnet);
    an.namedindex.assign(named.size(), 0);
    an.namedpins.clear();
    for (size_t i = 0; i < named.size(); ++i)
      if (!named[i].none()) {
        an.namedpins.push_back(named[i]);
        an.namedindex[i] = uint32_t(an.namedpins.size());
      }
    an.namedpins.shrink_to_fit();
    if (first)
      for (int i : offnet)
        print_warning("WARNING: SPEF Net of %s names %s, which is not on its net: its pin load is left out.\n",
                      design[step].gatepins.name(net.driver).c_str(), net.nodename(i));
    an.namedgatepinschanges = changes;
    an.namedgatepinswiring = wiring;
    an.namedgatepinsstep = step;
  }
  const uint32_t k = an.namedindex[size_t(node)];
  return k == 0 ? 0.0 : named_gatepin_load(an.namedpins[k - 1], corner, step);
}

int perform_spefnet_tree_link_analysis(hashref driver, int step, int analysis) {
  spefnet_record* net = net_of(driver, step, analysis);
  if (!net) return -1;
  spefnet_analysis& an = net->analysis_data();
  if (an.tree) return -1;
  an.tree = std::make_unique<rcnet_tree>();
  build_spefnet_tree(*net, net->drivernode, *an.tree);
  net->release_resistor_lists();
  return 1;
}

namespace {

// The moments 0..n-1 (n > 0) of every node of a net's tree into m, node after node (node i's
// from i n on), with pf the node capacitances in pF; the driver node is the source. One array
// for the whole net: the admittance of every driver in every analysis asks for them.
void tree_moments(const spefnet_record& net, const rcnet_tree& tree, const double* pf, int n,
                  std::vector<long double>& m) {
  const size_t nodes = size_t(net.nodecount()), order = size_t(n);
  m.assign(nodes * order, 0.0L);
  std::vector<long double> farads(nodes, 0.0L);
  for (size_t i = 0; i < nodes; ++i) {
    farads[i] = (long double)pf[i] * 1e-12L;
    m[i * order] = 1.0L;
  }
  // Each node's parent and the resistance to it, found once for all the orders.
  std::vector<int> parents(nodes, -1);
  std::vector<long double> ohms(nodes, 0.0L);
  for (int node : tree.preorder) {
    const int parent = parent_of(net, tree, node);
    parents[size_t(node)] = parent;
    if (parent >= 0) ohms[size_t(node)] = (long double)net.resistors[size_t(tree.parentres[size_t(node)])].value * 1000.0L;
  }
  std::vector<long double> current(nodes, 0.0L);
  for (size_t k = 1; k < order; ++k) {
    // Branch currents, children before parents.
    std::fill(current.begin(), current.end(), 0.0L);
    for (int node : tree.postorder) {
      current[size_t(node)] -= m[size_t(node) * order + k - 1] * farads[size_t(node)];
      const int parent = parents[size_t(node)];
      if (parent >= 0) current[size_t(parent)] += current[size_t(node)];
    }
    // Moments, parents before children.
    for (int node : tree.preorder) {
      const int parent = parents[size_t(node)];
      if (parent < 0) {
        m[size_t(node) * order + k] = 0.0L;
        continue;
      }
      m[size_t(node) * order + k] = m[size_t(parent) * order + k] - current[size_t(node)] * ohms[size_t(node)];
    }
  }
}

// The fits of the net's nodes hold for the pin loads they were made with: other loads (a
// receiver given another cell, or taken off the net) drop them, to be made again.
void keep_fits_of_loads(spefnet_record& net, const std::vector<double>& loads, int corner) {
  spefnet_analysis& an = net.analysis_data();
  if (!an.fitloads.same(loads)) {
    std::vector<packed_spefnode_awe>().swap(an.awe);
    an.fitloads.assign(loads);
    an.admittancedriver = -1;
  }
  an.fitcorner = corner;
}

// Each node's capacitance (pF), with its pin load when `addpincapacitance` is 1.
std::vector<double> node_capacitances(spefnet_record& net, int corner, int step, int addpincapacitance) {
  std::vector<double> pf(size_t(net.nodecount()));
  for (size_t i = 0; i < pf.size(); ++i) {
    double c = net.node_capacitance(int(i));
    if (addpincapacitance == 1) c += spefnode_named_load(net, int(i), corner, step);
    pf[i] = c;
  }
  return pf;
}

}  // namespace

void refresh_spefnet_fits(hashref driver, int step, int corner, int analysis) {
  spefnet_record* net = net_of(driver, step, analysis);
  if (!net) return;
  std::vector<double> loads(size_t(net->nodecount()));
  for (size_t i = 0; i < loads.size(); ++i) loads[i] = spefnode_named_load(*net, int(i), corner, step);
  keep_fits_of_loads(*net, loads, corner);
}

int calculate_spefnet_moments(hashref driver, spefnet_moments& moments, int n, int step, int corner,
                              int addpincapacitance, int analysis) {
  spefnet_record* net = net_of(driver, step, analysis);
  if (!net || !net->analysis || !net->analysis->tree) return -1;
  const size_t nodes = size_t(net->nodecount());
  moments.assign(nodes, std::vector<long double>(size_t(n), 0.0L));
  if (nodes == 0 || n <= 0) return 1;
  const std::vector<double> pf = node_capacitances(*net, corner, step, addpincapacitance);
  std::vector<long double> m;
  tree_moments(*net, *net->analysis->tree, pf.data(), n, m);
  for (size_t i = 0; i < nodes; ++i) std::copy(m.begin() + long(i * size_t(n)), m.begin() + long((i + 1) * size_t(n)), moments[i].begin());
  return 1;
}

int calculate_spefnet_admittance_moments(hashref driver, int step, int corner, double y[3], double& pins,
                                         int analysis) {
  spefnet_record* net = net_of(driver, step, analysis);
  if (!net) return -1;
  perform_spefnet_tree_link_analysis(driver, step, analysis);
  if (!net->analysis || !net->analysis->tree) return -1;
  // Each node's capacitance and pin load, looked up once for the moments and the sums.
  const size_t nodes = size_t(net->nodecount());
  std::vector<double> caps(nodes), loads(nodes), pf(nodes);
  for (size_t i = 0; i < nodes; ++i) {
    caps[i] = net->node_capacitance(int(i));
    loads[i] = spefnode_named_load(*net, int(i), corner, step);
    pf[i] = caps[i] + loads[i];
  }
  // The wire responses of the receivers come from fits made with these pin loads.
  keep_fits_of_loads(*net, loads, corner);
  spefnet_analysis& an = *net->analysis;
  if (an.admittancedriver == net->drivernode) {
    std::copy(an.admittance, an.admittance + 3, y);
    pins = an.admittancepins;
    return 1;
  }
  std::vector<long double> m;
  if (nodes > 0) tree_moments(*net, *net->analysis->tree, pf.data(), 3, m);
  // The current into the net is the sum of s C_i V_i(s); with m_1 the Elmore delay the node
  // voltages are 1 - m_1 s + m_2 s^2 - ..., so the odd moments enter with their sign turned.
  long double y1 = 0.0L, y2 = 0.0L, y3 = 0.0L, pin = 0.0L;
  for (size_t i = 0; i < nodes; ++i) {
    long double c = (long double)caps[i];
    if (int(i) != net->drivernode) {
      const double p = loads[i];
      c += p;
      pin += p;
    }
    const long double farads = c * 1e-12L;
    y1 += farads;
    y2 -= farads * m[i * 3 + 1];
    y3 += farads * m[i * 3 + 2];
  }
  y[0] = double(y1), y[1] = double(y2), y[2] = double(y3);
  pins = double(pin);
  std::copy(y, y + 3, an.admittance);
  an.admittancepins = pins;
  an.admittancedriver = net->drivernode;
  return 1;
}

namespace {

// The fits of calculate_spefnet_poles_and_residues, with row(i) node i's moments m_0 .. m_(n-1),
// or null for a node that has fewer.
template <typename Rows>
int fit_spefnet_nodes(spefnet_record& net, Rows row, int q, int n) {
  const GslHandlerOff handler;
  Fit2x2 fit;
  bool unsolved = false;
  spefnet_analysis& an = net.analysis_data();
  if (an.awe.size() < size_t(net.nodecount())) an.awe.resize(size_t(net.nodecount()));
  for (int i = 0; i < net.nodecount(); ++i) {
    if (i == net.drivernode || q + 3 >= n) continue;
    const long double* m = row(i);
    if (!m) continue;
    packed_spefnode_awe& stored = an.awe[size_t(i)];
    // One time constant: the moment matrix is singular and m_1 is that constant.
    const long double scale = m[size_t(q + 1)] * m[size_t(q + 1)];
    const long double det = m[size_t(q)] * m[size_t(q + 2)] - scale;
    if (m[1] > 0.0L && (scale == 0.0L || std::fabs(det) <= SINGLEPOLE * scale)) {
      store_single_pole(stored, m[1]);
      continue;
    }
    const char* failedstep = "";
    int status = fit.solve(double(m[size_t(q)]), double(m[size_t(q + 1)]), double(m[size_t(q + 1)]),
                           double(m[size_t(q + 2)]), double(-m[size_t(q + 2)]), double(-m[size_t(q + 3)]),
                           &failedstep);
    if (status) {
      // A node without capacitance below it, or not joined to the driver: no model, the
      // other nodes are still fitted.
      print_error("ERROR: GSL Library Reports ERROR \"%s\" at %s Step!!!\n", gsl_library::strerror(status), failedstep);
      unsolved = true;
      continue;
    }
    // The time constants are the roots of t^2 + x1 t + x0.
    double t1 = 0.0, t2 = 0.0;
    if (gsl_library::poly_solve_quadratic(1.0, fit.x[1], fit.x[0], &t1, &t2) != 2) return 1;
    if (!(t1 > 0.0) || !(t2 > 0.0) || !std::isfinite(t1) || !std::isfinite(t2)) return 1;
    const long double pole1 = 1.0L / (long double)t1;  // the faster pole first
    const long double pole2 = 1.0L / (long double)t2;
    status = fit.solve(1.0, 1.0, double(1.0L / pole1), double(1.0L / pole2), double(-m[0]), double(-m[1]),
                       &failedstep);
    if (status) {
      // Two equal poles: the node sees one time constant.
      store_single_pole(stored, m[1]);
      continue;
    }
    spefnode_awe awe;
    awe.pole1 = pole1;
    awe.pole2 = pole2;
    awe.residue1 = fit.x[0];
    awe.residue2 = fit.x[1];
    awe.awecomputed = 1;
    stored = packed_spefnode_awe(awe);
    if (awe.residue1 == 0.0L && awe.residue2 == 0.0L)
      print_warning("WARNING: Computed zero Residues for SPEF Node %s!\n", net.nodename(i));
  }
  return unsolved ? 2 : 0;
}

}  // namespace

int calculate_spefnet_poles_and_residues(spefnet_record& net, const spefnet_moments& moments, int q, int n) {
  return fit_spefnet_nodes(
      net,
      [&](int i) -> const long double* {
        if (size_t(i) >= moments.size() || int(moments[size_t(i)].size()) < n) return nullptr;
        return moments[size_t(i)].data();
      },
      q, n);
}

bool obtain_awe_spefnet_poles_and_residues(hashref driver, int step, int corner, int addpincapacitance,
                                           int analysis) {
  spefnet_record* net = net_of(driver, step, analysis);
  if (!net) return true;
  perform_spefnet_tree_link_analysis(driver, step, analysis);
  if (!net->analysis || !net->analysis->tree) return true;
  const rcnet_tree& tree = *net->analysis->tree;
  // The levels come from the tree the moments walk, when it is still rooted at the driver node.
  if (!is_spefnet_levelised(*net)) {
    if (tree.root == net->drivernode)
      propagate_spefnet_downstream_total_capacitance(*net, tree, corner, step);
    else
      propagate_spefnet_downstream_total_capacitance(net, net->drivernode, corner, -1, step);
  }
  // The capacitances stay those of the first order when a fit raises it: only the moments grow.
  // The models outlive the moments: their array is made before the moments'.
  spefnet_analysis& an = net->analysis_data();
  if (an.awe.size() < size_t(net->nodecount())) an.awe.resize(size_t(net->nodecount()));
  const std::vector<double> pf = node_capacitances(*net, corner, step, addpincapacitance);
  std::vector<long double> m;
  for (int n = 5;; ++n) {
    if (!pf.empty()) tree_moments(*net, tree, pf.data(), n, m);
    const size_t order = size_t(n);
    const int fitted = fit_spefnet_nodes(
        *net, [&](int i) { return m.data() + size_t(i) * order; }, n - 4, n);
    if (fitted != 1) return fitted == 0;
    if (n + 1 > MAXMOMENTS) {
      print_warning("WARNING: No real Poles found for Gatepin %s up to Moments Order %d!\n",
                    design[step].gatepins.name(driver).c_str(), n);
      return true;
    }
    print_warning("WARNING: Complex poles found for Gatepin %s, increasing Moments Order to %d!\n",
                  design[step].gatepins.name(driver).c_str(), n + 1);
  }
}

void obtain_awe_spefnet_moments(hashref driver, int step, int corner, int addpincapacitance) {
  spefnet_record* net = net_of(driver, step, RCNET_LONGEST);
  if (!net) return;
  perform_spefnet_tree_link_analysis(driver, step);
  spefnet_moments moments;
  if (calculate_spefnet_moments(driver, moments, 5, step, corner, addpincapacitance) != 1) return;
  print_divider_line();
  for (int i = 0; i < net->nodecount(); ++i) {
    printf("SPEF node index: %d (%s), Moments:\n", i, net->nodename(i));
    for (int k = 0; k < 5; ++k) printf(k ? " M%d = %Lg" : "M%d = %Lg", k, moments[size_t(i)][size_t(k)]);
    printf("\n");
  }
  print_divider_line();
}

void dump_gatepin_spefnet_poles_and_residues(hashref driver, int step) {
  const spefnet_record* net = net_of(driver, step, RCNET_LONGEST);
  if (!net) return;
  print_divider_line();
  for (int i = 0; i < net->nodecount(); ++i) {
    const spefnode_awe awe = net->awe(i);
    printf("SPEF node index: %d (%s), Poles and Residues:\n", i, net->nodename(i));
    printf("Pole 0: %Lf\nPole 1: %Lf\n", awe.pole1, awe.pole2);
    printf("Residue 0: %Lf\nResidue 1: %Lf\n", awe.residue1, awe.residue2);
  }
  print_divider_line();
}

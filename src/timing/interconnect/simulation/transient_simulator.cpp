#include "timing/interconnect/simulation/transient_simulator.h"

#include <cs.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "shell/messages.h"
#include "shell/sparse_lu.h"
#include "timing/interconnect/simulation/net_sources.h"
#include "timing/library/timing_library.h"
#include "shell/cxsparse_library.h"

double spicetimestep = 1e-13;
double spicetotalduration = 1e-8;
double bdcscap = 1e-12;
double fermiconstant = 0.01;
char SETgenerationactive = 0;
int SETgenerationearlyexit = 1;
double simulatorVDD = 0.0;
transient_work transientwork;

namespace {

// Triplets of the system matrix; UMFPACK sums entries at the same position.
struct triplets {
  std::vector<SuiteSparse_long> row, col;
  std::vector<double> val;
  void add(int r, int c, double v) {
    row.push_back(r);
    col.push_back(c);
    val.push_back(v);
  }
};

// The library input capacitance (pF) of the receiver a node stands for; 0 for none.
double receiver_capacitance(const spefnode_record& node, int corner, int step) {
  if (node.gatepin.bucket == 0) return 0.0;
  hashref libcell;
  const int pin = get_gatepin_libindices(node.gatepin, libcell, step);
  if (pin < 0) return 0.0;
  const timinghash_pin_record* p = timing_pin(libcell.bucket, libcell.slot, corner, pin);
  return p ? p->capacitance : 0.0;
}

// A piecewise-linear waveform read at increasing times: the cursor only moves forward.
double pwl_at(const spefsupply_record& s, size_t& cursor, double t) {
  const size_t n = s.time.size();
  if (n == 0) return 0.0;
  if (t <= s.time[0]) return s.value[0];
  if (t > s.time[n - 1]) return s.value[n - 1];
  while (cursor + 2 < n && s.time[cursor + 1] < t) ++cursor;
  const double t0 = s.time[cursor], t1 = s.time[cursor + 1];
  if (t1 == t0) return s.value[cursor + 1];
  return s.value[cursor] + (s.value[cursor + 1] - s.value[cursor]) * (t - t0) / (t1 - t0);
}

double at(const std::vector<double>& x, int node) { return node >= 0 ? x[size_t(node)] : 0.0; }

void umfpack_failure(const char* what, int status) {
  print_error("ERROR: UMFPACK Reports %s Error for SPICE Initial Solution!%s\n", what,
              std::string(what) == "Solver" ? "!" : "");
  if (status == UMFPACK_ERROR_out_of_memory) print_error("ERROR: UMFPACK Reports Out of Memory Error!\n");
}

// Tracks an injected pulse over every node but the last (the injection node) and tells when
// it has passed them all. The extremes start from the state at rest, which the waveforms begin
// with: the recovery level is then the very threshold their edge extraction uses, so a run never
// stops just short of it.
class pulse_tracker {
 public:
  pulse_tracker(int nodes, bool risingfirst, const std::vector<double>& rest)
      : n_(std::max(nodes - 1, 0)), rising_(risingfirst), max_(rest.begin(), rest.begin() + n_),
        min_(rest.begin(), rest.begin() + n_) {}

  bool passed(const std::vector<double>& x, const std::vector<double>& prev, double t) {
    for (int i = 0; i < n_; ++i) {
      const double v = x[size_t(i)];
      if (v > max_[size_t(i)]) {
        max_[size_t(i)] = v;
        lastchange_ = t;
      }
      if (!rising_ && v < min_[size_t(i)]) {
        min_[size_t(i)] = v;
        lastchange_ = t;
      }
    }
    if (SETgenerationearlyexit != 1 || !(t > lastchange_)) return false;
    if (n_ == 0) return true;
    if (rising_) {
      for (int i = 0; i < n_; ++i) {
        const double v = x[size_t(i)];
        if (!(v < prev[size_t(i)]) || v > slewlowerthresholdpctfall * std::min(simulatorVDD, max_[size_t(i)]))
          return false;
      }
      return true;
    }
    for (int i = 0; i < n_; ++i)
      if (min_[size_t(i)] > simulatorVDD - 0.001) return false;
    for (int i = 0; i < n_; ++i) {
      const double v = x[size_t(i)];
      const double mn = min_[size_t(i)], mx = max_[size_t(i)];
      const double recovery =
          mn < 0 ? simulatorVDD * slewupperthresholdpctrise : mn + slewupperthresholdpctrise * (mx - mn);
      if (!(v > prev[size_t(i)]) || v < recovery) return false;
    }
    return true;
  }

 private:
  int n_;
  bool rising_;
  std::vector<double> max_, min_;
  double lastchange_ = -DBL_MAX;
};

}  // namespace

transient_result simulate_spefnet(spefnet_record& net, int analysis, double h, double stop, int risingfirst,
                                  int step, int corner) {
  transient_result result;
  if (!(h > 0.0) || !std::isfinite(h) || !std::isfinite(stop)) {
    print_error("ERROR: Invalid Time Step %g for the Net Simulation!\n", h);
    return result;
  }
  if (!net.levelised) levelise_spefnet(net, net.drivernode);
  const int N = net.nodecount();
  std::vector<int> branch(net.supplies.size(), -1);
  int K = 0;
  for (size_t i = 0; i < net.supplies.size(); ++i)
    if (net.supplies[i].type == 'V' || net.supplies[i].type == 'E') branch[i] = N + K++;
  const int n = N + K;

  // Initial solution: the stored conditions, then the starting values of grounded PWL voltage
  // sources that begin at time 0.
  std::vector<double> x(size_t(n), 0.0);
  for (const spefnet_initial_condition& ic : net.initialconditions) {
    if (ic.node >= N) {
      print_warning("WARNING: Initial condition for spef node %s index [%d] is higher than nodes number (%d).\n",
                    "(none)", ic.node, N);
      continue;
    }
    x[size_t(ic.node)] = ic.voltage;
  }
  for (const spefsupply_record& s : net.supplies)
    if (s.type == 'V' && s.kind == SUPPLY_PWL && s.negnode < 0 && s.posnode >= 0 && s.points() > 0 &&
        std::fabs(s.time[0]) <= 1e-21)
      x[size_t(s.posnode)] = s.value[0];

  // Assembly of A = G + Cap / h; Cap is diagonal and kept as a vector (F).
  triplets a;
  a.row.reserve(size_t(N) + 2 * net.resistors.size() + 4 * size_t(K));
  std::vector<double> diag(size_t(N), 0.0), cap(size_t(n), 0.0);
  for (const spefresistor_record& r : net.resistors) {
    const double g = 1.0 / (1000.0 * r.value);
    if (r.nodeA >= 0) diag[size_t(r.nodeA)] += g;
    if (r.nodeB >= 0) diag[size_t(r.nodeB)] += g;
    if (r.nodeA >= 0 && r.nodeB >= 0) {
      a.add(r.nodeA, r.nodeB, -g);
      a.add(r.nodeB, r.nodeA, -g);
    }
  }
  for (const spefcapacitor_record& c : net.capacitors) {
    if (c.nodeA >= 0) cap[size_t(c.nodeA)] += c.value * 1e-12;
    if (c.nodeB >= 0) cap[size_t(c.nodeB)] += c.value * 1e-12;
  }
  for (int i = 0; i < N; ++i) {
    cap[size_t(i)] += receiver_capacitance(net.nodes[size_t(i)], corner, step) * 1e-12;
    a.add(i, i, diag[size_t(i)] + cap[size_t(i)] / h);
  }
  for (size_t i = 0; i < net.supplies.size(); ++i) {
    const spefsupply_record& s = net.supplies[i];
    if (s.type == 'V' || s.type == 'E') {
      const int k = branch[i];
      if (s.posnode >= 0) {
        a.add(s.posnode, k, 1.0);
        a.add(k, s.posnode, 1.0);
      }
      if (s.negnode >= 0) {
        a.add(s.negnode, k, -1.0);
        a.add(k, s.negnode, -1.0);
      }
      if (s.type == 'E') {
        if (s.ctrlposnode >= 0) a.add(k, s.ctrlposnode, -s.factor);
        if (s.ctrlnegnode >= 0) a.add(k, s.ctrlnegnode, s.factor);
      }
    } else if (s.type == 'G') {
      auto stamp = [&](int r, int c, double v) {
        if (r >= 0 && c >= 0) a.add(r, c, v);
      };
      stamp(s.posnode, s.ctrlposnode, s.factor);
      stamp(s.posnode, s.ctrlnegnode, -s.factor);
      stamp(s.negnode, s.ctrlposnode, -s.factor);
      stamp(s.negnode, s.ctrlnegnode, s.factor);
    }
  }
  if (n == 0) {
    result.ok = true;
    return result;
  }

  // One factorisation for the whole run.
  const SuiteSparse_long nz = SuiteSparse_long(a.val.size());
  std::vector<SuiteSparse_long> Ap(size_t(n) + 1), Ai(size_t(std::max<SuiteSparse_long>(nz, 1)));
  std::vector<double> Ax(Ai.size());
  double control[UMFPACK_CONTROL], info[UMFPACK_INFO];
  sparse_lu::dl_defaults(control);
  // The matrix is factorised with pivoting once; refinement steps would cost a residual per
  // time step for no visible gain on these well-conditioned systems.
  control[UMFPACK_IRSTEP] = 0;
  // A net is mostly long resistor chains, whose triangular solves in a fill-reducing order are
  // one chain of dependent divisions; nested dissection cuts them into independent pieces that
  // the processor overlaps (a 1,000-node ladder solves in 60% of the time).
  if (n >= 64) control[UMFPACK_ORDERING] = UMFPACK_ORDERING_METIS;
  int status = int(sparse_lu::dl_triplet_to_col(n, n, nz, a.row.data(), a.col.data(), a.val.data(), Ap.data(),
                                             Ai.data(), Ax.data(), nullptr));
  triplets().row.swap(a.row);
  if (status != UMFPACK_OK) {
    print_error("ERROR: UMFPACK Reports Compressed Column Conversion Error for SPICE Initial Solution!\n");
    if (status == UMFPACK_ERROR_out_of_memory) print_error("ERROR: UMFPACK Reports Out of Memory Error!\n");
    return result;
  }
  std::vector<double>().swap(a.val);
  std::vector<SuiteSparse_long>().swap(a.col);
  // Small nets (every SET strike) take CXSparse's LU: UMFPACK reads the clock twice per solve,
  // which on a net of a few nodes costs a fifth of the step. Big nets keep UMFPACK and its
  // nested-dissection order; so does a matrix CXSparse finds singular, which UMFPACK factors
  // with its warning. The two factorisations may differ in the last bits of a solution.
  cs_dl A{nz, n, n, Ap.data(), Ai.data(), Ax.data(), -1};
  cs_dls* csymbolic = nullptr;
  cs_dln* cnumeric = nullptr;
  if (n < 64) {
    csymbolic = cxsparse::sqr(1, &A, 0);
    if (csymbolic) cnumeric = cxsparse::lu(&A, csymbolic, 1.0);
    if (!cnumeric) csymbolic = cxsparse::sfree(csymbolic);
  }
  void* numeric = nullptr;
  if (!cnumeric) {
    void* symbolic = nullptr;
    status = int(sparse_lu::dl_symbolic(n, n, Ap.data(), Ai.data(), Ax.data(), &symbolic, control, info));
    if (status != UMFPACK_OK) {
      umfpack_failure("Symbolic Factorisation", status);
      sparse_lu::dl_free_symbolic(&symbolic);
      return result;
    }
    status = int(sparse_lu::dl_numeric(Ap.data(), Ai.data(), Ax.data(), symbolic, &numeric, control, info));
    sparse_lu::dl_free_symbolic(&symbolic);
    if (status != UMFPACK_OK && status != UMFPACK_WARNING_singular_matrix) {
      umfpack_failure("Numeric Factorisation", status);
      sparse_lu::dl_free_numeric(&numeric);
      return result;
    }
  }

  const std::vector<probe_binding> probes = bind_spefnet_probes(net, analysis, net.driver, net.step);
  std::unique_ptr<pulse_tracker> tracker;
  if (SETgenerationactive == 1) tracker = std::make_unique<pulse_tracker>(N, risingfirst != 0, x);
  std::vector<size_t> cursor(net.supplies.size(), 0);
  const size_t un = size_t(n);
  std::vector<double> b(un), prev(un);
  std::vector<SuiteSparse_long> wi(un);
  std::vector<double> w(5 * un);
  const double invh = 1.0 / h;
  // t_k = k h: a sum of steps would drift, and a zero step would never end.
  const long last = stop >= h ? long(std::floor(stop / h * (1.0 + 1e-12))) : 0;
  bool warned = false;
  result.ok = true;
  for (long k = 1; k <= last; ++k) {
    const double t = double(k) * h;
    for (int i = 0; i < n; ++i) b[size_t(i)] = cap[size_t(i)] * x[size_t(i)] * invh;
    for (size_t i = 0; i < net.supplies.size(); ++i) {
      const spefsupply_record& s = net.supplies[i];
      double v = 0.0;
      switch (s.kind) {
        case SUPPLY_PWL:
          v = pwl_at(s, cursor[i], t);
          break;
        case SUPPLY_DEXP:
          if (t > s.tdelay) v = s.q / (s.tau2 - s.tau1) * (std::exp(-(t - s.tdelay) / s.tau2) - std::exp(-(t - s.tdelay) / s.tau1));
          break;
        case SUPPLY_VARR: {
          const double r = pwl_at(s, cursor[i], t);
          v = (at(x, s.posnode) - at(x, s.negnode)) / r;
          break;
        }
        case SUPPLY_BIASDEXP:
          if (t > s.tdelay) {
            double bias = at(x, s.biasposnode);
            if (s.biasnegnode >= 0) bias -= at(x, s.biasnegnode);
            v = bdcscap / s.tau1 * at(x, s.ctrlposnode) / (std::exp((3 * fermiconstant + bias) / fermiconstant) + 1);
          }
          break;
        default:
          if (s.type == 'D') {
            const double vd = at(x, s.posnode) - at(x, s.negnode);
            const double u = vd * 1.602e-19 / 7.198426713440001e-21;
            v = 1e-14 * (std::exp(u) - 1) + std::exp(u) * 1.602e-33 / 7.198426713440001e-21 * vd;
          }
          break;
      }
      if (s.type == 'V') {
        b[size_t(branch[i])] += v;
      } else if (s.type == 'I' || s.type == 'D') {
        if (s.posnode >= 0) b[size_t(s.posnode)] -= v;
        if (s.negnode >= 0) b[size_t(s.negnode)] += v;
      }
    }
    prev.swap(x);
    if (cnumeric) {
      cxsparse::ipvec(cnumeric->pinv, b.data(), w.data(), n);
      cxsparse::lsolve(cnumeric->L, w.data());
      cxsparse::usolve(cnumeric->U, w.data());
      cxsparse::ipvec(csymbolic->q, w.data(), x.data(), n);
      status = UMFPACK_OK;
    } else {
      status = int(sparse_lu::dl_wsolve(UMFPACK_A, Ap.data(), Ai.data(), Ax.data(), x.data(), b.data(), numeric, control,
                                     info, wi.data(), w.data()));
    }
    if (status == UMFPACK_WARNING_singular_matrix) {
      if (!warned) {
        print_info("INFO: UMFPACK Reports Solver Warning in x Direction!\n");
        print_warning("WARNING: UMFPACK Reports Singular Matrix!\n");
        print_warning("WARNING: This warning is related to Matrix structure, check circuit connectivity.\n");
        print_warning("WARNING: Special Nets may result to disconnected circuit portions, check special nets configuration.\n");
        warned = true;
      }
    } else if (status != UMFPACK_OK) {
      umfpack_failure("Solver", status);
      result.ok = false;
      break;
    }
    ++result.steps;
    const bool exit = tracker && tracker->passed(x, prev, t);
    store_spice_solution_to_probes(probes, x.data(), t, double(k - 1) * h);
    if (exit) {
      result.earlyexit = true;
      break;
    }
  }
  ++transientwork.runs;
  transientwork.steps += result.steps;
  transientwork.unknownsteps += result.steps * n;
  sparse_lu::dl_free_numeric(&numeric);
  cxsparse::nfree(cnumeric);
  cxsparse::sfree(csymbolic);
  return result;
}

transient_result simulate_gatepin_spefnet(int analysis, hashref driver, int risingfirst, int step, int corner) {
  transient_result result;
  spefnet_record* net = get_gatepin_spefnet(analysis, driver, step);
  if (!net || net->supplies.empty()) {
    result.ok = true;
    return result;
  }
  double floor = 8e-9;
  for (const spefsupply_record& s : net->supplies)
    if (s.kind == SUPPLY_DEXP) floor = 1e-8;
  return simulate_spefnet(*net, analysis, spicetimestep, std::max(floor, spicetotalduration), risingfirst, step,
                          corner);
}

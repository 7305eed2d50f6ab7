#include "timing/graph/clock_relations.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "shell/messages.h"
#include "timing/graph/clocks.h"
#include "timing/library/timing_library.h"

std::vector<clocksrelativearrivaltimes_record> clocksrelativearrivaltimesarray;

namespace {
// The clock list the table was built from, and its relation (0 setup, 1 hold).
uint64_t tableversion = 0;
int tablerelation = 0;
// The pairs of the other relation, built on demand for the analysis the table was not built for
// (the table itself stays as its first build made it); of the same clock list as the table.
std::vector<clocksrelativearrivaltimes_record> otherrelationtable;

// Steps per ns of the pair computation's grid.
int64_t grid_factor() {
  int e = timeunit + 15;
  if (e < 0) e = 0;
  if (e > 18) e = 18;
  int64_t d = 1;
  while (e-- > 0) d *= 10;
  return d;
}

// A time on the grid: the nearest grid point (0.3 ns is 300,000 fs, not 299,999 as a
// truncated product would give). False when it is negative or beyond the 32-bit range.
bool on_grid(double ns, int64_t d, int64_t& out) {
  const double x = std::nearbyint(ns * double(d));
  if (!(x >= 0.0) || x > double(INT32_MAX)) return false;
  out = int64_t(x);
  return true;
}

double from_grid(int64_t x, int64_t d) { return double(x) / double(d); }

// a mod m in [0, m), for m > 0.
int64_t modulo(int64_t a, int64_t m) {
  const int64_t r = a % m;
  return r < 0 ? r + m : r;
}

// The common period of two grid periods and, stepping the larger one over it from its offset,
// the first non-zero edge that meets an edge of the smaller one.
struct Alignment {
  bool ok = false;     // inside the grid's limits
  bool found = false;
  int64_t time = 0;    // the aligned edge, when found
  int64_t common = 0;  // the common period
};

Alignment align(int64_t largeoffset, int64_t largeperiod, int64_t smalloffset, int64_t smallperiod) {
  Alignment a;
  a.common = lcm(largeperiod, smallperiod);
  if (a.common < 0 || a.common > INT32_MAX || a.common / largeperiod > MAXSTEPPEDCLOCKEDGES) return a;
  a.ok = true;
  for (int64_t t = largeoffset; t < a.common; t += largeperiod)
    if (t != 0 && modulo(t - smalloffset, smallperiod) == 0) {
      a.found = true;
      a.time = t;
      break;
    }
  return a;
}

double no_pair(double& launch, double captureperiod, double launchperiod) {
  print_error("ERROR: Clock periods %lf and %lf have no common period on the time grid; no launch, capture pair.\n",
              captureperiod, launchperiod);
  launch = DBL_MAX;
  return DBL_MAX;
}

// Drops a table built from an earlier clock list: its rows and columns are no longer the clocks'.
void drop_stale_table() {
  if (!clocksrelativearrivaltimesarray.empty() && tableversion != clocksversion) clear_clocksrelativearrivaltimesarray();
}

// The pairs of every ordered pair of clocks: flag 0 the setup relation, any other the hold one.
std::vector<clocksrelativearrivaltimes_record> build_pairs(int flag);

bool valid_pair_indices(long capture, long launch, bool lookup) {
  const long n = long(clocksrelativearrivaltimesarray.size());
  if (capture < 0 || capture >= n) {
    print_error(lookup ? "ERROR: Invalid Capture Clock Index, cannot get Capture, Launch Clocks Minimum Distance "
                         "Edges/ATs!\n"
                       : "ERROR: Invalid capture clock index!\n");
    return false;
  }
  if (launch < 0 || launch >= n) {
    print_error(lookup ? "ERROR: Invalid Launch Clock Index, cannot get Capture, Launch Clocks Minimum Distance "
                         "Edges/ATs!\n"
                       : "ERROR: Invalid launch clock index!\n");
    return false;
  }
  return true;
}
}  // namespace

int64_t gcd(int64_t a, int64_t b) {
  a = std::llabs(a);
  b = std::llabs(b);
  while (b != 0) {
    const int64_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

int64_t lcm(int64_t a, int64_t b) {
  if (a <= 0 || b <= 0) return -1;
  int64_t m;
  if (__builtin_mul_overflow(a / gcd(a, b), b, &m)) return -1;
  return m;
}

double get_launch_and_capture_clocks_waveforms_min_distance_arrival_times(double& launch, int allowoverlaps,
                                                                          double captureperiod, double captureedge,
                                                                          double launchperiod, double launchedge) {
  const double Pc = captureperiod, Ec = captureedge, Pl = launchperiod, Ll = launchedge;
  print_info("INFO: Capture clock period, active edge: %lf, %lf\n", Pc, Ec);
  print_info("INFO: Launch clock period, active edge: %lf, %lf\n", Pl, Ll);
  if (Pc == Pl) {
    launch = Ll;
    if (Ec > Ll) return Ec;
    return allowoverlaps == 1 ? Ec : Ec + Pc;
  }
  // Work from the earlier of the two edges, so that one clock's offset is 0.
  const double o = std::min(Ec, Ll);
  const int64_t d = grid_factor();
  int64_t ec, ll, pc, pl;
  if (!on_grid(Ec - o, d, ec) || !on_grid(Ll - o, d, ll) || !on_grid(Pc, d, pc) || !on_grid(Pl, d, pl) || pc < 1 ||
      pl < 1)
    return no_pair(launch, Pc, Pl);
  // An edge a period or more after the other clock's is the same waveform as its first-period
  // edge; folded, the window of one common period below always starts inside it.
  ec %= pc;
  ll %= pl;
  const bool capturelarge = pc > pl;
  const Alignment a = capturelarge ? align(ec, pc, ll, pl) : align(ll, pl, ec, pc);
  if (!a.ok) return no_pair(launch, Pc, Pl);
  // The stepped clock's edges run over one common period, (s, F].
  const int64_t s = a.found ? a.time : (capturelarge ? ec : ll);
  const int64_t F = a.found ? a.common + a.time : a.common;

  if (capturelarge) {
    // Step over the capture edges, looking back to the closest launch edge.
    if (allowoverlaps != 0 && allowoverlaps != 1) return 0.0;
    bool taken = false;
    int64_t bestE = 0, bestH = 0;
    for (int64_t E = pc + s;; E += pc) {
      const int64_t r = modulo(E - ll, pl);  // back to the launch edge at or before E
      bool take;
      int64_t H;
      if (allowoverlaps == 1 && r == 0) {
        take = true;  // a coincident pair always wins, the last one of the window kept
        H = 0;
      } else {
        H = r == 0 ? pl : r;  // the setup relation needs the launch strictly before
        take = !taken || H < bestH;
      }
      if (take) {
        taken = true;
        bestE = E;
        bestH = H;
      }
      if (E >= F) break;
    }
    if (!taken) return 0.0;
    launch = from_grid(bestE - bestH, d) + o;
    return from_grid(bestE, d) + o;
  }

  // Step over the launch edges, looking forward to the closest capture edge: 0 for a capture
  // edge on the launch edge when overlaps are allowed, else the strict distance.
  auto forward = [&](int64_t E, int64_t& strict) {
    const int64_t r = modulo(E - ec, pc);
    strict = pc - r;
    return allowoverlaps == 1 && r == 0 ? int64_t(0) : strict;
  };
  const int64_t first = pl + s;
  if (first == F) {
    // The launch period is a multiple of the capture period: the pair at the window's first
    // launch edge.
    const int64_t L = first - pl;
    int64_t strict = 0;
    const int64_t D = forward(L, strict);
    const double launchtime = from_grid(L, d) + o;
    const double capture = from_grid(L + D, d) + o;
    printf("DEBUG: Clocks LCM is at first launch FF active edge (time: %lf)\n", launchtime);
    print_info("INFO: Calculated Clock Edges ATs (capture, launch): (%lf, %lf)\n", capture, launchtime);
    launch = launchtime;
    return capture;
  }
  bool taken = false;
  int64_t bestE = 0, bestD = 0;
  for (int64_t E = first;; E += pl) {
    int64_t strict = 0;
    const int64_t D = forward(E, strict);
    printf("DEBUG: Current clock distance: %lf\n", from_grid(strict, d));
    bool take = false;
    if (allowoverlaps == 0)
      take = !taken || D < bestD;
    else if (allowoverlaps == 1)
      take = D == 0 || !taken || D < bestD;  // a coincident pair always wins, the last one kept
    if (take) {
      taken = true;
      bestE = E;
      bestD = D;
    }
    if (E >= F) break;
  }
  if (!taken) return 0.0;
  launch = from_grid(bestE, d) + o;
  return from_grid(bestE + bestD, d) + o;
}

bool get_clock_edges_pair(double captureperiod, double captureedge, double launchperiod, double launchedge, bool hold,
                          double& capture, double& launch) {
  capture = launch = DBL_MAX;
  const int64_t d = grid_factor();
  // Both edges from the earlier one, so that neither offset is negative on the grid.
  const double o = std::min(captureedge, launchedge);
  int64_t ec, el, pc, pl;
  if (!on_grid(captureedge - o, d, ec) || !on_grid(launchedge - o, d, el) || !on_grid(captureperiod, d, pc) ||
      !on_grid(launchperiod, d, pl) || pc < 1 || pl < 1) {
    no_pair(launch, captureperiod, launchperiod);
    return false;
  }
  const int64_t common = lcm(pc, pl);
  if (common < 0 || common > INT32_MAX || common / pl > MAXSTEPPEDCLOCKEDGES) {
    no_pair(launch, captureperiod, launchperiod);
    return false;
  }
  bool taken = false;
  int64_t bestL = 0, bestD = 0;
  for (int64_t L = el; L < el + common; L += pl) {
    const int64_t r = modulo(L - ec, pc);   // from the capture edge at or before L
    const int64_t D = hold ? -r : pc - r;  // to the capture edge of the relation, signed
    if (!taken || (hold ? D > bestD : D < bestD)) {
      taken = true;
      bestL = L;
      bestD = D;
    }
  }
  launch = from_grid(bestL, d) + o;
  capture = from_grid(bestL + bestD, d) + o;
  return true;
}

int init_clocksrelativearrivaltimesarray(int flag) {
  drop_stale_table();
  if (clocksarray.empty()) {
    print_error("ERROR: No clocks defined!\n");
    return -1;
  }
  if (!clocksrelativearrivaltimesarray.empty()) return 0;
  clocksrelativearrivaltimesarray = build_pairs(flag);
  tableversion = clocksversion;
  tablerelation = flag == 0 ? 0 : 1;
  return 0;
}

namespace {

std::vector<clocksrelativearrivaltimes_record> build_pairs(int flag) {
  const size_t n = clocksarray.size();
  std::vector<clocksrelativearrivaltimes_record> table(n);
  for (size_t i = 0; i < n; ++i) {
    table[i].launch.assign(n, 0.0);
    table[i].capture.assign(n, 0.0);
    const clocksarray_record& ci = clocksarray[i];
    for (size_t j = 0; j < n; ++j) {
      const clocksarray_record& cj = clocksarray[j];
      double launch = 0.0;
      if (flag == 0) {
        table[i].capture[j] = get_launch_and_capture_clocks_waveforms_min_distance_arrival_times(
            launch, 0, ci.period, ci.waveform.rising[0], cj.period, cj.waveform.rising[0]);
        table[i].launch[j] = launch;
      } else {
        // The hold relation with the roles exchanged; the row keeps the row clock's edge first.
        const double capture = get_launch_and_capture_clocks_waveforms_min_distance_arrival_times(
            launch, 1, cj.period, cj.waveform.rising[0], ci.period, ci.waveform.rising[0]);
        table[i].capture[j] = launch;
        table[i].launch[j] = capture;
      }
    }
  }
  return table;
}

}  // namespace

bool clocksrelativearrivaltimesarray_built() {
  drop_stale_table();
  return !clocksrelativearrivaltimesarray.empty();
}

int get_capture_launch_clocks_min_distance_arrival_times(long capture, long launch, double& capturetime,
                                                         double& launchtime) {
  capturetime = launchtime = DBL_MAX;
  if (!clocksrelativearrivaltimesarray_built()) {
    print_error("ERROR: Relative Clock Relationship information NOT available!\n");
    return -1;
  }
  if (!valid_pair_indices(capture, launch, true)) return -1;
  capturetime = clocksrelativearrivaltimesarray[size_t(capture)].capture[size_t(launch)];
  launchtime = clocksrelativearrivaltimesarray[size_t(capture)].launch[size_t(launch)];
  return 1;
}

int get_capture_launch_clocks_pair_of_relation(long capture, long launch, int hold, double& capturetime,
                                                double& launchtime) {
  if (!clocksrelativearrivaltimesarray_built() || (hold != 0) == (tablerelation != 0))
    return get_capture_launch_clocks_min_distance_arrival_times(capture, launch, capturetime, launchtime);
  capturetime = launchtime = DBL_MAX;
  if (!valid_pair_indices(capture, launch, true)) return -1;
  if (otherrelationtable.size() != clocksrelativearrivaltimesarray.size()) otherrelationtable = build_pairs(hold);
  capturetime = otherrelationtable[size_t(capture)].capture[size_t(launch)];
  launchtime = otherrelationtable[size_t(capture)].launch[size_t(launch)];
  return 1;
}

int insert_clock_relative_arrival_times_to_clocksrelativearrivaltimesarray(long capture, long launch,
                                                                          double capturetime, double launchtime) {
  if (!clocksrelativearrivaltimesarray_built()) {
    print_error("ERROR: Relative Clock Relationship information NOT available!\n");
    return -1;
  }
  if (!valid_pair_indices(capture, launch, false)) {
    print_error("ERROR: Cannot store Relative Clock Arrival Times!\n");
    return -1;
  }
  clocksrelativearrivaltimesarray[size_t(capture)].capture[size_t(launch)] = capturetime;
  clocksrelativearrivaltimesarray[size_t(capture)].launch[size_t(launch)] = launchtime;
  return 1;
}

void dump_clocksrelativearrivaltimesarray() {
  if (!clocksrelativearrivaltimesarray_built()) return;
  print_divider_line();
  printf("Dumping Multiple Clocks Minimum Distance capture, launch Pairs:\n");
  for (size_t i = 0; i < clocksrelativearrivaltimesarray.size(); ++i) {
    const clocksrelativearrivaltimes_record& row = clocksrelativearrivaltimesarray[i];
    print_divider_line();
    printf("Capture clock: %s\n", clocksarray[i].name.c_str());
    for (size_t j = 0; j < row.capture.size(); ++j) {
      if (row.capture[j] == DBL_MAX) continue;
      printf("\tLaunch clock: %s\n", clocksarray[j].name.c_str());
      printf("\t\tCapture clock AT: %lf\n", row.capture[j]);
      printf("\t\tLaunch clock AT: %lf\n\n", row.launch[j]);
    }
  }
  print_divider_line();
}

void clear_clocksrelativearrivaltimesarray() {
  std::vector<clocksrelativearrivaltimes_record>().swap(clocksrelativearrivaltimesarray);
  std::vector<clocksrelativearrivaltimes_record>().swap(otherrelationtable);
}

int identify_clocks_edges_alignment(double& time, double edgeA, double periodA, double edgeB, double periodB,
                                    int64_t factor) {
  int64_t ea, pa, eb, pb;
  if (factor < 1 || !on_grid(edgeA, factor, ea) || !on_grid(periodA, factor, pa) || !on_grid(edgeB, factor, eb) ||
      !on_grid(periodB, factor, pb) || pa < 1 || pb < 1) {
    time = DBL_MAX;
    return -1;
  }
  const bool alarge = pa > pb;
  const Alignment a = alarge ? align(ea, pa, eb, pb) : align(eb, pb, ea, pa);
  if (!a.ok) {
    time = DBL_MAX;
    return -1;
  }
  time = from_grid(a.found ? a.time : a.common, factor);
  return a.found ? 1 : -1;
}

double calculate_minimum_edge_distance_between_clocks(long launch, int launchfullperiod, long capture,
                                                      int capturefullperiod) {
  const long n = long(clocksarray.size());
  if (launch < 0 || launch >= n) {
    print_error("ERROR: Invalid Launching Clock Index %d Specified!\n", int(launch));
    return 0.0;
  }
  if (capture < 0 || capture >= n) {
    print_error("ERROR: Invalid Capturing Clock Index %d Specified!\n", int(capture));
    return 0.0;
  }
  if (launch == capture && launchfullperiod == capturefullperiod) return clocksarray[size_t(launch)].period;
  const int e = std::abs(timeunit + 15);
  double factor = 1.0;
  for (int i = 0; i < e; ++i) factor *= 10.0;
  int64_t a = int64_t(clocksarray[size_t(launch)].period * factor);
  int64_t b = int64_t(clocksarray[size_t(capture)].period * factor);
  if (launchfullperiod == 0) a /= 2;
  if (capturefullperiod == 0) b /= 2;
  return double(gcd(a, b)) / factor;
}

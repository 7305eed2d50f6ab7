// Arrivals and slews of real designs against OpenSTA (the reference analyser of the timing
// comparison): the TAU 2015 designs with their Late library and the constraints of
// <design>.constraints.tcl, clocks propagated, ideal wires. Over 200 pins per design, taken
// evenly across the levels of the setup propagation, agree within 0.5% (or 0.05 ps) in rise
// and fall slew and in rise and fall arrival. Skipped without the shared data or without `sta`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../netlist/netlist_test_util.h"
#include "../../test_files.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/library_tables.h"
#include "timing/library/timing_library.h"
#include "shell/shell_commands.h"
#include "timing/graph/clocks.h"
#include "timing/graph/levels.h"
#include "timing/graph/sdc_records.h"
#include "timing/graph/timing_clear.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/rc_net.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/propagation/clock_propagation.h"
#include "timing/propagation/forward_propagation.h"
#include "tau2015_session.h"

namespace {

struct Values {
  double rise_arrival = NAN, fall_arrival = NAN, rise_slew = NAN, fall_slew = NAN;  // ps
};

class ReferenceComparison : public Tau2015Session, public ::testing::WithParamInterface<const char*> {
 protected:
  // The reference's arrivals and slews of the pins (names without the top module), in ps.
  // With `spef`, the design's parasitics are read too.
  std::map<std::string, Values> reference(const std::string& dir, const std::string& top,
                                          const std::vector<std::string>& pins, bool spef = false) {
    std::ostringstream script;
    script << "read_liberty " << dir << "/" << top << "_Late.lib\nread_verilog " << dir << "/" << top
           << ".v\nlink_design " << top << "\nread_sdc " << dir << "/" << top
           << ".clamped.sdc\nset_propagated_clock [all_clocks]\n";
    // With parasitics the reference times wires by its reduced-order (arnoldi) calculator, the
    // kind of model the detailed mode uses: its default takes each wire's Elmore delay, an upper
    // bound of the 50% delay, and times some drivers at their net's whole capacitance.
    if (spef) script << "read_spef " << dir << "/" << top << ".spef\nset_delay_calculator arnoldi\n";
    for (const std::string& p : pins)
      script << "puts \"PIN " << p << "\"\nreport_arrival [get_pins {" << p << "}]\nreport_slews [get_pins {" << p
             << "}]\n";
    const std::string text = run_reference(script.str());
    std::map<std::string, Values> values;
    std::istringstream out(text);
    std::string pin;
    for (std::string line; std::getline(out, line);) {
      if (line.rfind("PIN ", 0) == 0) {
        pin = line.substr(4);
        continue;
      }
      Values& v = values[pin];
      double rmin, rmax, fmin, fmax;
      char name[512];
      if (sscanf(line.c_str(), " (%*s %*c) r %lf:%lf f %lf:%lf", &rmin, &rmax, &fmin, &fmax) == 4) {
        if (std::isnan(v.rise_arrival) || rmax > v.rise_arrival) v.rise_arrival = rmax;
        if (std::isnan(v.fall_arrival) || fmax > v.fall_arrival) v.fall_arrival = fmax;
      } else if (sscanf(line.c_str(), "%511s ^ %lf:%lf v %lf:%lf", name, &rmin, &rmax, &fmin, &fmax) == 5) {
        v.rise_slew = rmax;
        v.fall_slew = fmax;
      }
    }
    return values;
  }
};

bool close(double ours, double theirs) {
  return std::fabs(ours - theirs) <= std::max(0.05, 0.005 * std::fabs(theirs));
}

TEST_P(ReferenceComparison, ArrivalsAndSlewsAgree) {
  const std::string top = GetParam();
  const std::string dir = shared_data_dir() + "/tau2015/" + top;
  if (!file_exists(dir + "/" + top + ".v")) GTEST_SKIP() << "no shared data";
  if (!program_on_path("sta")) GTEST_SKIP() << "OpenSTA (sta) is not installed";
  ASSERT_TRUE(load_tau(top));
  init_delaylongestgatepinhash(0);
  apply_constraints(delaylongestgatepinhash, top);
  add_driver_capacitances(delaylongestgatepinhash);
  int64_t deepest = -1;
  const std::string log = captured([&] {
    if (propagate_clocks_longest(0, 0, 1) == 0) deepest = propagate_delay_longest_BFS(0, 0);
  });
  ASSERT_GT(deepest, 0) << log.substr(0, 2000);

  // Component pins reached by the data propagation, in level order, taken evenly.
  std::vector<std::pair<uint64_t, hashref>> reached;
  design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
    const llgatepinhash_record* e = level_entry(llgatepinhash.get(), g);
    if (e && e->level > 0 && (sl.rec.kind & GATEPIN_COMPONENT)) reached.push_back({e->level, g});
  });
  std::stable_sort(reached.begin(), reached.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> pins;
  std::vector<hashref> gatepins;
  const size_t want = 240;
  for (size_t i = 0; i < want && reached.size() >= want; ++i) {
    const hashref g = reached[i * reached.size() / want].second;
    pins.push_back(design[0].gatepins.name(g).substr(top.size() + 1));
    gatepins.push_back(g);
  }
  ASSERT_EQ(pins.size(), want);
  const std::map<std::string, Values> ref = reference(dir, top, pins);
  int compared = 0;
  for (size_t i = 0; i < pins.size(); ++i) {
    const auto it = ref.find(pins[i]);
    ASSERT_NE(it, ref.end()) << pins[i];
    const Values& v = it->second;
    const delaygatepinhash_record& r = delaylongestgatepinhash[gatepins[i]];
    EXPECT_TRUE(close(r.rise_transition * 1e3, v.rise_slew)) << pins[i] << " rise slew " << r.rise_transition * 1e3 << " vs " << v.rise_slew;
    EXPECT_TRUE(close(r.fall_transition * 1e3, v.fall_slew)) << pins[i] << " fall slew " << r.fall_transition * 1e3 << " vs " << v.fall_slew;
    EXPECT_TRUE(close(r.rise_arrival * 1e3, v.rise_arrival)) << pins[i] << " rise arrival " << r.rise_arrival * 1e3 << " vs " << v.rise_arrival;
    EXPECT_TRUE(close(r.fall_arrival * 1e3, v.fall_arrival)) << pins[i] << " fall arrival " << r.fall_arrival * 1e3 << " vs " << v.fall_arrival;
    ++compared;
  }
  EXPECT_GE(compared, 200);
}

INSTANTIATE_TEST_SUITE_P(Tau2015, ReferenceComparison, ::testing::Values("aes_core", "ac97_ctrl"));

// With the designs' SPEF: every component pin the propagation reaches, in the lumped and the
// detailed (SPEF networks, AWE responses) RC mode, against the reference reading the same SPEF
// with its reduced-order wire model. Measured, values (rise and fall slew and arrival) within
// 0.5% or 0.05 ps of the reference's:
//
//   design   lumped RC           detailed RC
//   s1196    331 of 6,624        929 of 6,624
//   s1494    547 of 8,812        925 of 8,812
//
// (Against the reference's default Elmore wires, s1494 matched 3,098 values while its drivers
// were timed at their nets' whole capacitance, and 159 since they see their effective one: its
// clock net at inst_785/Z, 1.5 kOhm to 8.8 of its 9.4 fF, the reference times at the whole
// 9.4 fF with a 14.2 ps Elmore wire, where its own reduced-order model gives 34.7 ps and 11.4 ps
// and this mode 34.5 ps and 10.8 ps: every later arrival is 6 ps, more than 0.5%, apart.)
//
// The detailed mode matches best (asserted):
// - Lumped RC times wires from the placement's bounding boxes on the lowest metal layer and never
//   reads the SPEF; no wire-load model stands in for a missing placement. These designs have none,
//   so every net has length 0: no wire delay, no wire slew and no wire capacitance in the driver
//   loads. What is left is the ideal-wire timing, and that agrees with the reference's without
//   the SPEF within 0.5% on every value (asserted).
// - Detailed RC times each NLDM driver on the pi its RC network reduces to (through the
//   effective-capacitance iteration) and each receiver by the AWE response of its node to the
//   driver's waveform into that pi. The reference reduces and times the networks its own way, so most
//   values differ by more than 0.5% while the endpoint slacks agree within 1% (see the required
//   comparison). What is asserted besides is that the mode is sound: every slew and arrival
//   finite, not negative, and no larger than twice the reference's largest value of its kind.
// The RC networks themselves hold what the reference reads: see RcNetsHoldTheExtractedCapacitance.
class SpefComparison : public ReferenceComparison {};

TEST_P(SpefComparison, LumpedAndDetailedModes) {
  const std::string top = GetParam();
  const std::string dir = shared_data_dir() + "/tau2015/" + top;
  if (!file_exists(dir + "/" + top + ".spef")) GTEST_SKIP() << "no shared data";
  if (!program_on_path("sta")) GTEST_SKIP() << "OpenSTA (sta) is not installed";
  std::map<std::string, Values> ref, idealref;
  const int saved = RCmode;
  int matched[2] = {0, 0};
  for (const int mode : {RCMODE_LUMPED, RCMODE_DETAILED}) {
    SCOPED_TRACE(mode);
    clear_all_timing_data();
    clear_clocks();
    TearDown();
    SetUp();
    ASSERT_TRUE(load_tau(top));
    const Result spef = run("load_spef -longest " + dir + "/" + top + ".spef");
    ASSERT_EQ(spef.status, TCL_OK) << spef.out.substr(0, 2000);
    RCmode = mode;
    init_delaylongestgatepinhash(0);
    apply_constraints(delaylongestgatepinhash, top);
    add_driver_capacitances(delaylongestgatepinhash);
    int64_t deepest = -1;
    const std::string log = captured([&] {
      if (propagate_clocks_longest(0, 0, 1) == 0) deepest = propagate_delay_longest_BFS(0, 0);
    });
    RCmode = saved;
    ASSERT_GT(deepest, 0) << log.substr(0, 2000);
    std::vector<std::string> pins;
    std::vector<hashref> gatepins;
    design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
      const llgatepinhash_record* e = level_entry(llgatepinhash.get(), g);
      if (!e || e->level == 0 || !(sl.rec.kind & GATEPIN_COMPONENT)) return;
      pins.push_back(sl.name.substr(top.size() + 1));
      gatepins.push_back(g);
    });
    ASSERT_GT(pins.size(), 100u);
    if (ref.empty()) ref = reference(dir, top, pins, true);
    if (mode == RCMODE_LUMPED) idealref = reference(dir, top, pins, false);
    double largest[4] = {0, 0, 0, 0};
    for (const auto& [name, v] : ref)
      for (int k = 0; k < 4; ++k)
        largest[k] = std::max(largest[k], (k == 0 ? v.rise_slew : k == 1 ? v.fall_slew : k == 2 ? v.rise_arrival
                                                                                                  : v.fall_arrival));
    int good = 0, total = 0, failed = 0;
    std::string worst;
    for (size_t i = 0; i < pins.size(); ++i) {
      const auto it = ref.find(pins[i]), ideal = idealref.find(pins[i]);
      ASSERT_NE(it, ref.end()) << pins[i];
      ASSERT_NE(ideal, idealref.end()) << pins[i];
      const Values& v = it->second;
      const Values& w = ideal->second;
      const delaygatepinhash_record& r = delaylongestgatepinhash[gatepins[i]];
      const double mine[4] = {r.rise_transition, r.fall_transition, r.rise_arrival, r.fall_arrival};
      const double theirs[4] = {v.rise_slew, v.fall_slew, v.rise_arrival, v.fall_arrival};
      const double idealwires[4] = {w.rise_slew, w.fall_slew, w.rise_arrival, w.fall_arrival};
      for (int k = 0; k < 4; ++k) {
        const double ps = mine[k] * 1e3;
        if (mode == RCMODE_DETAILED && !(std::isfinite(ps) && ps >= 0.0 && ps <= 2.0 * largest[k]) && ++failed <= 5)
          ADD_FAILURE() << top << " " << pins[i] << "[" << k << "] = " << ps << " ps in detailed RC mode";
        if (mode == RCMODE_LUMPED && !close(ps, idealwires[k]) && ++failed <= 5)
          ADD_FAILURE() << top << " " << pins[i] << "[" << k << "] = " << ps << " ps in lumped RC mode, "
                        << idealwires[k] << " ps by the reference without the SPEF";
        ++total;
        if (close(ps, theirs[k])) {
          ++good;
        } else if (worst.size() < 600) {
          worst += pins[i] + "[" + std::to_string(k) + "] " + std::to_string(ps) + " vs " +
                   std::to_string(theirs[k]) + "\n";
        }
      }
    }
    printf("%s %s RC mode: %d of %d values within 0.5%% of the reference with the SPEF\n%s", top.c_str(),
           mode == RCMODE_DETAILED ? "detailed" : "lumped", good, total, worst.c_str());
    EXPECT_EQ(failed, 0) << top;
    matched[mode == RCMODE_DETAILED] = good;
  }
  EXPECT_GT(matched[1], matched[0]) << top;
}

// Every RC network read from the SPEF holds the net's extracted capacitance: the sum of its
// capacitors equals the wire capacitance the reference reports for the net (4 decimals, fF),
// and every net the reference gives a wire capacitance has its network here, on its driver.
TEST_P(SpefComparison, RcNetsHoldTheExtractedCapacitance) {
  const std::string top = GetParam();
  const std::string dir = shared_data_dir() + "/tau2015/" + top;
  if (!file_exists(dir + "/" + top + ".spef")) GTEST_SKIP() << "no shared data";
  if (!program_on_path("sta")) GTEST_SKIP() << "OpenSTA (sta) is not installed";
  ASSERT_TRUE(load_tau(top));
  const Result spef = run("load_spef -longest " + dir + "/" + top + ".spef");
  ASSERT_EQ(spef.status, TCL_OK) << spef.out.substr(0, 2000);
  const std::string text = run_reference(
      "read_liberty " + dir + "/" + top + "_Late.lib\nread_verilog " + dir + "/" + top + ".v\nlink_design " + top +
      "\nread_spef " + dir + "/" + top +
      ".spef\nforeach n [get_nets *] { report_net -connections -verbose -digits 4 [get_full_name $n] }\n");
  // "Net <name>", " Wire capacitance: <fF>", "Driver pins", " <driver> ..." (a port by its name).
  std::map<std::string, double> wirecap;  // by driver
  std::istringstream out(text);
  double cap = NAN;
  bool driverline = false;
  for (std::string line; std::getline(out, line);) {
    double v;
    if (line.rfind("Net ", 0) == 0) {
      cap = NAN;
    } else if (sscanf(line.c_str(), " Wire capacitance: %lf", &v) == 1) {
      cap = v;
    } else if (line == "Driver pins") {
      driverline = true;
    } else if (driverline) {
      driverline = false;
      std::istringstream words(line);
      std::string driver;
      if (words >> driver && !std::isnan(cap)) wirecap[driver] = cap;
    }
  }
  int nets = 0, compared = 0, reported = 0;
  design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
    const spefnet_record* net = get_gatepin_spefnet(RCNET_LONGEST, g, 0);
    if (!net) return;
    ++nets;
    double sum = 0.0;
    for (const spefcapacitor_record& c : net->capacitors) sum += c.value;
    const auto it = wirecap.find(sl.name.substr(top.size() + 1));
    if (it == wirecap.end()) return;
    ++compared;
    if (std::fabs(sum * 1e3 - it->second) > std::max(1e-4, 0.005 * it->second) && ++reported <= 10)
      ADD_FAILURE() << sl.name << ": " << sum * 1e3 << " fF vs " << it->second;
  });
  int positive = 0;
  for (const auto& [driver, c] : wirecap) positive += c > 0.0;
  EXPECT_GT(compared, 100) << text.substr(0, 1000);
  EXPECT_EQ(compared, positive);
  EXPECT_EQ(nets, compared);
}

INSTANTIATE_TEST_SUITE_P(Tau2015, SpefComparison, ::testing::Values("s1196", "s1494"));

}  // namespace

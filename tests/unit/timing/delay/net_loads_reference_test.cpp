// The NLDM load of every driver of a real design against OpenSTA's report_net: the receivers'
// pin capacitances plus the set_load of the output ports on the net. ac97_ctrl's library gives
// input pins only a plain capacitance, and 48 of its outputs carry a set_load, several of them
// on nets that also feed cells. The reference counts the driving pin's own capacitance in its
// net too; that value (the driver line of its report) is taken off. Skipped without the shared
// data or without `sta`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../test_files.h"
#include "../propagation/tau2015_session.h"
#include "netlist/connectivity/successors.h"
#include "timing/graph/levels.h"

namespace {

class NetLoadsReference : public Tau2015Session {};

TEST_F(NetLoadsReference, EveryDriverOfAc97CtrlLoadsItsReceiversAndPorts) {
  const std::string top = "ac97_ctrl";
  const std::string dir = tau_dir(top);
  if (!file_exists(dir + "/" + top + ".v")) GTEST_SKIP() << "no shared data";
  if (!program_on_path("sta")) GTEST_SKIP() << "OpenSTA (sta) is not installed";
  ASSERT_TRUE(load_tau(top));
  init_delaylongestgatepinhash(0);
  apply_constraints(delaylongestgatepinhash, top);
  int64_t deepest = -1;
  const std::string log = captured([&] {
    if (propagate_clocks_longest(0, 0, 1) == 0) deepest = propagate_delay_longest_BFS(0, 0);
  });
  ASSERT_GT(deepest, 0) << log.substr(0, 2000);

  // Every component output pin that drives something.
  std::vector<hashref> drivers;
  size_t withport = 0;
  design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
    if (!(sl.rec.kind & GATEPIN_COMPONENT)) return;
    hashref cell;
    const int pin = get_gatepin_libindices(g, cell, 0);
    if (pin < 0 || get_libcell(cell.bucket, cell.slot)->pins[size_t(pin)].direction != LIBPIN_OUTPUT) return;
    const gatepinflatconns_record* f = nullptr;
    get_gatepin_successors(g.bucket, g.slot, f, 0);
    if (!f || f->gatepins.empty()) return;
    bool port = false, cells = false;
    for (int p : f->libpins) (p < 0 ? port : cells) = true;
    if (port && cells) ++withport;
    drivers.push_back(g);
  });
  ASSERT_GT(drivers.size(), 10000u);
  ASSERT_GT(withport, 0u) << "no net drives both a port and cells";

  std::ostringstream script;
  script << "read_liberty " << dir << "/" << top << "_Late.lib\nread_verilog " << dir << "/" << top
         << ".v\nlink_design " << top << "\nread_sdc " << dir << "/" << top << ".clamped.sdc\n"
         << "proc load_of {p} {\n puts \"PIN $p\"\n"
         << " report_net -connections -verbose -digits 5 [get_full_name [get_nets -of_objects [get_pins $p]]]\n}\n";
  for (hashref g : drivers) script << "load_of {" << design[0].gatepins.name(g).substr(top.size() + 1) << "}\n";
  const std::string text = run_reference(script.str());

  // Pin capacitance of the net, less the driver's own, in fF.
  std::map<std::string, double> reference;
  std::istringstream out(text);
  std::string pin;
  double pins = NAN;
  bool driverline = false;
  for (std::string line; std::getline(out, line);) {
    double v;
    if (line.rfind("PIN ", 0) == 0) {
      pin = line.substr(4);
      pins = NAN;
    } else if (sscanf(line.c_str(), " Pin capacitance: %lf", &v) == 1) {
      pins = v;
    } else if (line == "Driver pins") {
      driverline = true;
    } else if (driverline && !line.empty()) {
      driverline = false;
      const size_t blank = line.rfind(' ');
      if (!std::isnan(pins) && blank != std::string::npos) reference[pin] = pins - std::atof(line.c_str() + blank);
    }
  }
  size_t compared = 0;
  for (hashref g : drivers) {
    const std::string name = design[0].gatepins.name(g).substr(top.size() + 1);
    const auto it = reference.find(name);
    ASSERT_NE(it, reference.end()) << name;
    const driver_load_record& r = delaylongestgatepinhash.loads(g);
    // Library units are fF; the tables hold pF. The reference sums in single precision: a net
    // of 300 fF and a hundred pins is off by some 4e-4 fF.
    const double tolerance = std::max(1e-4, 1e-5 * it->second);
    for (const double ours : {r.total_load, r.rise_load, r.fall_load})
      EXPECT_NEAR(ours * 1e3, it->second, tolerance) << name << " total " << r.total_load * 1e3 << " rise "
                                                 << r.rise_load * 1e3 << " fall " << r.fall_load * 1e3;
    ++compared;
  }
  EXPECT_EQ(compared, drivers.size());
}

}  // namespace

// A session on the TAU 2015 designs of the shared data, as the comparisons with the reference
// analyser (OpenSTA) load them: the design's Late library (and its Early library for hold), the
// netlist, the constraints of <design>.constraints.tcl applied from C++ to the setup or hold
// table, and a runner for reference scripts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../../common/shared_data.h"
#include "../../io/design_session.h"
#include "../../test_files.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/library_tables.h"
#include "shell/shell_commands.h"
#include "timing/graph/bfs_frontiers.h"
#include "timing/graph/clocks.h"
#include "timing/graph/sdc_records.h"
#include "timing/graph/timing_clear.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"
#include "timing/propagation/clock_propagation.h"
#include "timing/propagation/forward_propagation.h"
#include "timing/required/endpoint_checks.h"
#include "timing/required/required_propagation.h"

class Tau2015Session : public DesignSession {
 protected:
  void TearDown() override {
    clear_all_timing_data();
    clear_clocks();
    DesignSession::TearDown();
  }

  static std::string tau_dir(const std::string& top) { return shared_data_dir() + "/tau2015/" + top; }

  // Loads the design with one library ("Late" or "Early"); false when it does not load.
  bool load_tau(const std::string& top, const std::string& corner = "Late") {
    const std::string dir = tau_dir(top);
    // `simple` has cells of its own under Nangate names (pins a, b, o): with the session's Nangate
    // LEF its instances would connect pins the macros lack. It is timed without a LEF.
    if (top == "simple") {
      clear_librarydata();
      lefloaded = 0;
    }
    return run("load_lib {{" + dir + "/" + top + "_" + corner + ".lib}}").status == TCL_OK &&
           run("load_verilog " + dir + "/" + top + ".v").status == TCL_OK;
  }

  // The design's constraints as the engines take them, into the setup table (`-max` values) or
  // the hold table (`-min` values): the clock, input transitions, output loads, input delays (the
  // arrivals of the inputs) and output delays (constraining the ports with the clock).
  // Library units: ps and fF.
  void apply_constraints(TimingTable& table, const std::string& top) {
    const bool longest = table.longest();
    std::ifstream in(tau_dir(top) + "/" + top + ".constraints.tcl");
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string s; words >> s;) w.push_back(s);
      if (w.empty()) continue;
      std::string port = w.back();  // "{name}]"
      port.erase(std::remove_if(port.begin(), port.end(), [](char c) { return c == '{' || c == '}' || c == ']'; }),
                 port.end());
      const double value = w.size() > 1 ? std::atof(w[1].c_str()) : 0.0;
      hashref g;
      if (w[0] == "create_clock") {
        const double period = std::atof(w[3].c_str()) * 1e-3;
        if (clocksnum() == 0) {
          ASSERT_GE(insert_clock(w[1], w[5], {0.0}, {period / 2}, CLOCK_USER_DEFINED, period, 0), 0) << line;
        }
        continue;
      }
      if (get_gatepinhash_indices((top + "/" + port).c_str(), g, 0) != 1) continue;
      const bool side = line.find(longest ? "-max" : "-min") != std::string::npos;
      if (w[0] == "set_input_transition" && side) {
        if (line.find("-rise") != std::string::npos) insert_delaygatepinhash_rise_transition(table, g, value * 1e-3);
        if (line.find("-fall") != std::string::npos) insert_delaygatepinhash_fall_transition(table, g, value * 1e-3);
      } else if (w[0] == "set_load" && side) {
        insert_gatepin_SDC_pinload(table, g, value * 1e-3);
      } else if (w[0] == "set_input_delay" && side) {
        // The input's arrival (none on a clock source, as in the reference).
        if (find_clock_by_indices(g) >= 0) continue;
        if (line.find("-rise") != std::string::npos) table[g].rise_arrival = value * 1e-3;
        if (line.find("-fall") != std::string::npos) table[g].fall_arrival = value * 1e-3;
        table[g].constraint_flag = CONSTRAINT_RISE | CONSTRAINT_FALL;
      } else if (w[0] == "set_output_delay" && side) {
        // Stored negated in the hold table (the hold check adds it to the capture edge).
        const double delay = (longest ? value : -value) * 1e-3;
        gatepin_sdc_record* sdc = init_gatepin_SDC(table, g);
        sdc->rise_clock_index = sdc->fall_clock_index = 0;
        if (line.find("-rise") != std::string::npos) sdc->rise_output_delay = delay;
        if (line.find("-fall") != std::string::npos) sdc->fall_output_delay = delay;
        table[g].constraint_flag = CONSTRAINT_RISE | CONSTRAINT_FALL;
      }
    }
  }

  // The reference counts a driving pin's own capacitance in its net's load (these libraries
  // give output pins a capacitance); the load rule here counts the receivers and set_load
  // only. The driver's capacitance is given as its pin load, so that the engines themselves
  // are compared.
  void add_driver_capacitances(TimingTable& table) {
    design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>&) {
      hashref cell;
      const int pin = get_gatepin_libindices(g, cell, 0);
      if (pin < 0 || get_libcell(cell.bucket, cell.slot)->pins[size_t(pin)].direction != LIBPIN_OUTPUT) return;
      if (const timinghash_pin_record* tp = timing_pin(cell.bucket, cell.slot, 0, pin))
        insert_gatepin_SDC_pinload(table, g, tp->capacitance);
    });
  }

  // The analysis of one table as the reference comparisons run it: constraints and (unless the
  // reference left them out) driver capacitances, clocks, arrivals, the output-port check and
  // the required times (state 4).
  void analyse_as_reference(TimingTable& table, const std::string& top, int corner, bool drivercapacitances = true) {
    init_delaygatepinhash(table, 0);
    apply_constraints(table, top);
    if (drivercapacitances) add_driver_capacitances(table);
    double worst = -DBL_MAX;
    const std::string log = captured([&] {
      if (propagate_clocks(table, 0, corner, 1) != 0 || propagate_delay_BFS(table, 0, corner) < 0) return;
      init_BFS_arrays();
      moduleports_check(table, design[0].topmodule, 1, 0);
      worst = propagate_RAT(table, 0, corner);
    });
    ASSERT_GT(worst, -DBL_MAX) << log.substr(0, 2000);
    ASSERT_EQ(table.state, TABLE_REQUIRED);
  }

  // Runs a reference script in the scratch directory; its standard output.
  std::string run_reference(const std::string& script) {
    write_file(scratch_.file("ref.tcl"), script);
    program_options options;
    options.workdir = scratch_.path;
    options.output = scratch_.file("ref.out");
    EXPECT_EQ(run_program({"sta", "-no_init", "-no_splash", "-exit", "ref.tcl"}, options), 0);
    return read_file(scratch_.file("ref.out"));
  }

  const ScratchDir scratch_;
};

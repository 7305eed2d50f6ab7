#include "timing/latches/latch_worst_paths.h"

#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/delay/output_annotation.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/timing_tables.h"
#include "timing/latches/latch_checks.h"
#include "timing/latches/latch_departures.h"
#include "timing/latches/latch_graph.h"
#include "timing/latches/latch_iteration.h"
#include "timing/library/timing_library.h"
#include "timing/propagation/incremental_propagation.h"

namespace {

struct report_scope {
  report_scope() { ICVactive = 1; }
  ~report_scope() {
    incrementaltimingoverwritemode = 3;
    ICVactive = 0;
  }
};

void print_section(const char* heading, const char* edge, const char* slack, hashref d, int rf, double rat,
                   double arrival, int step) {
  printf("\n%s\n", heading);
  int launch = rf;
  latch_to_latch_longest_path_unateness(d, rf, launch, step);
  printf("\nData required arrival %s time: %0.7lf\n", edge, rat);
  printf("Data arrival %s time:\t%0.7lf\n\n", edge, -arrival);
  printf("%s slack: %lf\n", slack, rat - arrival);
  print_divider_line();
}

}  // namespace

int dump_latch_worst_path_analysis(int corner, int step) {
  if (!latchgraph_exists()) return 0;
  TimingTable& setup = delaylongestgatepinhash;
  if (!setup.at_step(step)) {
    print_error("ERROR: Delay Information NOT Found!\n");
    return -1;
  }
  const DesignStep& d = design[step];
  printf("\nLatch Worst Path Analysis:\n");
  report_scope scope;
  std::vector<std::vector<char>> reported(latchhash.size());
  for (size_t b = 0; b < latchhash.size(); ++b) reported[b].assign(latchhash[b].size(), 0);
  std::vector<hashref> launching;
  for (uint64_t b = 1; b <= latchhashsize; ++b) {
    for (size_t s = 0; s < latchhash[b].size(); ++s) {
      const latch_record& l = latchhash[b][s];
      if (!l.used()) continue;
      const auto& name = d.components.name(l.component);
      if (l.successor_connections.empty()) {
        print_warning("WARNING: No Latch Connections Found for Latch %s.\n", name.c_str());
        continue;
      }
      launching.push_back(hashref{b, int(s)});
      queue_latch_outputs(l, step);
    }
  }
  incrementaltimingoverwritemode = latchcyclicslews == 1 ? 2 : 3;
  incremental_update_delay_longest_prepare_RAT_TopoSort(step, corner, 1);
  int clock = 0;
  for (const hashref lh : launching) {
    for (const hashref conn : latch_at(lh)->successor_connections) {
      const std::string name = connection_component_name(conn, step);
      hashref kh;
      if (get_latchhash_indices(name, kh, step) != 1) {
        print_error("ERROR: Cannot Find Latch %s.\n", name.c_str());
        return -1;
      }
      if (reported[kh.bucket][size_t(kh.slot)]) continue;
      print_divider_line();
      reported[kh.bucket][size_t(kh.slot)] = 1;
      const latch_record& K = *latch_at(kh);
      const hashref cell = component_cell(K.component, step);
      const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
      if (!t || t->seqgroup.type == SEQ_NONE) {
        print_error("ERROR: Cell %s is NOT Sequential!\n", get_libcell_name(cell.bucket, cell.slot).c_str());
        return -1;
      }
      const int type = latch_type_of(kh.bucket, kh.slot, corner, step);
      if (type != 0 && type != 1) {
        print_error("ERROR: Cannot Identify Latch %s Type!\n", name.c_str());
        return -1;
      }
      printf("%s%s", name.c_str(), type == 1 ? " (positive level-sensitive latch " : " (negative level-sensitive latch ");
      const latch_pins p = resolve_latch_pins(K.component, step, true);
      if (t->seqgroup.type == SEQ_LATCH && !p.hasen) {
        print_error("ERROR: Cannot Identify Latch Enable Gatepin %s!\n", p.enname.c_str());
        return -1;
      }
      if (clocksnum() < 2) {
        print_error("ERROR: No Clocks Found!\n");
        return -1;
      }
      const gatepinclockdomainhash_record* cd =
          gatepinclockdomainhash.exists() && p.hasen ? get_gatepin_clockdomains(p.EN) : nullptr;
      // Without a clock of its own the latch is timed against the clock of the one before.
      if (cd && cd->launchcount() > 0) {
        clock = cd->launchclocks[0];
        printf("clocked by %s)\n\n", uint64_t(clock) < clocksnum() ? clocksarray[size_t(clock)].name.c_str() : "?");
      } else {
        printf("\n");
      }
      if (!p.hasd) {
        print_warning("WARNING: Cannot Find Latch Input Gatepin %s\n", p.dname.c_str());
        return -1;
      }
      const delaygatepinhash_record& D = setup[p.D];
      double riserat = DBL_MAX, fallrat = DBL_MAX;
      calculate_latch_RAT(kh.bucket, kh.slot, type, clock, riserat, fallrat, step, corner);
      print_section("Rise Through:", "rise", "Rise", p.D, 1, riserat, D.rise_arrival, step);
      print_section("Fall Through:", "fall", "Fall", p.D, 0, fallrat, D.fall_arrival, step);
    }
  }
  return 0;
}

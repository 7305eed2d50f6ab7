#include "timing/latches/latch_command_helpers.h"

#include <cstdio>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/latches/latch_graph.h"
#include "timing/library/corner_argument.h"
#include "timing/library/timing_library.h"
#include "shell/switches.h"

bool latch_corner_args(const CommandArgs& args, int lo, int hi, int& corner) {
  if (!args.count_between(lo, hi)) return false;
  const int at = args.find("-corner");
  if (at == 0 || at == args.count() - 1) return args.usage();
  if (read_number(args.obj(at + 1), corner) != number_read::ok) corner = -1;  // refused below
  if (corner < 0 || (libcornerscount > 0 && corner >= int(libcornerscount))) {
    print_invalid_corner();
    return false;
  }
  return true;
}

bool check_latch_graph() {
  if (latchgraph_exists()) return true;
  print_error("ERROR: No Latch Graph Available.\n");
  return false;
}

bool find_named_latch(const std::string& name, const char* error, hashref& out) {
  if (get_latchhash_indices(name, out, currentflowstep) == 1) return true;
  print_error(error, name.c_str());
  return false;
}

bool capture_data_gatepin(hashref latch, hashref& out) {
  const int step = currentflowstep;
  const latch_record* l = latch_at(latch);
  const hashref cell = l ? component_cell(l->component, step) : hashref{};
  const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
  if (!t || t->seqgroup.type == SEQ_NONE) {
    print_warning("ERROR: Cell %s is NOT Sequential!\n", cell.bucket ? get_libcell_name(cell.bucket, cell.slot).c_str() : "");
    return false;
  }
  const latch_pins p = resolve_latch_pins(l->component, step, true);
  if (!p.hasd) {
    print_warning("WARNING: Cannot Find Latch Output Gatepin %s, Floating Output?\n", p.dname.c_str());
    return false;
  }
  out = p.D;
  return true;
}

void print_latch_times(const latch_record& l) {
  printf("Latch Graph Timing Info:\n");
  printf("Latest Departure Rise Time: %.7lf\n", l.latest_departure_rise_time);
  printf("Latest Departure Fall Time: %.7lf\n", l.latest_departure_fall_time);
  printf("Latest Arrival Rise Time: %.7lf\n", l.latest_arrival_rise_time);
  printf("Latest Arrival Fall Time: %.7lf\n", l.latest_arrival_fall_time);
  printf("Earliest Departure Rise Time: %.7lf\n", l.earliest_departure_rise_time);
  printf("Earliest Departure Fall Time: %.7lf\n", l.earliest_departure_fall_time);
  printf("Earliest Arrival Rise Time: %.7lf\n", l.earliest_arrival_rise_time);
  printf("Earliest Arrival Fall Time: %.7lf\n", l.earliest_arrival_fall_time);
  printf("Latch Enable Clock Edge: %.7lf\n", l.enabling_clock_edge);
}

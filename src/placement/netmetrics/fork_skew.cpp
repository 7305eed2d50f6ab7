#include "placement/netmetrics/fork_skew.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/visit_marks.h"
#include "netlist/design/placement_positions.h"
#include "shell/messages.h"
#include "timing/delay/arc_delays.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/lowest_metal.h"
#include "timing/library/timing_library.h"
#include "timing/reports/column_report.h"

namespace {

struct range {
  double lo = DBL_MAX, hi = -DBL_MAX;
  void add(double v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  double spread() const { return hi >= lo ? hi - lo : 0.0; }
};

// A port's placed pin; the origin while the pins are not placed, as the net boxes take it.
placement_position port_point(long port, int step) {
  placement_position p;
  if (!toplevel_port_location(port, step, p)) p = placement_position{};
  return p;
}

// The arc delays into library pin `inpin` of a sink component, as the last setup annotation left
// them on the cell's output pins, each with the wire delay of the sink's distance added.
void add_arc_delays(hashref sink, int inpin, double wire, range& rise, range& fall, int step) {
  const ComponentRec& c = design[step].components[sink];
  const libcell_record* cell = get_libcell(c.libcell.bucket, c.libcell.slot);
  if (!cell) return;
  for (size_t out = 0; out < cell->pins.size(); ++out) {
    if (cell->pins[out].direction != LIBPIN_OUTPUT) continue;
    const timinghash_pin_record* p = timing_pin(c.libcell.bucket, c.libcell.slot, 0, int(out));
    if (!p) continue;
    hashref outgatepin;
    if (get_gatepin_from_component_pin(sink, int(out), outgatepin, step) != 1 || outgatepin.none()) continue;
    for (int k = 0; k < p->containercount(); ++k) {
      if (p->containers[size_t(k)].relatedpin != inpin) continue;
      rise.add(get_gatepin_arcdelay(delaylongestgatepinhash, outgatepin, k, 1) + wire);
      fall.add(get_gatepin_arcdelay(delaylongestgatepinhash, outgatepin, k, 0) + wire);
    }
  }
}

}  // namespace

int get_gatepin_fanout_skew(uint64_t bucket, int slot, fork_skew& out, int step) {
  if (globalcrossreferencing == 0) {
    print_error("ERROR: Unable to get gatepin fanout skew as the globalcrossreferencing variable is set to 0.\n");
    return -1;
  }
  if (!gatepinhashv.exists()) init_gatepinhashv(step);
  out.sinks = 0;
  const DesignStep& d = design[step];
  const hashref g{bucket, slot};
  hashref driver;
  placement_position from;
  if (get_component_from_gatepin(g, driver, step) != 1 || driver.none()) {
    const long port = get_topmoduleport_index_from_gatepin(g, step);
    if (port < 0) return 0;
    const auto& ports = d.modules[d.topmodule].ports;
    if (size_t(port) >= ports.size() || ports[size_t(port)].direction == PORT_OUTPUT) return 0;
    from = port_point(port, step);
  } else {
    const int kind = d.gatepins[g].kind;
    if ((kind & GATEPIN_COMPONENT) && !(kind & GATEPIN_OUTPUT)) return 0;
    from = component_location(driver, step);
  }
  const gatepinflatconns_record* sinks = nullptr;
  get_gatepin_successors(bucket, slot, sinks, step);
  if (!sinks) return 0;
  if (sinks->gatepins.size() < 2) return 1;
  const bool timed = delaylongestgatepinhash.exists();
  range distance, rise, fall;
  for (size_t i = 0; i < sinks->gatepins.size(); ++i) {
    const hashref e = sinks->gatepins[i];
    const int libpin = sinks->libpins[i];
    placement_position to;
    if (libpin < 0) {
      to = port_point(get_topmoduleport_index_from_gatepin(e, step), step);
    } else {
      const ComponentRec& c = d.components[e];
      const libcell_record* cell = get_libcell(c.libcell.bucket, c.libcell.slot);
      if (!cell || size_t(libpin) >= cell->pins.size()) {
        print_error("ERROR: Invalid Library Pin stored for CC %s!\n", d.components.name(e).c_str());
        continue;
      }
      ++out.sinks;
      to = component_location(e, step);
    }
    const double dist = std::hypot(to.x - from.x, to.y - from.y);
    distance.add(dist);
    if (timed && libpin >= 0)
      add_arc_delays(e, libpin, get_BB_wire_lumped_RC_delay(lowestmetalh, lowestmetald, dist), rise, fall, step);
  }
  out.distance = distance.spread();
  out.rise = rise.spread();
  out.fall = fall.spread();
  return 1;
}

int dump_gatepins_fanout_skew(int step) {
  init_gatepinhashv(step);
  print_divider_line();
  const bool timed = delaylongestgatepinhash.exists();
  std::vector<std::string> rows;
  rows.emplace_back(timed ? "Gatepin\tFork Euclidean\tFork Rise Delay Skew\tFork Fall Delay Skew\n"
                          : "Gatepin\tFork Distance Skew\n");
  printf("Dumping Gatepins Skew:\n");
  print_divider_line();
  int rc = 0;
  design[step].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
    if (rc != 0) return;
    fork_skew s;
    const int r = get_gatepin_fanout_skew(g.bucket, g.slot, s, step);
    if (r < 0) {
      print_error("ERROR: Reporting fork skew failed.\n");
      rc = -1;
      return;
    }
    if (r != 1 || s.sinks < 2) return;
    rows.push_back(sl.name + (timed ? formatted_text("\t%.3f\t%.5f\t%.5f", s.distance, s.rise, s.fall)
                                    : formatted_text("\t%.3f\t", s.distance)));
  });
  if (rc == 0) {
    dump_columnformatted_report(rows, 0);
    print_divider_line();
  }
  clear_gatepinhashv();
  return rc;
}

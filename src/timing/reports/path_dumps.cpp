// Timing path dumps and slack verdicts (see path_dumps.h).
#include "timing/reports/path_dumps.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/delay/output_annotation.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/lowest_metal.h"
#include "timing/propagation/launch_edges.h"
#include "timing/reports/column_report.h"
#include "timing/reports/constraint_args.h"

int columnformattedtimingreport = 0;
int gatepinnametype = 1;

namespace {

// How one member of the dump family differs from the others.
struct dump_style {
  const TimingTable* table;
  const char* header;       // printf format with the requested gatepin's key name
  bool hierarchical;        // point names
  bool setup_start;         // automatic start: worse slack (setup) or earlier transition (hold)
  bool columns;             // honours columnformattedtimingreport
  bool clockdomain_arrival; // multi-clock endpoints show the arrival of their worst slack
  bool wire_rc;             // free-text Wireload is capacitance times resistance
  bool storage_stop;        // the walk ends at a storage element; no divider lines
};

std::string key_name(hashref g, int step) { return design[step].gatepins.name(g); }

std::string point_name(hashref g, bool hierarchical, int step) {
  std::string name;
  if (hierarchical && get_gatepin_hierarchy_name(name, g, step) == 1) return name;
  return key_name(g, step);
}

// The library cell name of a component pin; false for ports and other gatepins.
bool libcell_name(hashref g, int step, std::string& name) {
  hashref cell;
  if (get_gatepin_libindices(g, cell, step) < 0 || !library.libhash.valid(cell)) return false;
  name = library.libhash.name(cell);
  return true;
}

// The arrival a point shows: the worst-slack arrival of a multi-clock pin's clock-domain
// record (outside the latch iteration), else the table's.
double shown_arrival(const TimingTable& table, hashref g, int rise, bool clockdomain) {
  const delaygatepinhash_record& r = table[g];
  if (clockdomain && clocksnum() > 1 && ICVactive != 1)
    if (const gatepinclockdomainhash_record* cd = get_gatepin_clockdomains(g))
      return rise ? cd->worsecdcslackarrivalrise : cd->worsecdcslackarrivalfall;
  return rise ? r.rise_arrival : r.fall_arrival;
}

double shown_load(const driver_load_record& r, int rise) {
  const double load = rise ? r.rise_load : r.fall_load;
  return load > 0.0 ? load : r.total_load;
}

double wire_capacitance(const driver_load_record& r) {
  return get_net_BB_capacitance(lowestmetalh, lowestmetald, r.net_hpwl);
}

bool missing_slack(double slack) { return slack == DBL_MAX || slack == -DBL_MAX; }

// The transition a pin's slack belongs to (1 rise, 0 fall): the one with the worse slack, rise
// on a tie; a transition without a slack is not chosen. False when neither has one.
bool slack_transition(const delaygatepinhash_record& r, int& rise) {
  const bool hasrise = !missing_slack(r.rise_slack), hasfall = !missing_slack(r.fall_slack);
  if (!hasrise && !hasfall) return false;
  rise = hasrise && (!hasfall || !(r.rise_slack > r.fall_slack)) ? 1 : 0;
  return true;
}

// Once the slacks are known the path shown is the one the verdict's slack belongs to; before,
// the setup dumps follow the worse of required minus arrival, the hold dump the earlier arrival.
int automatic_start(const TimingTable& table, hashref g, bool setup) {
  const delaygatepinhash_record& r = table[g];
  int rise = 1;
  if (table.state == TABLE_REQUIRED && slack_transition(r, rise)) return rise;
  if (setup) return (r.fall_RAT - r.fall_arrival) > (r.rise_RAT - r.rise_arrival) ? 1 : 0;
  return r.fall_arrival > r.rise_arrival ? 1 : 0;
}

void dump_path(const dump_style& s, hashref g, int mode, int step, path_point_extra extra = nullptr) {
  if (g.bucket == 0 || !s.table->exists() || !design[step].gatepins.valid(g)) return;
  const TimingTable& table = *s.table;
  if (!s.storage_stop) print_divider_line();
  printf(s.header, key_name(g, step).c_str());
  const int start = mode == 0 ? 0 : mode == 1 ? 1 : automatic_start(table, g, s.setup_start);
  std::vector<path_point> path;
  walk_path_backward(table, g, start, step, s.storage_stop, path);
  if (s.columns && columnformattedtimingreport == 1 && !extra) {
    if (s.hierarchical)
      dump_path_column_formatted_hierarchy_gatepin_names(&table, path, 8, step);
    else
      dump_path_column_formatted(&table, path, 8, step);
  } else {
    for (size_t i = path.size(); i-- > 0;) {
      const hashref p = path[i].gatepin;
      const int rise = path[i].rise;
      const delaygatepinhash_record& r = table[p];
      const driver_load_record& loads = table.loads(p);
      double wire = wire_capacitance(loads);
      if (s.wire_rc) wire *= get_net_BB_resistance(lowestmetalh, lowestmetald, loads.net_hpwl);
      const unsigned long number = path.size() - i;
      const std::string name = point_name(p, s.hierarchical, step);
      const double arrival = shown_arrival(table, p, rise, s.clockdomain_arrival);
      const char edge = rise ? 'r' : 'f';
      std::string cell;
      if (libcell_name(p, step, cell))
        printf("%lu: %s (%s) (Delay = %.7lf %c) (r: %.7lf, f: %.7lf) (Load: %lf) (Wireload: %lf)\n", number,
               name.c_str(), cell.c_str(), arrival, edge, r.rise_transition, r.fall_transition, shown_load(loads, rise),
               wire);
      else
        printf("%lu: %s (Delay = %.7lf %c) (r: %.7lf, f: %.7lf) (Load: %lf) (Wireload: %lf)\n", number, name.c_str(),
               arrival, edge, r.rise_transition, r.fall_transition, shown_load(loads, rise), wire);
      if (extra) extra(p, step);
    }
  }
  if (!s.storage_stop) print_divider_line();
}

void column_form(const TimingTable* table, const std::vector<path_point>& path, int precision, bool hierarchical,
                 int step) {
  if (!table || !table->exists() || path.empty()) {
    print_error("ERROR: NULL Parameter is Specified!\n");
    return;
  }
  std::vector<std::string> lines{"Point\tDelay (r/f)\tSlew(r)\tSlew(f)\tCap(Load)\tWireload"};
  for (size_t i = path.size(); i-- > 0;) {
    const hashref p = path[i].gatepin;
    const int rise = path[i].rise;
    const delaygatepinhash_record& r = (*table)[p];
    const driver_load_record& loads = table->loads(p);
    std::string line = std::to_string(path.size() - i) + ": " + point_name(p, hierarchical, step);
    std::string cell;
    if (libcell_name(p, step, cell)) line += " (" + cell + ")";
    lines.push_back(line + formatted_text("\t%.*lf %c\t%.*lf\t%.*lf\t%.*lf\t%.*lf\n", precision,
             shown_arrival(*table, p, rise, true), rise ? 'r' : 'f', precision, r.rise_transition, precision,
             r.fall_transition, precision, shown_load(loads, rise), precision, wire_capacitance(loads)));
  }
  dump_columnformatted_report(lines, 0);
}

int verdict(const TimingTable& table, hashref g, int step) {
  if (!table.exists() || table.state != TABLE_REQUIRED || !table.in_range(g)) {
    print_error("Slack Information is Unavailable. Please Extract Slack First.\n");
    return 0;
  }
  const delaygatepinhash_record& r = table[g];
  int rise = 1;
  // A slack is a required time minus an arrival: without a required time there is none to
  // print, and the largest double standing in for it is no figure.
  if (!slack_transition(r, rise)) {
    const std::string name = key_name(g, step);
    if (r.constraint_flag <= 0)
      print_error("ERROR: Gatepin %s is not Constrained: no clock, output delay or library check gives it a Required Time.\n",
                  name.c_str());
    else
      print_error(
          "ERROR: Gatepin %s has no Required Time: propagate the required times from the endpoints first "
          "(compute_slack or report_timing with -backannotate).\n",
          name.c_str());
    return 0;
  }
  double required = rise ? r.rise_RAT : r.fall_RAT;
  const double slack = rise ? r.rise_slack : r.fall_slack;
  // An end point both clock edges reach: the required time and arrival of the edge whose check
  // gave the slack.
  double arrival = shown_arrival(table, g, rise, true);
  edge_check(table, g, rise != 0, required, arrival);
  printf("Data required arrival time: %.7lf\n", required);
  printf("Data arrival time: %.7lf\n", arrival);
  printf("Slack: ");
  if (slack >= 0.0) {  // false for NaN
    printf("(MET)\t %lf\n", slack);
    return 1;
  }
  printf("(VIOLATED)\t %lf\n", slack);
  return -1;
}

const dump_style LONGEST{&delaylongestgatepinhash, "Dumping Longest Path to Gatepin %s\n", false, true, true, true,
                         false, false};
const dump_style SHORTEST{&delayshortestgatepinhash, "Dumping Shortest Path to Gatepin %s\n", false, false, true,
                          true, true, false};
const dump_style LONGEST_HIERARCHY{&delaylongestgatepinhash, "Dumping Longest Path to Gatepin %s\n", true, true, true,
                                   true, false, false};
const dump_style LATCH_TO_LATCH{&delaylongestgatepinhash, "Dumping Longest Path to Gatepin %s\n", false, true, false,
                                false, true, true};

}  // namespace

void backward_path_step(const TimingTable& table, hashref g, int rise, hashref& next, int& nextrise) {
  const delaygatepinhash_record& r = table[g];
  if (rise) {
    next = r.previous_rise_gatepin;
    nextrise = r.rise_from_fall ? 0 : 1;
  } else {
    next = r.previous_fall_gatepin;
    nextrise = r.fall_from_rise ? 1 : 0;
  }
}

bool walk_path_backward(const TimingTable& table, hashref g, int rise, int step, bool stop_at_storage,
                        std::vector<path_point>& path) {
  path.clear();
  const auto& gatepins = design[step].gatepins;
  // A sound path visits a gatepin at most once per transition.
  const size_t limit = 2 * gatepins.count() + 2;
  while (true) {
    if (path.size() >= limit) {
      print_error("ERROR: Timing Path to Gatepin %s Does Not End (Cyclic Previous Links).\n",
                  gatepins.name(path.front().gatepin).c_str());
      return false;
    }
    path.push_back({g, rise});
    hashref next;
    int nextrise = rise;
    backward_path_step(table, g, rise, next, nextrise);
    // A sequential cell's output continues on the clock edge that launches it.
    int relatedpin = -1;
    const int edge = get_gatepin_timingtype(g, relatedpin, 0, step);
    if (edge == 100 || edge == 101) {
      if (stop_at_storage) {
        path.back().rise = nextrise;
        return true;
      }
      nextrise = edge == 100 ? 1 : 0;
    }
    if (next.bucket == 0 || !table.in_range(next) || !gatepins.valid(next)) return true;
    g = next;
    rise = nextrise;
  }
}

void dump_delaylongestgatepinhashpath(uint64_t bucket, int slot, int mode, int step) {
  dump_path(LONGEST, hashref{bucket, slot}, mode, step);
}
void dump_delayshortestgatepinhashpath(uint64_t bucket, int slot, int mode, int step) {
  dump_path(SHORTEST, hashref{bucket, slot}, mode, step);
}
void dump_delaylongestgatepinhashpath_hierarchy_gatepin_names(uint64_t bucket, int slot, int mode, int step) {
  dump_path(LONGEST_HIERARCHY, hashref{bucket, slot}, mode, step);
}
void dump_delaylongestgatepinhashpath_with(uint64_t bucket, int slot, int mode, int step, path_point_extra extra) {
  dump_path(LONGEST, hashref{bucket, slot}, mode, step, extra);
}
void dump_delayshortestgatepinhashpath_with(uint64_t bucket, int slot, int mode, int step, path_point_extra extra) {
  dump_path(SHORTEST, hashref{bucket, slot}, mode, step, extra);
}
void dump_latch_to_latch_path(uint64_t bucket, int slot, int mode, int step) {
  dump_path(LATCH_TO_LATCH, hashref{bucket, slot}, mode, step);
}

void dump_path_column_formatted(const TimingTable* table, const std::vector<path_point>& path, int precision,
                                int step) {
  column_form(table, path, precision, false, step);
}
void dump_path_column_formatted_hierarchy_gatepin_names(const TimingTable* table, const std::vector<path_point>& path,
                                                        int precision, int step) {
  column_form(table, path, precision, true, step);
}

int check_gatepin_setup_slack(uint64_t bucket, int slot) {
  return verdict(delaylongestgatepinhash, {bucket, slot}, currentflowstep);
}
int check_gatepin_hold_slack(uint64_t bucket, int slot) {
  return verdict(delayshortestgatepinhash, {bucket, slot}, currentflowstep);
}

bool dump_slack_path_longest_from_gatepin_name(const char* name, int step) {
  if (!name) return true;
  hashref g;
  if (!find_gatepin(name, g, step)) {
    print_error("ERROR: Gatepin %s not found.\n", name);
    return false;
  }
  if (gatepinnametype == 1)
    dump_delaylongestgatepinhashpath_hierarchy_gatepin_names(g.bucket, g.slot, -1, step);
  else
    dump_delaylongestgatepinhashpath(g.bucket, g.slot, -1, step);
  return verdict(delaylongestgatepinhash, g, step) != 0;
}

bool dump_slack_path_shortest_from_gatepin_name(const char* name, int step) {
  if (!name) return true;
  hashref g;
  if (!find_gatepin(name, g, step)) {
    print_error("ERROR: Gatepin %s not found.\n", name);
    return false;
  }
  dump_delayshortestgatepinhashpath(g.bucket, g.slot, -1, step);
  return verdict(delayshortestgatepinhash, g, step) != 0;
}

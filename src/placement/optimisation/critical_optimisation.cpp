#include "placement/optimisation/critical_optimisation.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <ctime>
#include <map>

#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/edits/cell_resizing.h"
#include "placement/legalise/legality_check.h"
#include "placement/optimisation/capacitance_ratios.h"
#include "placement/run_clock.h"
#include "shell/evaluation.h"
#include "shell/messages.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/graph/restore_store.h"
#include "timing/graph/slack_queries.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/ccs_thresholds.h"
#include "timing/library/functional_classes.h"
#include "timing/propagation/local_timing.h"

std::string percentage_change(double start, double post) {
  if (start == 0.0) return "(n/a)";
  return formatted_text("(%.2lf%%)", (start - post) / start * 100.0);
}

std::string success_percentage(uint64_t successful, uint64_t tried) {
  if (tried == 0) return "(n/a)";
  return formatted_text("(%.2lf%%)", double(successful) / double(tried) * 100.0);
}

void dump_optimisation_moves(const std::vector<optimisation_move>& moves, bool cycles) {
  int w1 = 15, w2 = 13, w3 = 8;
  for (const optimisation_move& m : moves) {
    w1 = std::max(w1, int(m.component.size()));
    w2 = std::max(w2, int(m.previouscell.size()));
    w3 = std::max(w3, int(m.newcell.size()));
  }
  const int dashes = w1 + w2 + w3 + (cycles ? 28 : 43);
  const int pad = (w1 + w2 + w3 + (cycles ? 8 : 23)) / 2;
  const std::string line = "|" + std::string(size_t(dashes), '-') + "|\n";
  printf("%s", line.c_str());
  printf("|%*sSuccessful Moves List%*s|\n", pad, "", pad, "");
  printf("%s", line.c_str());
  printf("| [%s] | %-*s | %-*s | %-*s | %-*s |\n", "Nu", w1, "Component name", w2, "Previous Cell", w3, "New Cell",
         cycles ? 10 : 25, cycles ? " Period" : " Slack change");
  printf("%s", line.c_str());
  for (size_t i = 0; i < moves.size(); ++i) {
    const optimisation_move& m = moves[i];
    if (cycles)
      printf("| [%*d] | %-*s | %-*s | %-*s | %-*lf |\n", 2, int(i + 1), w1, m.component.c_str(), w2,
             m.previouscell.c_str(), w3, m.newcell.c_str(), 10, m.after);
    else
      printf("| [%*ld] | %-*s | %-*s | %-*s | %-*lf --> %-*lf |\n", 2, long(i + 1), w1, m.component.c_str(), w2,
             m.previouscell.c_str(), w3, m.newcell.c_str(), 10, m.before, 10, m.after);
  }
  printf("%s\n", line.c_str());
}

namespace {

const char* const TITLE_LINE = "|---------------------------------------------------------------------------|\n";

// The smaller of the two setup slacks from the table's required times and arrivals.
double pin_slack(hashref g) {
  const delaygatepinhash_record& r = delaylongestgatepinhash[g];
  const double rise = r.rise_RAT == DBL_MAX ? DBL_MAX : r.rise_RAT - r.rise_arrival;
  const double fall = r.fall_RAT == DBL_MAX ? DBL_MAX : r.fall_RAT - r.fall_arrival;
  return std::min(rise, fall);
}

double pin_arrival(hashref g) {
  const delaygatepinhash_record& r = delaylongestgatepinhash[g];
  return std::max(r.rise_arrival, r.fall_arrival);
}

double worst_slack(int step) {
  const TimingTable& t = delaylongestgatepinhash;
  if (!t.at_step(step) || t.worstslack.none()) return 0.0;
  return pin_slack(t.worstslack);
}


void print_conditions(int step) {
  print_one_attr(0, COLOUR_INFO);
  printf("|----------------------------------------|\n");
  printf("|     Timing Optimisation Conditions     |\n");
  printf("|----------------------------------------|\n");
  printf("| %-*s | %-*s | \n", 20, "Placement State", 15, placementstate[step] != 0 ? "Post-Placement" : "Pre-Placement");
  printf("| %-*s | %-*s | \n", 20, "Timing Model", 15, timingmodel == TIMINGMODEL_CCS ? "CCS" : "NLDM");
  printf("| %-*s | %-*s | \n", 20, "RC Timing Model", 15,
         RCmode == RCMODE_LUMPED ? "Lumped-RC" : RCmode == RCMODE_PIMODEL ? "Pi-Model" : "Detailed RC (SPEF)");
  printf("|----------------------------------------|\n");
  print_one_attr(0, 30);
}

// The entry to try next: the sort puts the largest ratio last; the last available entry from
// the end, or -1.
int pick_pin(cellpool& pool) {
  if (pool.empty()) return -1;
  quicksort_cellpool_components_iterative(0, int(pool.size()) - 1, pool.size(), pool);
  for (int i = int(pool.size()) - 1; i >= 0; --i)
    if (pool[size_t(i)].status == CELLPOOL_AVAILABLE) return pool[size_t(i)].component.bucket == 0 ? -1 : i;
  return -1;
}

std::string cell_name(hashref cell) { return get_libcell_name(cell.bucket, cell.slot); }

}  // namespace

namespace {

void print_title() {
  print_info("%s", TITLE_LINE);
  print_info("|                          Summary of Timing Optimisation                   |\n");
  print_info("%s", TITLE_LINE);
}

hashref owner_of(hashref g, int step) {
  hashref c;
  return get_component_from_gatepin(g, c, step) == 1 ? c : hashref{};
}

// The values a local timing run wrote for a move that is not kept go back.
void undo_window(local_timing_window& w) {
  restore_gatepins_timing_values_longest(w.endpoints, w.endcopies);
  restore_gatepins_timing_values_longest(w.gatepins, w.copies);
}

}  // namespace

void optimise_critical_path(uint64_t maxiterations, int step) {
  const clock_t start = clock();
  const DesignStep& d = design[step];
  tclwrapeval("report_timing -corner 0 -longest -backannotate");
  const double startwns = worst_slack(step);
  const double startarea = topmodulearea[step];
  const double starttns = get_total_negative_slack_longest(step);
  uint64_t tried = 0, successful = 0;
  int paths = 0;
  std::vector<optimisation_move> moves;
  bool limit = false;
  while (true) {
    cellpool pool;
    init_cellpool_critical_path(pool, step);
    print_info("INFO: New optimisation critical path.\n");
    dump_cellpool_opt(pool, step);
    ++paths;
    const double pathwns = worst_slack(step);
    std::map<hashref, double> gained;
    for (int i = pick_pin(pool); i >= 0; i = pick_pin(pool)) {
      if (tried >= maxiterations) {
        limit = true;
        break;
      }
      ++tried;
      const hashref g = pool[size_t(i)].component;
      const hashref c = owner_of(g, step);
      print_info("INFO: Current gatepin considered for upsizing optimisation: %s\n", d.gatepins.name(g).c_str());
      // Required times reach only the pins the last analysis annotated; a pin without one is on
      // the worst path, where its slack is the path's.
      const double before = pin_slack(g) == DBL_MAX ? pathwns + gained[g] : pin_slack(g);
      const double arrivalbefore = pin_arrival(g);
      const hashref previous = d.components[c].libcell;
      // A cell without a larger equivalent has nothing to try: timing it again would only
      // confirm that.
      if (upsize_component(c.bucket, c.slot, 0, step) != 0) {
        pool[size_t(i)].status = CELLPOOL_NO_OPTIONS;
        continue;
      }
      // The gatepin's own arrival needs the drivers and the component, not its fan-out levels.
      local_timing_window w;
      get_local_timing_analysis(delaylongestgatepinhash, c, 1, w, false, 0, step);
      // The required time stays where it was: the slack moves by what the arrival gained.
      const double after = before + (arrivalbefore - pin_arrival(g));
      if (after > before) {
        // The window keeps its new values, so that the next try on this path is judged against
        // the cells now in place.
        ++successful;
        gained[g] += after - before;
        moves.push_back({d.components.name(c), cell_name(previous), cell_name(d.components[c].libcell), before, after});
        refresh_cellpool_costs(pool, step);
      } else {
        undo_window(w);
        pool[size_t(i)].status = CELLPOOL_BLOCKED;
        if (d.components[c].libcell != previous)
          set_component_libcell_type(c.bucket, c.slot, previous.bucket, previous.slot, 0, step);
      }
    }
    if (limit) break;
    print_warning("INFO: No available pins on this path\n");
    // A full run: the kept windows hold their new values already, where an incremental update
    // would find nothing changed and stop short of the rest of the fan-out.
    tclwrapeval("report_timing -corner 0 -longest -backannotate");
    if (worst_slack(step) > pathwns) continue;
    print_info("INFO: New critical path has worst or equal WNS than previous critical path.\nExiting upsizing "
               "optimisation...\n");
    break;
  }
  // The figures of the summary come from a full run, also when the limit ended the search.
  tclwrapeval("report_timing -corner 0 -longest -backannotate");
  const double postwns = worst_slack(step);
  const double posttns = get_total_negative_slack_longest(step);
  const double postarea = topmodulearea[step];
  print_title();
  print_info("INFO: WNS Optimisation, Original: %.3lf, Post-Optimisation: %.3lf %s\n", startwns, postwns,
             percentage_change(startwns, postwns).c_str());
  print_info("INFO: TNS Optimisation, Original: %.3lf, Post-Optimisation: %.3lf %s\n", starttns, posttns,
             percentage_change(starttns, posttns).c_str());
  print_info("INFO: Total Iterations: %d, Succesful: %d %s\n", int(tried), int(successful),
             success_percentage(successful, tried).c_str());
  print_info("INFO: Area, Original: %.3lf, Post-Optimisation: %.3lf %s\n", startarea, postarea,
             percentage_change(startarea, postarea).c_str());
  print_info("INFO: Total Number of Critical Paths Considered and Optimised: %d\n\n", paths);
  print_conditions(step);
  dump_optimisation_moves(moves, false);
  print_report("REPORT: CPU Time = %.5f sec\n", seconds_since(start));
  clear_functionally_identical_components();
}

namespace {

void retime_cycle() {
  tclwrapeval("extract_eventgraph");
  tclwrapeval("report_timing -async -corner 0 -longest -backannotate");
}

double current_period() { return eventgraph ? eventgraph->period : 0.0; }

double core_utilisation(int step) {
  const double core = coreareax[step] * coreareay[step];
  return core > 0.0 ? double(float(topmodulearea[step] / core * 100.0)) : 0.0;
}

}  // namespace

void optimise_critical_cycle(uint64_t maxiterations, int step, float targetperiod, float maxcoreutilisation) {
  const DesignStep& d = design[step];
  retime_cycle();
  const double startperiod = current_period();
  const double startarea = topmodulearea[step];
  const double startutilisation = core_utilisation(step);
  const clock_t start = clock();
  uint64_t tried = 0, successful = 0;
  int cycles = 0;
  std::vector<optimisation_move> moves;
  bool end = false;
  while (!end) {
    cellpool pool;
    init_cellpool_critical_cycle(pool, step);
    dump_cellpool_opt(pool, step);
    ++cycles;
    const double cycleperiod = current_period();
    bool limit = false;
    for (int i = pick_pin(pool); i >= 0 && !end; i = pick_pin(pool)) {
      if (tried >= maxiterations) {
        limit = true;
        break;
      }
      ++tried;
      const hashref g = pool[size_t(i)].component;
      const hashref c = owner_of(g, step);
      const double before = pin_arrival(g);
      const hashref previous = d.components[c].libcell;
      if (upsize_component(c.bucket, c.slot, 3, step) != 0) {
        pool[size_t(i)].status = CELLPOOL_NO_OPTIONS;
        continue;
      }
      retime_cycle();
      if (!(pin_arrival(g) < before)) {
        pool[size_t(i)].status = CELLPOOL_BLOCKED;
        set_component_libcell_type(c.bucket, c.slot, previous.bucket, previous.slot, 2, step);
        retime_cycle();
        continue;
      }
      const double utilisation = core_utilisation(step);
      if (utilisation > maxcoreutilisation) {
        set_component_libcell_type(c.bucket, c.slot, previous.bucket, previous.slot, 2, step);
        retime_cycle();
        print_info("INFO: Core utilisation is %lf, which is greater than maximum core utilisation of %lf\nExiting...\n",
                   utilisation, double(maxcoreutilisation));
        end = true;
        break;
      }
      moves.push_back({d.components.name(c), cell_name(previous), cell_name(d.components[c].libcell), 0.0,
                       current_period()});
      refresh_cellpool_costs(pool, step);
      ++successful;
      if (targetperiod > 0.0f && current_period() <= double(targetperiod)) {
        print_info("INFO: Target Period reached!\nExiting...\n");
        end = true;
      }
    }
    if (end || limit) break;
    printf("No available pins on this cycle\n");
    retime_cycle();
    if (current_period() == cycleperiod) {
      if (targetperiod != 0.0f) print_info("INFO: Target Period not reached, but period Improved!\nExiting...\n");
      break;
    }
  }
  const double seconds = seconds_since(start);
  tclwrapeval("legalise_components -order 0 -blockagesmethod 0");
  const bool legal = is_placement_legal(step) == 1;
  retime_cycle();
  const double postarea = topmodulearea[step];
  const double postperiod = current_period();
  print_title();
  print_info(" INFO: Period optimisation, Original: %.3lf, Post-Optimisation: %.3lf %s\n", startperiod, postperiod,
             percentage_change(startperiod, postperiod).c_str());
  print_info(" INFO: Total Iterations: %d, Succesfull: %d %s\n", int(tried), int(successful),
             success_percentage(successful, tried).c_str());
  print_info(" INFO: Area, Original: %.3lf, Post-Optimisation: %.3lf %s\n", startarea, postarea,
             percentage_change(startarea, postarea).c_str());
  print_info(" INFO: Core Utilisation, Original: %.2lf%%, Post-Optimisation: %.2lf%%\n", startutilisation,
             core_utilisation(step));
  if (legal)
    print_info(" INFO: Post-Optimisation Legalisation is %s\n", "successful");
  else
    print_error(
        " ERROR: Post-Optimisation Legalisation is %s. Try to set limit on core utilisation using parameter "
        "-maxcoreutilisation.\n",
        "unsuccessful");
  print_info(" INFO: Total Number of Critical Cycles Considered and Optimised: %d\n", cycles);
  print_info(" INFO: Total Number of pins on Critical Cycle is: %ld\n\n", long(criticalcyclenodeindices.size()));
  print_conditions(step);
  dump_optimisation_moves(moves, true);
  print_report("REPORT: CPU Time for optimisation algorithm = %.3f sec\n", seconds);
  clear_functionally_identical_components();
}

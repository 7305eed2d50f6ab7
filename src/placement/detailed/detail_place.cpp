#include "placement/detailed/detail_place.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>

#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/side_table.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "placement/detailed/chain_move.h"
#include "placement/detailed/dp_parameters.h"
#include "placement/detailed/dp_state.h"
#include "placement/detailed/rh_chain_move.h"
#include "placement/detailed/rh_halos.h"
#include "placement/detailed/rh_legaliser.h"
#include "placement/detailed/optimal_region.h"
#include "placement/displaylist/drawbuffer.h"
#include "netlist/design/placement_rows.h"
#include "placement/legalise/legalisation_run.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/run_clock.h"
#include "shell/evaluation.h"
#include "shell/messages.h"
#include "timing/graph/slack_queries.h"

namespace {

const char* const RETIME = "report_timing -corner 0 -longest -backannotate";

// A share of a starting value in percent; 0 for a start of 0.
double percent(double part, double whole) { return whole == 0.0 ? 0.0 : part / whole * 100.0; }

}  // namespace

hashref first_component_outside_rows(int step) {
  DesignStep& d = design[step];
  SideTable<uint8_t> held{SideTableKind::Component};
  held.build_like(d.components, step);
  const double sh = plsite.height;
  for (uint64_t r = 0; r < rows[step].size(); ++r)
    for (const rows_element_record& e : rows[step][r].elements) {
      if (e.kind != ROWELEMENT_COMPONENT) continue;
      const hashref c{e.bucket, e.slot};
      if (!d.components.valid(c)) continue;
      const ComponentRec& rec = d.components[c];
      if (rec.x == e.x && std::llround((rec.y - coreyoffset[step]) / sh) == (long long)r) held[c] = 1;
    }
  hashref missing;
  d.components.for_each([&](hashref c, auto& s) {
    if (!missing.none() || s.rec.libcell.bucket == 0 || held[c] || dp_component_is_fixed(c, step)) return;
    missing = c;
  });
  return missing;
}

int detail_place_components_2D(int mode, int step) {
  const clock_t start = clock();
  if (mode == 1 && tclwrapeval(RETIME) != 1) {
    print_error("ERROR: Timing Analysis Failed! Cannot Perform Timing-driven Detailed Placement.\n");
    return 0;
  }
  extract_componenthash_connected_components(CC_GATEOUT, 1, step);
  extract_componenthashp_connected_components(CC_GATEOUT, step);
  if (!moduleportsccp[step]) extract_moduleportsp_connected_components(design[step].topmodule, step);

  // Without the top-level pins a move is priced by the nets' spans over the cells alone, the
  // wirelength between cells: a cell is then not drawn towards a pin at the core's edge at the
  // cost of its nets to other cells.
  struct ports_scope {
    const bool old = net_boxes_leave_out_ports;
    ports_scope() { net_boxes_leave_out_ports = dptoplevelpins == 0; }
    ~ports_scope() { net_boxes_leave_out_ports = old; }
  } ports;
  // The netlist stays as it is for the whole run: its nets are walked once. The wirelength
  // passes alone move cells, and tell the nets of every move: the nets' boxes are kept from one
  // pass to the next (the other modes move cells between the passes or resize them).
  const net_walk_cache_scope nets(step, mode != 1);
  std::optional<net_box_tracker_scope> boxes;
  if (mode == 0) boxes.emplace(step, true);
  const dp_fixed_cache_scope fixed(step, mode == 0);
  DPstate best;
  double h0 = 0, t0 = 0, besttns = 0, besthpwl = 0;
  if (mode == 1) {
    // The passes minimise the negative slack of every constrained pin, which a move that eases a
    // path lowers at each pin of it; report_TNS at the end gives the endpoints' total.
    t0 = besttns = get_all_pins_negative_slack_longest(step);
    init_DPstate(best, 0, step);
    print_report("REPORT: Initial All-Pin Negative Slack (Longest): %.15lf\n", t0);
  } else {
    h0 = besthpwl = compute_placement_connections_cost_HPWL(step);
  }
  if (mode == 2) {
    init_DPstate(best, 0, step);
    // A mapping made before the groups last changed names the wrong members.
    if (!rh_mapping_current(step)) {
      init_RHcomponentsmapping(step);
      init_RHcomponentsmapping_halos(step);
    }
    update_RHcomponentsmappinghalo_from_state(best, step);
  }
  double total = 0;
  int small = 0, passes = 0;
  for (;;) {
    const clock_t passstart = clock();
    double rhgain = 0;
    if (mode == 2) {
      rhgain = std::max(0.0, RH_chain_move_2D(2, step));
      // The other cells go around the members where the move left them: legalising the members
      // too could undo their spacing.
      legalise_around_RH_members_2D(step);
    }
    const double g = chain_move_2D(mode, step, passes + 1);
    total += g;
    small = g < dpcostimprovementterminalcondition ? small + 1 : 0;
    ++passes;
    print_optinfo("OPT-INFO: DP Iteration %d: RH cost improvement : %.3lf | cost improvement : %.3lf | cpu_time: %.3lf sec\n",
                  passes, rhgain, g, seconds_since(passstart));
    eco_update_drawbuffer();
    if (mode == 2) {
      const double h = compute_placement_connections_cost_HPWL(step);
      if (besthpwl > h) {
        reinit_DPstate(best, step);
        besthpwl = h;
      }
    }
    if (mode == 1) {
      print_report("REPORT: All-Pin Negative Slack (Longest): %.15lf\n", get_all_pins_negative_slack_longest(step));
      legalise_components_2D(step, 0, 0);
      tclwrapeval(RETIME);
      const double t = get_all_pins_negative_slack_longest(step);
      print_report("REPORT: All-Pin Negative Slack (Longest): %.15lf\n", t);
      if (t > besttns) {
        reinit_DPstate(best, step);
        besttns = t;
      }
    }
    if (small == dpmaxiterationsunderthreshold) break;
    if (g == 0.0) break;
    if (mode == 2 && rhgain == 0.0) break;
    if (passes >= dpmaxiterations) break;
  }
  if (mode == 1) {
    printf("Best All-Pin Negative Slack Achieved = %.15lf\n", besttns);
    // The best placement goes back first, so that the closing timing is its own.
    update_componenthash_from_best_DPstate(best, step);
    update_row_contents(0, 0, {}, step);
    free_DPstate(best);
    tclwrapeval(RETIME);
    tclwrapeval("report_TNS -longest");
    eco_update_drawbuffer();
  }
  if (mode == 2) {
    update_componenthash_from_best_DPstate(best, step);
    update_row_contents(2, 0, {}, step);
    update_RHcomponentsmappinghalo_from_state(best, step);
    free_DPstate(best);
    eco_update_drawbuffer();
  }
  print_report("REPORT: DP Complete.\n");
  print_report("REPORT: Total Number of Iterations: %d\n", passes);
  if (mode == 1) {
    print_report("REPORT: Total Cost Improvement = %.15lf (%lf%%)\n", besttns - t0, percent(besttns - t0, t0));
    print_report("REPORT: CPU Time: %.3f sec\n", seconds_since(start));
    return 1;
  }
  print_report("REPORT: Total Cost Improvement = %.3lf (%lf%%)\n", total, percent(total, h0));
  print_report("REPORT: CPU Time: %.3f sec\n", seconds_since(start));
  const double final = compute_placement_connections_cost_HPWL(step);
  // The measure counts the top-level pins: gains booked over the cells alone are not its change.
  if (mode == 0 && !net_boxes_leave_out_ports && !dp_hpwl_bookkeeping_agrees(h0 - total, final))
    print_error("ERROR: Difference in HPWL (%lf vs %lf)!\n", h0 - total, final);
  return 1;
}

bool dp_hpwl_bookkeeping_agrees(double expected, double measured) {
  // The gains are sums of many net changes: their rounding grows with the wirelength, so the
  // bound is a share of it (a design of 2e7 um is off by some 1e-7 um after a run).
  return std::fabs(expected - measured) <= 1e-9 * std::max(std::fabs(expected), std::fabs(measured));
}

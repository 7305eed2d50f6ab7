#include "placement/optimisation/gate_sizing.h"

#include <algorithm>
#include <cfloat>
#include <map>
#include <vector>

#include "netlist/connectivity/successors.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/edits/cell_resizing.h"
#include "placement/optimisation/sizing_search.h"
#include "shell/messages.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/netlist_edit_queues.h"
#include "timing/graph/restore_store.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/functional_classes.h"
#include "timing/propagation/local_timing.h"

double get_component_resizing_timing_cost(hashref gatepin, const hashref_list& endpoints, int quantity, int edge,
                                          int target, int aggregate) {
  if (quantity != SIZING_DELAY && quantity != SIZING_SLEW) return 0.0;
  const TimingTable& t = delaylongestgatepinhash;
  auto larger = [&](hashref g) {
    const delaygatepinhash_record& r = t[g];
    return quantity == SIZING_DELAY ? std::max(r.rise_arrival, r.fall_arrival)
                                    : std::max(r.rise_transition, r.fall_transition);
  };
  if (target == SIZING_SELF) {
    const delaygatepinhash_record& r = t[gatepin];
    const double rise = quantity == SIZING_DELAY ? r.rise_arrival : r.rise_transition;
    const double fall = quantity == SIZING_DELAY ? r.fall_arrival : r.fall_transition;
    if (edge == SIZING_RISE) return rise;
    if (edge == SIZING_FALL) return fall;
    if (edge == SIZING_MAX) return std::max(rise, fall);
    return 0.0;
  }
  if (target != SIZING_ENDPOINTS) return 0.0;
  double sum = 0.0;
  size_t count = 0;
  for (hashref g : endpoints) {
    if (g.none()) break;
    sum += larger(g);
    ++count;
  }
  // An empty window averages to 0 rather than 0/0, which no comparison would ever prefer.
  return aggregate == SIZING_AVERAGE && count ? sum / double(count) : sum;
}

int clear_gatepin_predecessor_successors_list_longest(hashref component, int step) {
  const DesignStep& d = design[step];
  if (!d.components.valid(component)) return -1;
  const hashref lc = d.components[component].libcell;
  const libcell_record* cell = get_libcell(lc.bucket, lc.slot);
  for (size_t p = 0; cell && p < cell->pins.size(); ++p) {
    if (cell->pins[p].direction != LIBPIN_INPUT) continue;
    hashref in;
    if (get_gatepin_from_component_pin(component, int(p), in, step) != 1 || !d.gatepins.valid(in)) continue;
    const gatepinflatconns_record* drivers = nullptr;
    get_gatepin_predecessors(in.bucket, in.slot, drivers, step);
    std::vector<hashref> found;
    for (size_t k = 0; drivers && k < drivers->gatepins.size(); ++k) {
      const hashref dc = drivers->gatepins[k];
      const int libpin = drivers->libpins[k];
      if (libpin < 0) {
        found.push_back(dc);
        continue;
      }
      hashref dp;
      if (get_gatepin_from_component_pin(dc, libpin, dp, step) != 1 || !d.gatepins.valid(dp)) {
        const hashref dl = d.components.valid(dc) ? hashref(d.components[dc].libcell) : hashref{};
        const libcell_record* dcell = get_libcell(dl.bucket, dl.slot);
        print_error("ERROR: Gatepin %s/%s does not exist.\n", d.components.valid(dc) ? d.components.name(dc).c_str() : "",
                    dcell && size_t(libpin) < dcell->pins.size() ? dcell->pins[size_t(libpin)].name.c_str() : "");
        return -1;
      }
      found.push_back(dp);
    }
    // The predecessor list belongs to the input's cache: collect first, then drop the caches.
    for (hashref g : found) clear_gatepin_flatconns(g.bucket, g.slot, step);
  }
  return 0;
}

namespace {

struct saved_window {
  local_timing_window window;
  bool present = false;
  void restore() {
    if (!present) return;
    restore_gatepins_timing_values_longest(window.endpoints, window.endcopies);
    restore_gatepins_timing_values_longest(window.gatepins, window.copies);
  }
};

class SizingTrials {
 public:
  SizingTrials(hashref component, hashref gatepin, int quantity, int edge, int target, int aggregate, int step)
      : component_(component), gatepin_(gatepin), quantity_(quantity), edge_(edge), target_(target),
        aggregate_(aggregate), step_(step) {}

  // Puts the cell in place and relinks the drivers; false after an ERROR line.
  bool place(hashref cell) {
    if (design[step_].components[component_].libcell != cell &&
        set_component_libcell_type(component_.bucket, component_.slot, cell.bucket, cell.slot, 0, step_) != 0)
      return false;
    return clear_gatepin_predecessor_successors_list_longest(component_, step_) == 0;
  }

  // The cost of a cell, timed once; the timing values are rolled back. False on a relinking error.
  bool cost(hashref cell, double& out, saved_window* keep = nullptr) {
    const auto it = costs_.find(cell);
    if (it != costs_.end() && !keep) {
      out = it->second;
      return true;
    }
    if (!place(cell)) return false;
    saved_window w;
    get_local_timing_analysis(delaylongestgatepinhash, component_, 1, w.window, true, 0, step_);
    w.present = true;
    out = get_component_resizing_timing_cost(gatepin_, w.window.endpoints, quantity_, edge_, target_, aggregate_);
    w.restore();
    costs_[cell] = out;
    if (keep) *keep = std::move(w);
    return true;
  }

 private:
  hashref component_, gatepin_;
  int quantity_, edge_, target_, aggregate_, step_;
  std::map<hashref, double> costs_;
};

// Each trial's local timing frees the setup table's delay queue. What was queued before the
// search (an earlier edit not yet timed) goes back in with its flags when the search ends, and
// a kept resize is queued in both analyses: the timing values are those of before the call, so
// the next incremental update has to find the change in the queues.
class KeptQueues {
 public:
  KeptQueues(hashref component, int step)
      : component_(component), step_(step), queued_(delay_incremental_queue(delaylongestgatepinhash)) {}
  ~KeptQueues() {
    if (!delaylongestgatepinhash.at_step(step_)) return;
    for (const delayincrementalqueue_record& e : queued_)
      insert_delay_incremental_queue_element(delaylongestgatepinhash, e.gatepin, e.rise_delay_dirty,
                                             e.fall_delay_dirty, e.rise_transition_dirty, e.fall_transition_dirty,
                                             e.capacitance_dirty, -1, step_);
    if (resized) queue_edited_gatepins(step_, component_gatepins(component_, step_));
  }
  bool resized = false;

 private:
  hashref component_;
  int step_;
  const incremental_queue queued_;
};

}  // namespace

int timing_optimise_component_size(uint64_t bucket, int slot, int quantity, int edge, int target, int aggregate,
                                   int step) {
  const DesignStep& d = design[step];
  const hashref g{bucket, slot};
  hashref component;
  if (!d.gatepins.valid(g) || get_component_from_gatepin(g, component, step) != 1) {
    print_error("ERROR: Gatepin %s is not a Component Pin.\n", d.gatepins.valid(g) ? d.gatepins.name(g).c_str() : "");
    return -1;
  }
  const hashref current = d.components[component].libcell;
  const int group = get_fcarray_bucket_with_equivalent_cells(current);
  if (group < 0) {
    print_error("ERROR: Could not identify component in Library!\n");
    return -1;
  }
  quicksort_fcarray_bucket_elements_by_area(group, 0, fcarray[size_t(group)].membercount() - 1);
  const std::vector<hashref> members = fcarray[size_t(group)].members;
  if (!delaylongestgatepinhash.at_step(step)) init_delaygatepinhash(delaylongestgatepinhash, step);

  KeptQueues queues(component, step);
  SizingTrials trials(component, g, quantity, edge, target, aggregate, step);
  saved_window first;
  double c0 = 0.0;
  bool failed = !trials.cost(current, c0, &first);
  int current_index = -1;
  for (size_t i = 0; i < members.size(); ++i)
    if (members[i] == current) current_index = int(i);
  int candidate = -1;
  if (!failed)
    candidate = sizing_search(int(members.size()), current_index, c0, [&](int i, double& c) {
      if (failed) return false;
      failed = !trials.cost(members[size_t(i)], c);
      return !failed;
    });
  // A relinking error leaves the trial's cell in place: go back to the first cell and its values.
  if (failed || candidate < 0 || members[size_t(candidate)] == current) {
    trials.place(current);
    first.restore();
    return -1;
  }
  if (!trials.place(members[size_t(candidate)])) {
    trials.place(current);
    first.restore();
    return -1;
  }
  first.restore();
  queues.resized = true;
  return 0;
}

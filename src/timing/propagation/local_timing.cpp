#include "timing/propagation/local_timing.h"

#include <cstdint>
#include <map>
#include <set>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/successors.h"
#include "netlist/design/placement_state.h"
#include "shell/messages.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/ccs_thresholds.h"
#include "timing/library/lowest_metal.h"
#include "timing/propagation/ccs_propagation.h"
#include "timing/propagation/cell_facts.h"
#include "timing/propagation/driver_annotation.h"
#include "timing/propagation/receiver_annotation.h"

namespace {

// Marks an input of a backward driver as a start point for the driver's annotation, which
// only reads inputs that have a predecessor. Taken off again once the driver is done.
const gatepinref kStartMark = hashref{UINT32_MAX, -1};

class LocalTiming {
 public:
  LocalTiming(TimingTable& table, local_timing_window& w, bool zerostart, int corner, int step)
      : table_(table), w_(w), zerostart_(zerostart), corner_(corner), step_(step), d_(design[step]), cells_(corner),
        annotator_(timingmodel == TIMINGMODEL_CCS ? ccs_driver_annotator() : current_driver_annotator()),
        waveform_(annotator_.waveform_points) {
    waveform_.zero();
  }

  void run(hashref component, int levels) {
    backward_level(component);
    std::vector<hashref> current{component}, next;
    for (int j = 0; j <= levels; ++j) {
      next.clear();
      for (hashref c : current) forward_component(c, j, levels, next);
      current.swap(next);
    }
    if (!w_.gatepins.empty()) w_.gatepins.push_back(hashref{});
    if (!w_.endpoints.empty()) w_.endpoints.push_back(hashref{});
    clear_delay_incremental_update_queue(table_);
  }

 private:
  const libcell_record* cell(hashref c) const { return component_libcell(c, step_); }

  // The gatepin of a component pin, or none after `message` (component name, library pin name).
  hashref pin(hashref c, int libpin, const char* message) {
    hashref g;
    if (component_pin_gatepin(c, libpin, g, step_)) return g;
    const libcell_record* lc = cell(c);
    print_error(message, d_.components.name(c).c_str(),
                lc && size_t(libpin) < lc->pins.size() ? lc->pins[size_t(libpin)].name.c_str() : "");
    return hashref{};
  }

  // Appends a gatepin with the copy of its values from before the call.
  void list(hashref_list& gatepins, std::vector<incrementalrestorehash_record>& copies, hashref g) {
    gatepins.push_back(g);
    const auto it = first_copy_.find(g);
    if (it != first_copy_.end()) {
      copies.push_back(it->second);
      return;
    }
    incrementalrestore_longest_queue_insert(copies, g);
    first_copy_.emplace(g, copies.back());
  }
  void list_window(hashref g) { list(w_.gatepins, w_.copies, g); }

  // The driver's wirelength, pi model, load and output annotation; its fan-out in `fanout`.
  void annotate_driver(hashref dp, const gatepinflatconns_record*& fanout) {
    fanout = nullptr;
    get_gatepin_successors(dp.bucket, dp.slot, fanout, step_);
    pi_ = pi_model{};
    if (placementstate[step_] > 1) {
      annotator_.net_wirelength(table_, dp, fanout, step_);
      if (RCmode == RCMODE_PIMODEL && library.liblayerhash.built() && lowestmetalh != 0)
        pi_ = get_BB_HPWL_pi_model_parameters(lowestmetalh, lowestmetald, table_.loads(dp).net_hpwl);
    }
    annotator_.annotate(table_, dp, fanout, corner_, step_, 0, waveform_, pi_);
  }

  // The receivers of an annotated driver, listed then annotated; the components they enter
  // are appended to `next` when given.
  void annotate_receivers(hashref dp, const gatepinflatconns_record* fanout, std::vector<hashref>* next) {
    for (size_t k = 0; fanout && k < fanout->gatepins.size(); ++k) {
      const int libpin = fanout->libpins[k];
      const hashref c = fanout->gatepins[k];
      hashref r = c;
      int sequential = 0;
      if (libpin >= 0) {
        if (next) next->push_back(c);
        r = pin(c, libpin, "ERROR: Unable to find Gatepin %s/%s!\n");
        if (r.none()) continue;
        sequential = cells_.get(d_.components[c].libcell).sequential() ? 1 : 0;
      }
      list_window(r);
      timing_annotate_successor_input_gatepin(table_, dp, r, sequential, step_, pi_, 0, waveform_);
    }
  }

  void backward_level(hashref component) {
    const libcell_record* lc = cell(component);
    if (!lc) return;
    bool queued = false;
    for (size_t p = 0; p < lc->pins.size(); ++p) {
      if (lc->pins[p].direction != LIBPIN_INPUT) continue;
      const hashref in = pin(component, int(p), "ERROR: Unable to find Gatepin %s/%s!\n");
      if (in.none()) continue;
      if (!queued) {
        // A queue that is not empty makes the annotators recompute rather than merge with the
        // values in the table.
        insert_delay_incremental_queue_element(table_, in, 1, 1, 1, 1, 1, -1, step_);
        queued = true;
      }
      const gatepinflatconns_record* drivers = nullptr;
      get_gatepin_predecessors(in.bucket, in.slot, drivers, step_);
      for (size_t k = 0; drivers && k < drivers->gatepins.size(); ++k) {
        if (drivers->libpins[k] < 0) continue;  // a top-level input port keeps its arrival
        const hashref dc = drivers->gatepins[k];
        const hashref dp = pin(dc, drivers->libpins[k], "ERROR: Unable to find Gatepin %s/%s!\n");
        if (dp.none()) continue;
        // A driver of several of the component's inputs is timed once.
        if (done_.count(dp)) continue;
        list_window(dp);
        backward_driver(dc, dp);
      }
    }
  }

  void backward_driver(hashref dc, hashref dp) {
    const libcell_record* lc = cell(dc);
    std::vector<hashref> marked;
    for (size_t p = 0; lc && p < lc->pins.size(); ++p) {
      if (lc->pins[p].direction != LIBPIN_INPUT) continue;
      const hashref ig = pin(dc, int(p), "ERROR: Unable to find Input Gatepin %s/%s!\n");
      if (ig.none() || first_copy_.count(ig)) continue;
      list_window(ig);
      delaygatepinhash_record& r = table_[ig];
      if (r.previous_rise_gatepin.none()) {
        r.previous_rise_gatepin = kStartMark;
        marked.push_back(ig);
      }
      if (r.constraint_flag == CONSTRAINT_NONE) r.constraint_flag = CONSTRAINT_RISE | CONSTRAINT_FALL;
      if (zerostart_) r.rise_arrival = r.fall_arrival = 0.0;
    }
    done_.insert(dp);
    const gatepinflatconns_record* fanout = nullptr;
    annotate_driver(dp, fanout);
    annotate_receivers(dp, fanout, nullptr);
    for (hashref ig : marked)
      if (table_[ig].previous_rise_gatepin == kStartMark) table_[ig].previous_rise_gatepin = gatepinref();
  }

  void forward_component(hashref c, int j, int levels, std::vector<hashref>& next) {
    const libcell_record* lc = cell(c);
    for (size_t p = 0; lc && p < lc->pins.size(); ++p) {
      if (lc->pins[p].direction != LIBPIN_OUTPUT) continue;
      const hashref o = pin(c, int(p), "ERROR: Unable to find Gatepin %s/%s!\n");
      if (o.none()) continue;
      if (j < levels)
        list_window(o);
      else
        list(w_.endpoints, w_.endcopies, o);
      if (!done_.insert(o).second) {
        print_warning(
            "WARNING: Gatepin %s is part of a local cycle within the local circuit segment. It will NOT be annotated "
            "again.\n",
            d_.gatepins.name(o).c_str());
        continue;
      }
      const gatepinflatconns_record* fanout = nullptr;
      annotate_driver(o, fanout);
      if (j < levels) annotate_receivers(o, fanout, &next);
    }
  }

  TimingTable& table_;
  local_timing_window& w_;
  const bool zerostart_;
  const int corner_, step_;
  const DesignStep& d_;
  cell_facts_cache cells_;
  const driver_annotator& annotator_;
  driver_waveforms waveform_;
  pi_model pi_;
  std::set<hashref> done_;
  std::map<hashref, incrementalrestorehash_record> first_copy_;
};

}  // namespace

void get_local_timing_analysis(TimingTable& table, hashref component, int levels, local_timing_window& window,
                               bool zerostart, int corner, int step) {
  incrementaltimingoverwritemode = 3;
  if (levels < 1) {
    print_error("ERROR: Levels Specified must be greater than 0.");
    return;
  }
  if (!table.at_step(step)) init_delaygatepinhash(table, step);
  LocalTiming(table, window, zerostart, corner, step).run(component, levels);
}

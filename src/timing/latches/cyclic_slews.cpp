#include "timing/latches/cyclic_slews.h"

#include <algorithm>
#include <string>

#include "timing/eventgraph/event_graph.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/netlist_names.h"
#include "netlist/connectivity/successors.h"
#include "netlist/design/placement_state.h"
#include "shell/messages.h"
#include "timing/delay/ccs_annotation.h"
#include "timing/delay/load_capacitance.h"
#include "timing/delay/output_annotation.h"
#include "timing/graph/bfs_frontiers.h"
#include "timing/graph/levels.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/ccs_thresholds.h"
#include "timing/library/lowest_metal.h"
#include "timing/library/timing_library.h"
#include "timing/propagation/cell_facts.h"
#include "timing/propagation/driver_annotation.h"
#include "timing/propagation/propagation_settings.h"
#include "timing/propagation/receiver_annotation.h"

uint64_t cyclicslewsmaxwaves = 100000;
uint64_t cyclicslewsvisitsperpin = 1000;

namespace {

class CyclicSlews {
 public:
  // `ccs`: the CCS annotator drives the walk; the level table and the timing table are then made
  // by the caller, and levels of an earlier run stay in place.
  CyclicSlews(int step, int corner, bool full, bool ccs = false)
      : table_(delaylongestgatepinhash), step_(step), corner_(corner), full_(full), ccs_(ccs), d_(design[step]),
        cells_(corner), waveform_(ccs ? FWPpointsnum : NLDM_WAVEFORM_POINTS), annotator_(current_driver_annotator()) {}

  int run(const std::vector<hashref>& start) {
    if (full_)
      print_info("INFO: Top-Level Module is %s.\n",
                 d_.modules.valid(d_.topmodule) ? d_.modules.name(d_.topmodule).c_str() : "none");
    clear_BFS_arrays();
    if (ccs_) {
      // Made by the entry point.
    } else if (full_) {
      init_llgatepinhash(step_);
      if (!table_.at_step(step_)) init_delaygatepinhash(table_, step_);
    } else if (!table_.at_step(step_)) {
      print_error("ERROR: Delay Information NOT Found!\n");
      return -1;
    }
    levels_ = llgatepinhash.get();
    waveform_.zero();
    if (full_) {
      if (!seed()) return -1;
    } else {
      for (const hashref g : start)
        if (d_.gatepins.valid(g)) insert_successoroutputgatepin(g.bucket, g.slot);
    }
    const uint64_t visitcap = std::max<uint64_t>(1, d_.gatepins.count()) * cyclicslewsvisitsperpin;
    uint64_t waves = 0, visits = 0;
    while (replace_current_with_successors_BFS_arrays() > 0) {
      if (++waves > cyclicslewsmaxwaves) return capped(waves - 1);
      uint64_t b;
      int s;
      while (get_currentoutputgatepin(b, s) == 1) {
        if (++visits > visitcap) return capped(waves);
        if (!drive(hashref{b, s})) return -1;
      }
    }
    clear_BFS_arrays();
    if (full_) table_.state = TABLE_CYCLIC_SLEWS;
    return 1;
  }

 private:
  int capped(uint64_t waves) {
    clear_BFS_arrays();
    print_error("ERROR: Cyclic Slews did NOT Settle after %lu Waves.\n", (unsigned long)waves);
    return -1;
  }

  bool in_async_modules(hashref g) {
    if (asyncmodules.empty()) return true;
    hashref module;
    return get_gatepin_module(step_, g, module) == 1 && module_in_asynchronous_modules(module, step_) == 1;
  }

  // A missing start or receiver gatepin discards the analysis, as in the forward walk.
  bool fail(const std::string& format, const std::string& name) {
    if (full_) {
      gatepin_error(table_, step_, format.c_str(), name.c_str());
    } else {
      print_error(format.c_str(), name.c_str());
      clear_BFS_arrays();
      clear_delaygatepinhash(table_, step_);
    }
    return false;
  }

  void reach(hashref g, hashref from) {
    if (!full_ || !levels_) return;
    llgatepinhash_record* e = level_entry(levels_, g);
    llgatepinhash_record* f = level_entry(levels_, from);
    if (!e || e->level != 0) return;
    e->level = (f ? f->level : 0) + 1;
    e->previous_gatepin = from;
  }

  bool output_gatepin(hashref c, int pin, hashref& out) {
    if (component_pin_gatepin(c, pin, out, step_)) return true;
    print_warning("WARNING: Cannot Find Output Gatepin %s, Floating Output?\n", component_pin_name(c, pin, step_).c_str());
    return false;
  }

  bool seed() {
    const bool inputs = for_each_top_input_gatepin(step_, [&](size_t p, hashref g, bool found) {
      if (!found)
        return fail("ERROR: Cannot Find PI Gatepin %s.\n",
                    join_name(d_.modules.name(d_.topmodule), d_.modules[d_.topmodule].ports[p].name));
      if (in_async_modules(g)) insert_successoroutputgatepin(g.bucket, g.slot);
      return true;
    });
    if (!inputs) return false;
    d_.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
      const cell_facts& cell = cells_.get(sl.rec.libcell);
      if (!cell.sequential()) return;
      for (const int o : cell.outputs) {
        hashref g;
        if (output_gatepin(c, o, g) && in_async_modules(g)) insert_successoroutputgatepin(g.bucket, g.slot);
      }
    });
    return true;
  }

  bool drive(hashref dp) {
    if (!in_async_modules(dp)) return true;
    const gatepinflatconns_record* fanout = nullptr;
    get_gatepin_successors(dp.bucket, dp.slot, fanout, step_);
    pi_model pi;
    int settled = 0;
    if (ccs_) {
      settled = annotate_ccs(dp, fanout, pi);
      if (settled < 0) {
        // The annotator has reported the error and cleared the tables.
        clear_BFS_arrays();
        return false;
      }
    } else if (placementstate[step_] > 1) {
      if (annotator_.net_wirelength(table_, dp, fanout, step_) != 0) {
        clear_BFS_arrays();
        return false;
      }
      if (RCmode == RCMODE_PIMODEL && library.liblayerhash.built() && lowestmetalh != 0)
        pi = get_BB_HPWL_pi_model_parameters(lowestmetalh, lowestmetald, table_.loads(dp).net_hpwl);
    }
    if (!ccs_) {
      get_total_output_capacitance_longest(dp, fanout, uint8_t(corner_), step_);
      settled = annotate_output_gatepin_iterative_transition_longest(
          dp.bucket, dp.slot, corner_, step_, waveform_.risetimes.data(), pi.cnear, pi.r, pi.cfar,
          waveform_.risevalues.data(), waveform_.points, waveform_.falltimes.data(), waveform_.fallvalues.data(),
          waveform_.points);
    }
    hashref cell;
    const int dpin = get_gatepin_libindices(dp, cell, step_);
    const bool sequential = dpin >= 0 && cells_.get(cell).sequential();
    if (settled == 1 && (full_ || !sequential)) return true;
    const size_t n = fanout ? fanout->gatepins.size() : 0;
    for (size_t k = 0; k < n; ++k) {
      const int libpin = fanout->libpins[k];
      const hashref c = fanout->gatepins[k];
      hashref r = c;
      if (libpin >= 0 && !component_pin_gatepin(c, libpin, r, step_))
        return fail("ERROR: Cannot Find Reachable Component Input Gatepin %s.\n", component_pin_name(c, libpin, step_));
      if (!in_async_modules(r)) continue;
      reach(r, dp);
      if (libpin < 0) continue;
      const cell_facts& rc = cells_.get(d_.components[c].libcell);
      timing_annotate_successor_input_gatepin(table_, dp, r, rc.sequential() ? 1 : 0, step_, pi, 0, waveform_);
      for (const int o : rc.outputs) {
        hashref out;
        if (!output_gatepin(c, o, out)) continue;
        if (full_ && levels_) {
          llgatepinhash_record* e = level_entry(levels_, out);
          llgatepinhash_record* f = level_entry(levels_, r);
          if (e && f && e->level == 0) e->level = f->level;
        }
        insert_successoroutputgatepin(out.bucket, out.slot);
      }
    }
    return true;
  }

  // The CCS order: the load first, then the wirelength (0 without placement) and, in the
  // pi-model mode, the pi values from it; then the CCS step. 1 settled, 0 not, -1 failure.
  int annotate_ccs(hashref dp, const gatepinflatconns_record* fanout, pi_model& pi) {
    get_total_output_capacitance_longest(dp, fanout, uint8_t(corner_), step_);
    if (placementstate[step_] > 1) {
      if (annotator_.net_wirelength(table_, dp, fanout, step_) != 0) return -1;
    } else {
      table_.write_loads(dp).net_hpwl = 0;
    }
    if (RCmode == RCMODE_PIMODEL && library.liblayerhash.built() && lowestmetalh != 0)
      pi = get_BB_HPWL_pi_model_parameters(lowestmetalh, lowestmetald, table_.loads(dp).net_hpwl);
    return annotate_output_gatepin_iterative_transition_CCS(
        table_, dp, fanout, pi.cnear, pi.r, pi.cfar, corner_, step_, waveform_.risetimes.data(),
        waveform_.risevalues.data(), waveform_.points, waveform_.falltimes.data(), waveform_.fallvalues.data(),
        waveform_.points);
  }

  TimingTable& table_;
  int step_;
  int corner_;
  bool full_;
  bool ccs_;
  const DesignStep& d_;
  cell_facts_cache cells_;
  driver_waveforms waveform_;
  const driver_annotator& annotator_;
  level_table* levels_ = nullptr;
};

}  // namespace

int async_propagate_transition_iterative_BFS_longest(int step, int corner) {
  return CyclicSlews(step, corner, true).run({});
}

int incremental_async_propagate_transition_iterative_BFS_longest(int step, const std::vector<hashref>& start,
                                                                 int corner) {
  return CyclicSlews(step, corner, false).run(start);
}

int async_propagate_transition_iterative_BFS_CCS(TimingTable* table, int step, int corner) {
  if (table != &delaylongestgatepinhash && table != &delayshortestgatepinhash) {
    if (design[step].modules.valid(design[step].topmodule))
      print_info("INFO: Top-Level Module is %s.\n", design[step].modules.name(design[step].topmodule).c_str());
    print_error("ERROR: Invalid delaygatepinhash Pointer Specified!\n");
    return 0;
  }
  return CyclicSlews(step, corner, true, true).run({});
}

int async_propagate_transition_iterative_BFS_CCS_longest(int step, int corner) {
  if (!llgatepinhash) init_llgatepinhash(step);
  if (!delaylongestgatepinhash.at_step(step)) init_delaygatepinhash(delaylongestgatepinhash, step);
  return async_propagate_transition_iterative_BFS_CCS(&delaylongestgatepinhash, step, corner);
}

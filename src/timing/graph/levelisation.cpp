#include "timing/graph/levelisation.h"

#include <cstdio>
#include <vector>

#include "netlist/crossreferencing.h"
#include "netlist/design_tables.h"
#include "netlist/library_tables.h"
#include "netlist/netlist_names.h"
#include "netlist/successors.h"
#include "shell/messages.h"
#include "timing/graph/gatepin_heap.h"
#include "timing/graph/levels.h"
#include "timing/graph/pin_lookup.h"

namespace {

// One procedure serves both analyses; they differ in the level rule (the largest or the
// smallest stage count over the pins a gatepin is reached from) and in what they print.
//
// A breadth-first pass from the start points finds the reached gatepins, numbers them in the
// order found, keeps their successors (a start point or cell output: the component input pins
// its net reaches, one stage; an input pin of a cell that is not a flip-flop: the outputs of its
// cell, no stage) and counts their predecessors. A second pass expands each gatepin once, when
// its last predecessor is done (topological order), so a level is final when it is expanded: a
// levelling that re-expanded a pin each time its level rose would expand long cones once per
// rise. Gatepins left with predecessors to wait for lie on a combinational loop, which has no
// levels. The fan-outs come from the netlist's successor lists, walked once per gatepin and
// kept, which the other timing walks share.
class Levelisation {
 public:
  Levelisation(int step, bool shortest)
      : step_(step), shortest_(shortest), d_(design[step]), id_(SideTableKind::Gatepin, NONE, step) {}

  int64_t run() {
    if (!d_.gatepins.built() || !d_.modules.valid(d_.topmodule)) {
      print_error("ERROR: No Top-Level Module Found - Cannot Levelise.\n");
      return -1;
    }
    print_info("INFO: Top-Level Module is %s.\n", d_.modules.name(d_.topmodule).c_str());
    id_.build_like(d_.gatepins);
    const bool ok = seed() && discover() && level();
    id_.clear();
    if (!ok) {
      print_one_attr(0, COLOUR_RESET);
      if (shortest_)
        clear_lsgatepinhash();
      else
        clear_llgatepinhash();
      return -1;
    }
    if (shortest_)
      init_lsgatepinhash(step_);
    else
      init_llgatepinhash(step_);
    level_table& table = *(shortest_ ? lsgatepinhash : llgatepinhash);
    for (size_t i = 0; i < pins_.size(); ++i) {
      llgatepinhash_record& e = table[pins_[i]];
      e.level = level_[i];
      if (previous_[i] != NONE) e.previous_gatepin = pins_[previous_[i]];
    }
    hashref deepest = deepest_ == NONE ? hashref{} : pins_[deepest_];
    if (shortest_)
      insert_toplevel_POs_to_lsgatepinhash(step_, deepest);
    else
      insert_toplevel_POs_to_llgatepinhash(step_, deepest);
    const char* deepestname = d_.gatepins.valid(deepest) ? d_.gatepins.name(deepest).c_str() : "none";
    print_info(shortest_ ? "INFO: Shortest Path Level = %lu, Gatepin = %s\n" : "INFO: Longest Path Level = %lu, Gatepin = %s\n",
               (unsigned long)largest_, deepestname);
    if (!deepest.none()) {
      if (shortest_)
        dump_lsgatepinhashpath(deepest.bucket, deepest.slot, step_);
      else
        dump_llgatepinhashpath(deepest.bucket, deepest.slot, step_);
    }
    return int64_t(largest_);
  }

 private:
  static constexpr uint32_t NONE = ~uint32_t(0);
  enum Kind : uint8_t { DRIVER = 0, INPUT = 1 };

  uint32_t find(hashref g, Kind kind) {
    uint32_t& id = id_[g];
    if (id == NONE) {
      id = uint32_t(pins_.size());
      pins_.push_back(g);
      kind_.push_back(kind);
      waiting_.push_back(0);
    }
    return id;
  }

  // The start points in their order: the top-level inputs in port order, then the outputs of
  // the flip-flop cells.
  bool seed() {
    const ModuleRec& top = d_.modules[d_.topmodule];
    for (size_t p = 0; p < top.ports.size(); ++p) {
      if (top.ports[p].direction != PORT_INPUT) continue;
      hashref g;
      if (get_gatepin_from_component_or_moduleport(d_.topmodule, int(p), g, 1, step_) != 1 || !d_.gatepins.valid(g)) {
        print_error("ERROR: Cannot Find PI Gatepin %s.\n", join_name(d_.modules.name(d_.topmodule), top.ports[p].name).c_str());
        return false;
      }
      find(g, DRIVER);
    }
    d_.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
      if (!libcell_is_flipflop(sl.rec.libcell)) return;
      const libcell_record* cell = component_libcell(c, step_);
      for (size_t p = 0; cell && p < cell->pins.size(); ++p) {
        if (cell->pins[p].direction != LIBPIN_OUTPUT) continue;
        hashref g;
        if (!component_pin_gatepin(c, int(p), g, step_)) {
          print_warning("WARNING: Cannot Find Output Gatepin %s, Floating Output?\n",
                        component_pin_name(c, int(p), step_).c_str());
          continue;
        }
        find(g, DRIVER);
      }
    });
    starts_ = pins_.size();
    return true;
  }

  void add_edge(hashref to, Kind kind, uint32_t stage) {
    const uint32_t t = find(to, kind);
    edges_.push_back(Edge{t, stage});
    ++waiting_[t];
  }

  // What the walk needs of a library cell, looked up once per cell.
  struct CellInfo {
    bool known = false;
    bool flipflop = false;
    std::vector<int> outputs;  // library pin indices
  };
  const CellInfo& cell_info(hashref libcell) {
    static const CellInfo none{true, false, {}};
    if (libcell.none() || libcell.slot < 0 || libcell.slot >= HASHDEPTH) return none;
    const size_t key = size_t(libcell.bucket) * HASHDEPTH + size_t(libcell.slot);
    if (key >= cells_.size()) cells_.resize(key + 1);
    CellInfo& info = cells_[key];
    if (!info.known) {
      info.known = true;
      info.flipflop = libcell_is_flipflop(libcell);
      if (const libcell_record* cell = get_libcell(libcell.bucket, libcell.slot))
        for (size_t p = 0; p < cell->pins.size(); ++p)
          if (cell->pins[p].direction == LIBPIN_OUTPUT) info.outputs.push_back(int(p));
    }
    return info;
  }

  // A cell input found by a walk: the outputs of its cell are noted now, while the component's
  // record is at hand (bucket 0: a floating output, its slot the library pin).
  void note_outputs(uint32_t input, hashref component) {
    outfirst_.resize(pins_.size(), 0);
    outcount_.resize(pins_.size(), 0);
    outfirst_[input] = uint32_t(outputs_.size());
    const CellInfo& info = cell_info(d_.components[component].libcell);
    if (info.flipflop) return;  // flip-flops end the walk
    for (const int o : info.outputs) {
      hashref out;
      if (!component_pin_gatepin(component, o, out, step_)) out = hashref{0, o};
      outputs_.push_back(out);
      ++outcount_[input];
    }
  }

  // Breadth-first from the start points. Gatepins are numbered in the order found and expanded
  // in that order, so the successors of gatepin i are edges_[first_[i] .. first_[i + 1]).
  bool discover() {
    for (uint32_t i = 0; i < pins_.size(); ++i) {
      first_.push_back(uint32_t(edges_.size()));
      const hashref g = pins_[i];
      if (kind_[i] == INPUT) {
        for (uint32_t k = outfirst_[i]; k < outfirst_[i] + outcount_[i]; ++k) {
          const hashref out = outputs_[k];
          if (out.none()) {
            hashref c;
            get_component_from_gatepin(g, c, step_);
            print_warning("WARNING: Cannot Find Output Gatepin %s, Floating Output?\n",
                          component_pin_name(c, out.slot, step_).c_str());
            continue;
          }
          add_edge(out, DRIVER, 0);
        }
        continue;
      }
      // The walk lists every reached pin once.
      const gatepinflatconns_record* fanout = nullptr;
      get_gatepin_successors(g.bucket, g.slot, fanout, step_);
      if (!fanout) continue;
      for (size_t k = 0; k < fanout->gatepins.size(); ++k) {
        const int libpin = fanout->libpins[k];
        if (libpin < 0) continue;  // a top-level output
        const hashref c = fanout->gatepins[k];
        hashref q;
        if (!component_pin_gatepin(c, libpin, q, step_)) {
          print_error("ERROR: Cannot Find Reachable Component Input Gatepin %s.\n",
                      component_pin_name(c, libpin, step_).c_str());
          return false;
        }
        const size_t before = pins_.size();
        add_edge(q, INPUT, 1);
        if (pins_.size() > before) note_outputs(uint32_t(before), c);
      }
    }
    first_.push_back(uint32_t(edges_.size()));
    return true;
  }

  // Kahn's order: a gatepin is expanded when its last predecessor is done.
  bool level() {
    const size_t n = pins_.size();
    level_.assign(n, 0);
    previous_.assign(n, NONE);
    std::vector<uint8_t> levelled(n, 0);
    std::vector<uint32_t> ready;
    ready.reserve(n);
    for (uint32_t i = 0; i < starts_; ++i) {
      levelled[i] = 1;
      ready.push_back(i);
    }
    for (size_t r = 0; r < ready.size(); ++r) {
      const uint32_t i = ready[r];
      const uint32_t from = level_[i];
      if (kind_[i] == INPUT && from > largest_) {
        largest_ = from;
        deepest_ = i;
      }
      for (uint32_t k = first_[i]; k < first_[i + 1]; ++k) {
        const uint32_t t = edges_[k].to;
        const uint32_t candidate = from + edges_[k].stage;
        if (!levelled[t] || (shortest_ ? candidate < level_[t] : candidate > level_[t])) {
          levelled[t] = 1;
          level_[t] = candidate;
          previous_[t] = i;
        }
        if (--waiting_[t] == 0) ready.push_back(t);
      }
    }
    if (ready.size() == n) return true;
    for (uint32_t i = 0; i < n; ++i)
      if (waiting_[i] > 0) {
        print_error("ERROR: Combinational Loop Through Gatepin %s - Cannot Levelise.\n", d_.gatepins.name(pins_[i]).c_str());
        break;
      }
    return false;
  }

  struct Edge {
    uint32_t to;
    uint32_t stage;  // 1 across a net, 0 through a cell
  };

  int step_;
  bool shortest_;
  const DesignStep& d_;
  SideTable<uint32_t> id_;          // number of a reached gatepin, NONE otherwise
  std::vector<hashref> pins_;       // reached gatepins by number: start points first
  std::vector<uint8_t> kind_;
  std::vector<uint32_t> waiting_;   // predecessors not yet done
  std::vector<uint32_t> first_;     // successors of gatepin i: edges_[first_[i] .. first_[i + 1])
  std::vector<Edge> edges_;
  std::vector<uint32_t> level_;
  std::vector<uint32_t> previous_;  // number of the gatepin a level came from
  std::vector<uint32_t> outfirst_;  // a cell input's cell outputs: outputs_[outfirst_[i] .. + outcount_[i])
  std::vector<uint32_t> outcount_;
  std::vector<hashref> outputs_;
  std::vector<CellInfo> cells_;     // by library cell
  size_t starts_ = 0;
  uint64_t largest_ = 0;
  uint32_t deepest_ = NONE;
};

int copy_levels_to_toplevel_outputs(level_table* table, int step, hashref& deepest) {
  const DesignStep& d = design[step];
  if (!table || !d.modules.valid(d.topmodule)) return 0;
  const ModuleRec& top = d.modules[d.topmodule];
  for (size_t p = 0; p < top.ports.size(); ++p) {
    if (top.ports[p].direction != PORT_OUTPUT) continue;
    hashref port;
    if (get_gatepin_from_component_or_moduleport(d.topmodule, int(p), port, 1, step) != 1 || !d.gatepins.valid(port)) {
      print_error("ERROR: Cannot Find Module Port Gatepin %s!\n", join_name(d.modules.name(d.topmodule), top.ports[p].name).c_str());
      return -1;
    }
    const gatepinflatconns_record* drivers = nullptr;
    get_gatepin_predecessors(port.bucket, port.slot, drivers, step);
    if (!drivers) continue;
    for (size_t i = 0; i < drivers->gatepins.size(); ++i) {
      const int libpin = drivers->libpins[i];
      if (libpin < 0) continue;  // a top-level port
      const hashref c = drivers->gatepins[i];
      const libcell_record* cell = component_libcell(c, step);
      if (!cell || size_t(libpin) >= cell->pins.size() || cell->pins[size_t(libpin)].direction != LIBPIN_OUTPUT) continue;
      hashref driver;
      if (!component_pin_gatepin(c, libpin, driver, step)) {
        print_error("ERROR: Cannot Find Output Gatepin %s!\n", component_pin_name(c, libpin, step).c_str());
        return -1;
      }
      llgatepinhash_record* from = level_entry(table, driver);
      llgatepinhash_record* to = level_entry(table, port);
      if (!from || !to) continue;
      to->level = from->level;
      to->previous_gatepin = driver;
      if (!deepest.none() && deepest == from->previous_gatepin) deepest = port;
    }
  }
  return 0;
}

}  // namespace

int64_t levelise_longest_path(int step) { return Levelisation(step, false).run(); }
int64_t levelise_shortest_path(int step) { return Levelisation(step, true).run(); }

int insert_toplevel_POs_to_llgatepinhash(int step, hashref& deepest) {
  return copy_levels_to_toplevel_outputs(llgatepinhash.get(), step, deepest);
}
int insert_toplevel_POs_to_lsgatepinhash(int step, hashref& deepest) {
  return copy_levels_to_toplevel_outputs(lsgatepinhash.get(), step, deepest);
}

void clear_levelisation_data() {
  // The heap belongs to the levelisation's interface; the walk itself orders by predecessors.
  clear_gatepinheap();
  clear_gatepinheaplookup();
  clear_llgatepinhash();
  clear_lsgatepinhash();
}


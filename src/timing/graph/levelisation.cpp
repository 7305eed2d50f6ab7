#include "timing/graph/levelisation.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/netlist_names.h"
#include "netlist/connectivity/reachability.h"
#include "netlist/connectivity/successors.h"
#include "shell/messages.h"
#include "timing/graph/gatepin_heap.h"
#include "timing/graph/levels.h"
#include "timing/graph/pin_lookup.h"

namespace {

// One procedure serves both analyses; they differ in the level rule (the largest or the
// smallest stage count over the pins a gatepin is reached from) and in what they print.
//
// The netlist is first read into flat arrays indexed by record number: one pass over the
// components (their cells and outputs) and one over the gatepin records in memory order (what
// the walk asks of each pin, and the connection lists of the drivers). The fan-out of every
// driver whose wiring is its connection list alone becomes one edge array. A breadth-first pass
// from the start points then finds the reached gatepins and counts their predecessors (a start
// point or cell output reaches the component input pins of its net, one stage; an input pin of a
// cell that is not a flip-flop reaches the outputs of its cell, no stage). A second pass expands
// each gatepin once, when its last predecessor is done (topological order), so a level is final
// when it is expanded: a levelling that re-expanded a pin each time its level rose would expand
// long cones once per rise. Gatepins left with predecessors to wait for lie on a combinational
// loop, which has no levels.
//
// A driver whose wiring crosses module ports, nets or special nets takes the netlist's
// reachability walk (its successor lists); on a plain connection list that walk finds exactly
// the pins read here.
class Levelisation {
 public:
  Levelisation(int step, bool shortest) : step_(step), shortest_(shortest), d_(design[step]) {}

  int64_t run() {
    if (!d_.gatepins.built() || !d_.modules.valid(d_.topmodule)) {
      print_error("ERROR: No Top-Level Module Found - Cannot Levelise.\n");
      return -1;
    }
    print_info("INFO: Top-Level Module is %s.\n", d_.modules.name(d_.topmodule).c_str());
    read_components();
    read_gatepins();
    if (!(seed() && discover() && level())) {
      print_one_attr(0, COLOUR_RESET);
      if (shortest_)
        clear_lsgatepinhash();
      else
        clear_llgatepinhash();
      return -1;
    }
    hashref deepest = write_levels();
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
  static_assert(NONE == KeyedTable<GatepinRec>::NO_RECORD, "one mark for no number");

  // ---- the netlist as flat arrays ----

  // What the walk needs of a library cell, looked up once per cell.
  enum PinUse : uint8_t { OTHER_PIN = 0, LOAD_PIN = 1 };  // LOAD_PIN: an input that is no scan pin
  struct CellFacts {
    bool flipflop = false;
    std::vector<int> outputs;   // library pin indices
    std::vector<uint8_t> pins;  // PinUse by library pin
  };
  uint32_t cell_facts(hashref libcell) {
    const bool known = !libcell.none() && libcell.slot >= 0 && libcell.slot < HASHDEPTH;
    const size_t key = known ? size_t(libcell.bucket) * HASHDEPTH + size_t(libcell.slot) + 1 : 0;
    if (key >= cellindex_.size()) cellindex_.resize(key + 1, NONE);
    if (cellindex_[key] != NONE) return cellindex_[key];
    const uint32_t index = uint32_t(cells_.size());
    cellindex_[key] = index;
    cells_.emplace_back();
    CellFacts& f = cells_.back();
    if (known) {  // else an I/O pin stand-in: no pins
      f.flipflop = libcell_is_flipflop(libcell);
      if (const libcell_record* cell = get_libcell(libcell.bucket, libcell.slot))
        for (size_t p = 0; p < cell->pins.size(); ++p) {
          const libpin_record& pin = cell->pins[p];
          if (pin.direction == LIBPIN_OUTPUT) f.outputs.push_back(int(p));
          f.pins.push_back(pin.direction == LIBPIN_INPUT && !is_scanpinname(pin.name) ? LOAD_PIN : OTHER_PIN);
        }
    }
    return index;
  }

  // The gatepin of a component's library pin, as the cross references or the names give it
  // (bucket 0: none; whether it is used shows in its number).
  hashref pin_gatepin(hashref c, const ComponentRec& rec, int libpin) const {
    if (globalcrossreferencing == 1) return rec.pingatepin(libpin);
    hashref g;
    return component_pin_gatepin(c, libpin, g, step_) ? g : hashref{};
  }

  // The number of a used gatepin, NONE for anything else.
  uint32_t gatepin_number(hashref g) const {
    const uint32_t k = d_.gatepins.record_number(g);
    return k != NONE && (nodes_[k].state & USED) ? k : NONE;
  }

  struct CellOutput {
    hashref gatepin;  // bucket 0: floating
    int libpin;
  };
  struct ComponentFacts {
    uint32_t cell = NONE;      // NONE: no used component has this number
    uint32_t firstoutput = 0;  // its outputs: outputs_[firstoutput .. lastoutput), none for a flip-flop
    uint32_t lastoutput = 0;
  };

  // Components in table order: their cell, the outputs of the cells that are not flip-flops
  // (what an input of theirs leads to) and the flip-flop outputs (start points, in this order).
  void read_components() {
    components_.assign(d_.components.record_numbers(), ComponentFacts{});
    componentrefs_.assign(d_.components.record_numbers(), hashref{});
    d_.components.for_each_numbered([&](hashref c, uint32_t number, const KeyedSlot<ComponentRec>& sl) {
      ComponentFacts& cf = components_[number];
      componentrefs_[number] = c;
      cf.cell = cell_facts(sl.rec.libcell);
      cf.firstoutput = uint32_t(outputs_.size());
      const CellFacts& cell = cells_[cf.cell];
      for (const int o : cell.outputs)
        if (cell.flipflop)
          flipflopoutputs_.push_back(FlipflopOutput{pin_gatepin(c, sl.rec, o), c, o});
        else
          outputs_.push_back(CellOutput{pin_gatepin(c, sl.rec, o), o});
      cf.lastoutput = uint32_t(outputs_.size());
    });
  }

  // Gatepin records in memory order: what the walk asks of each pin, then the fan-out of the
  // plain drivers. Both passes read the records where they lie; the first run of a levelling
  // pays for every byte of fresh memory it writes, so nothing is copied that can be read again.
  void read_gatepins() {
    const bool xref = globalcrossreferencing == 1;
    const bool specialnets = reachablecomponentsusespecialnets == 1;
    const size_t n = d_.gatepins.record_numbers();
    nodes_.assign(n, Node{});
    size_t listed = 0;  // connection entries of the plain drivers: room for their fan-out
    d_.gatepins.for_each_record([&](uint32_t k, const KeyedSlot<GatepinRec>& sl) {
      if (sl.used != 1) return;
      const GatepinRec& r = sl.rec;
      Node& nd = nodes_[k];
      nd.state = USED;
      if (r.kind & GATEPIN_COMPONENT) {
        // What the walk finds at a component pin: a load when its cell has it as an input.
        const uint32_t c = d_.components.record_number(r.owner);
        if (c != NONE && components_[c].cell != NONE) {
          const CellFacts& cell = cells_[components_[c].cell];
          if (r.pinindex >= 0 && size_t(r.pinindex) < cell.pins.size() && cell.pins[size_t(r.pinindex)] == LOAD_PIN) {
            nd.state |= LOAD;
            nd.link = c;
          }
        }
      } else if (!r.owner.none()) {
        nd.state |= MODULE_PORT;
      }
      // The drivers of the levelling: cell outputs and top-level ports.
      const bool driver = (r.kind & GATEPIN_COMPONENT) ? (r.kind & GATEPIN_OUTPUT) != 0 : r.owner == d_.topmodule;
      if (driver && xref && r.net.none() && !(specialnets && !r.specialnet.none())) {
        nd.state |= PLAIN;
        listed += r.cons.size();
      }
    });
    // A gatepin named as a special net is walked into it.
    if (specialnets && specialnetnum(step_) != 0)
      d_.specialnets.for_each([&](hashref, const KeyedSlot<NetRec>& sl) {
        hashref g;
        if (!d_.gatepins.find(sl.name, g)) return;
        const uint32_t k = gatepin_number(g);
        if (k != NONE) nodes_[k].state &= uint8_t(~PLAIN);
      });
    plain_fanouts(listed);
    outputnumbers_.reserve(outputs_.size());
    for (const CellOutput& o : outputs_) outputnumbers_.push_back(gatepin_number(o.gatepin));
  }

  // The fan-out of every plain driver as gatepin numbers: the load pins of its connection list,
  // each once, in list order. A list that leads into a module port is left to the walk.
  void plain_fanouts(size_t listed) {
    const uint32_t n = uint32_t(nodes_.size());
    std::vector<uint32_t> seen;  // for long lists: the driver that last listed a gatepin
    fanfirst_.assign(size_t(n) + 1, 0);
    fanout_.reserve(listed);  // pages past the fan-out's end are never touched
    d_.gatepins.for_each_record([&](uint32_t k, const KeyedSlot<GatepinRec>& sl) {
      const uint32_t begin = uint32_t(fanout_.size());
      fanfirst_[k] = begin;
      if (!(nodes_[k].state & PLAIN)) return;
      const auto& cons = sl.rec.cons;
      const bool longlist = cons.size() > 16;
      if (longlist && seen.empty()) seen.assign(n, NONE);
      for (const hashref m : cons) {
        const uint32_t kn = d_.gatepins.record_number(m);
        if (kn == NONE || kn == k) continue;
        const uint8_t kind = nodes_[kn].state;
        if (kind & MODULE_PORT) {
          nodes_[k].state &= uint8_t(~PLAIN);
          fanout_.resize(begin);
          break;
        }
        if (!(kind & LOAD)) continue;  // also an unused slot
        // A pin listed twice is one load.
        if (longlist) {
          if (seen[kn] == k) continue;
          seen[kn] = k;
        } else if (std::find(fanout_.begin() + begin, fanout_.end(), kn) != fanout_.end()) {
          continue;
        }
        fanout_.push_back(kn);
      }
    });
    fanfirst_[n] = uint32_t(fanout_.size());
  }

  // ---- the walk ----

  enum NodeState : uint8_t {
    USED = 1,      // a used gatepin
    PLAIN = 2,     // a driver, cross referenced, on no net or special net, whose connection list
                   // reaches only component pins: its fan-out is read from the edge array
    REACHED = 4,
    INPUT = 8,     // reached as a cell input (else as a start point or cell output)
    LEVELLED = 16,
    LOAD = 32,         // an input pin (no scan pin) of a component with a cell; link: the component
    MODULE_PORT = 64,  // a port of a module: a walk goes on through it
  };
  // Everything the two passes need of a gatepin, by its number.
  struct Node {
    uint32_t level = 0;
    uint32_t previous = NONE;  // number of the gatepin the level came from
    uint32_t waiting = 0;      // predecessors not yet done
    uint32_t link = NONE;      // an input: its component's number; a walked driver: its walked_ entry
                               // (once levelled, waiting and link hold the gatepin's hashref)
    uint8_t state = 0;
  };
  struct Walked {
    hashref gatepin;
    uint32_t first = 0, last = 0;  // its fan-out: walkedfanout_[first .. last)
  };
  struct FlipflopOutput {
    hashref gatepin;  // bucket 0: floating
    hashref component;
    int libpin;
  };

  // Gatepin k reached as a start point or cell output (ref() gives its hashref, for a walk) or
  // as an input of a component.
  template <class Ref>
  void reach_driver(uint32_t k, Ref&& ref) {
    Node& nd = nodes_[k];
    if (!(nd.state & REACHED)) {
      nd.state |= REACHED;
      queue_.push_back(k);
      if (!(nd.state & PLAIN)) {
        nd.link = uint32_t(walked_.size());
        walked_.push_back(Walked{ref()});
      }
    }
  }
  void reach_input(uint32_t k, uint32_t component) {
    Node& nd = nodes_[k];
    if (!(nd.state & REACHED)) {
      nd.state |= REACHED | INPUT;
      nd.link = component;
      queue_.push_back(k);
    }
  }

  // The start points in their order: the top-level inputs in port order, then the outputs of
  // the flip-flop cells.
  bool seed() {
    queue_.reserve(nodes_.size());  // pages past the reached gatepins are never touched
    const bool inputs = for_each_top_input_gatepin(step_, [&](size_t p, hashref g, bool found) {
      const uint32_t k = found ? gatepin_number(g) : NONE;
      if (k == NONE) {
        print_error("ERROR: Cannot Find PI Gatepin %s.\n",
                    join_name(d_.modules.name(d_.topmodule), d_.modules[d_.topmodule].ports[p].name).c_str());
        return false;
      }
      reach_driver(k, [&] { return g; });
      return true;
    });
    if (!inputs) return false;
    for (const FlipflopOutput& o : flipflopoutputs_) {
      const uint32_t k = gatepin_number(o.gatepin);
      if (k == NONE) {
        warn_missing_gatepin("Output", component_pin_name(o.component, o.libpin, step_), "Floating Output?");
        continue;
      }
      reach_driver(k, [&] { return o.gatepin; });
    }
    starts_ = queue_.size();
    return true;
  }

  // A walked driver's fan-out, resolved to gatepin numbers once.
  bool walk_driver(Walked& w) {
    w.first = uint32_t(walkedfanout_.size());
    const gatepinflatconns_record* fanout = nullptr;
    get_gatepin_successors(w.gatepin.bucket, w.gatepin.slot, fanout, step_);
    for (size_t e = 0; fanout && e < fanout->gatepins.size(); ++e) {
      const int libpin = fanout->libpins[e];
      if (libpin < 0) continue;  // a top-level output
      const hashref c = fanout->gatepins[e];
      hashref q;
      const uint32_t kq = component_pin_gatepin(c, libpin, q, step_) ? gatepin_number(q) : NONE;
      if (kq == NONE) {
        print_error("ERROR: Cannot Find Reachable Component Input Gatepin %s.\n",
                    component_pin_name(c, libpin, step_).c_str());
        return false;
      }
      walkedfanout_.push_back(kq);
      walkedcomponent_.push_back(d_.components.record_number(c));
    }
    w.last = uint32_t(walkedfanout_.size());
    return true;
  }

  // The successors of a reached gatepin, in their order: f(number, component of an input).
  template <class F>
  void for_each_successor(uint32_t k, F&& f) const {
    const Node& nd = nodes_[k];
    if (nd.state & INPUT) {
      if (nd.link == NONE) return;
      const ComponentFacts& cf = components_[nd.link];  // a flip-flop lists no outputs: it ends the walk
      for (uint32_t o = cf.firstoutput; o < cf.lastoutput; ++o)
        if (outputnumbers_[o] != NONE) f(outputnumbers_[o], NONE);
    } else if (nd.state & PLAIN) {
      for (uint32_t j = fanfirst_[k]; j < fanfirst_[k + 1]; ++j) f(fanout_[j], nodes_[fanout_[j]].link);
    } else {
      const Walked& w = walked_[nd.link];
      for (uint32_t j = w.first; j < w.last; ++j) f(walkedfanout_[j], walkedcomponent_[j]);
    }
  }

  // Breadth-first from the start points: every reached gatepin once, in the order found, with
  // the number of its predecessors.
  bool discover() {
    for (size_t q = 0; q < queue_.size(); ++q) {
      const uint32_t k = queue_[q];
      if (nodes_[k].state & INPUT) {
        const uint32_t c = nodes_[k].link;
        if (c == NONE) continue;
        for (uint32_t o = components_[c].firstoutput; o < components_[c].lastoutput; ++o) {
          const uint32_t t = outputnumbers_[o];
          if (t == NONE) {
            warn_missing_gatepin("Output", component_pin_name(componentrefs_[c], outputs_[o].libpin, step_), "Floating Output?");
            continue;
          }
          reach_driver(t, [&] { return outputs_[o].gatepin; });
          ++nodes_[t].waiting;
        }
        continue;
      }
      if (!(nodes_[k].state & PLAIN) && !walk_driver(walked_[nodes_[k].link])) return false;
      for_each_successor(k, [&](uint32_t t, uint32_t component) {
        reach_input(t, component);
        ++nodes_[t].waiting;
      });
    }
    return true;
  }

  // Kahn's order: a gatepin is expanded when its last predecessor is done.
  bool level() {
    std::vector<uint32_t> ready(queue_.begin(), queue_.begin() + long(starts_));
    ready.reserve(queue_.size());
    for (const uint32_t k : ready) nodes_[k].state |= LEVELLED;
    for (size_t r = 0; r < ready.size(); ++r) {
      const uint32_t k = ready[r];
      const Node& nd = nodes_[k];
      const bool input = nd.state & INPUT;
      if (input && nd.level > largest_) {
        largest_ = nd.level;
        deepest_ = k;
      }
      const uint32_t candidate = nd.level + (input ? 0 : 1);  // a net is a stage, a cell is not
      for_each_successor(k, [&](uint32_t t, uint32_t) {
        Node& nt = nodes_[t];
        if (!(nt.state & LEVELLED) || (shortest_ ? candidate < nt.level : candidate > nt.level)) {
          nt.state |= LEVELLED;
          nt.level = candidate;
          nt.previous = k;
        }
        if (--nt.waiting == 0) ready.push_back(t);
      });
    }
    if (ready.size() == queue_.size()) return true;
    for (const uint32_t k : queue_)
      if (nodes_[k].waiting > 0) {
        print_error("ERROR: Combinational Loop Through Gatepin %s - Cannot Levelise.\n",
                    d_.gatepins.name(d_.gatepins.refs_by_number()[k]).c_str());
        break;
      }
    return false;
  }

  // The levels into the table of the analysis; gives the deepest gatepin. A node's waiting count
  // and link are spent once the levels are known: they take its hashref, so that no separate
  // array of hashrefs is made (bucket numbers, like the table's slot positions, fit 32 bits).
  hashref write_levels() {
    d_.gatepins.for_each_number([&](hashref g, uint32_t k) {
      nodes_[k].waiting = uint32_t(g.bucket);
      nodes_[k].link = uint32_t(g.slot);
    });
    auto ref = [&](uint32_t k) { return hashref{nodes_[k].waiting, int(nodes_[k].link)}; };
    release();
    if (shortest_)
      init_lsgatepinhash(step_);
    else
      init_llgatepinhash(step_);
    // In table order: the table's storage is written front to back.
    level_table& table = *(shortest_ ? lsgatepinhash : llgatepinhash);
    d_.gatepins.for_each_number([&](hashref g, uint32_t k) {
      const Node& nd = nodes_[k];
      if (!(nd.state & REACHED)) return;
      llgatepinhash_record& e = table[g];
      e.level = nd.level;
      if (nd.previous != NONE) e.previous_gatepin = ref(nd.previous);
    });
    return deepest_ == NONE ? hashref{} : ref(deepest_);
  }

  // The edge arrays are not needed once the levels are known.
  void release() {
    std::vector<uint32_t>().swap(fanfirst_);
    std::vector<uint32_t>().swap(fanout_);
  }

  int step_;
  bool shortest_;
  const DesignStep& d_;
  // The netlist: cells, components and gatepins by record number.
  std::vector<CellFacts> cells_;
  std::vector<uint32_t> cellindex_;          // cells_ index by library cell key, NONE while not looked up
  std::vector<ComponentFacts> components_;
  std::vector<hashref> componentrefs_;       // by number, for messages
  std::vector<CellOutput> outputs_;          // of the cells that are not flip-flops
  std::vector<uint32_t> outputnumbers_;      // their gatepins' numbers, NONE for a floating one
  std::vector<FlipflopOutput> flipflopoutputs_;
  std::vector<uint32_t> fanfirst_;           // a plain driver's loads: fanout_[fanfirst_[k] .. fanfirst_[k + 1])
  std::vector<uint32_t> fanout_;             // gatepin numbers
  std::vector<Walked> walked_;
  std::vector<uint32_t> walkedfanout_;
  std::vector<uint32_t> walkedcomponent_;
  // The walk.
  std::vector<Node> nodes_;                  // by gatepin number
  std::vector<uint32_t> queue_;              // reached gatepins in the order found, start points first
  size_t starts_ = 0;
  uint32_t largest_ = 0;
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
      if (!deepest.none() && deepest == hashref(from->previous_gatepin)) deepest = port;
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


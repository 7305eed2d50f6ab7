#include "timing/graph/case_analysis.h"

#include <cstdio>
#include <string>
#include <unordered_set>

#include "netlist/design/design_state.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/netlist_names.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/visit_marks.h"
#include "shell/messages.h"
#include "timing/graph/bfs_frontiers.h"
#include "timing/graph/levels.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/boolean_expression.h"
#include "timing/library/cell_function.h"
#include "timing/library/timing_library.h"

std::vector<case_analysis_constant> constantPIs;

namespace {

// Per analysis, the pins that never switch though their value is unknown: the outputs of
// combinational cells whose every input is constant or itself never switches, and the pins they
// drive. Filled by the constant propagation, emptied with the table's constants.
using pin_set = std::unordered_set<hashref, hashref_hash>;
pin_set& still_pins(const TimingTable& table) {
  static pin_set longest, shortest;
  return table.longest() ? longest : shortest;
}
void on_timing_table_event(TimingTable& table, TimingTableEvent, int) { pin_set().swap(still_pins(table)); }
[[maybe_unused]] const bool registered = add_timing_table_listener(on_timing_table_event);

bool tied_value(char v) { return v != 'x' && v != 'd'; }

int celltype_of(hashref libcell) {
  const timinghash_slot* ts = libcell.none() ? nullptr : timing_cell(libcell.bucket, libcell.slot);
  return ts ? ts->celltype : CELLTYPE_COMBINATIONAL;
}

// A leaf's value from its text: a constant, or the constant of the component's pin of that name
// (a don't care read as unknown). False when the pin has no gatepin (its name in `missing`).
bool leaf_value(const TimingTable& table, hashref component, exprtree_node* leaf, int step, std::string& missing) {
  const int constant = expr_constant_value(leaf->text);
  if (constant >= 0) {
    leaf->value = constant ? '1' : '0';
    return true;
  }
  hashref g;
  if (!component_named_pin_gatepin(component, leaf->text, g, step) || !table.in_range(g)) {
    missing = join_name(design[step].components.name(component), leaf->text);
    return false;
  }
  const char v = table[g].constant_value;
  leaf->value = v == 'd' ? 'x' : v;
  return true;
}

// Walks the seeds' successors level by level.
class ConstantPropagation {
 public:
  ConstantPropagation(TimingTable& table, int step, int corner)
      : table_(table), step_(step), corner_(corner), d_(design[step]) {}

  int run() {
    print_info("INFO: Top-Level Module is %s.\n",
               d_.modules.valid(d_.topmodule) ? d_.modules.name(d_.topmodule).c_str() : "none");
    // Every pin starts unknown: a constant removed since the last propagation (or a don't care
    // it caused) must not stay behind.
    // By the bucket index alone: reading every gatepin record for its use cost a cache miss a
    // pin, and the timing records then come in the order they lie.
    // The timing records lie at the gatepins' record numbers, which the sweep has at hand.
    d_.gatepins.for_each_number([&](hashref g, uint32_t k) {
      if (d_.gatepins.valid(g) && table_.in_range(g)) table_.at_number(k).constant_value = 'x';
    });
    init_gatepinhashv(step_);
    init_BFS_arrays();
    if (table_.longest())
      init_llgatepinhash(step_);
    else
      init_lsgatepinhash(step_);
    if (seed() != 0) return -1;
    replace_current_with_successors_BFS_arrays();
    if (walk() != 0) return -1;
    clear_gatepinhashv();
    clear_BFS_arrays();
    table_.boolconstantsstate = 2;
    return 0;
  }

 private:
  void set(hashref g, char value) {
    table_[g].constant_value = value;
    insert_successoroutputgatepin(g.bucket, g.slot);
  }

  int seed() {
    // The constant nets of every module read from the netlist.
    std::string name;
    bool failed = false;
    d_.modules.for_each([&](hashref, const KeyedSlot<ModuleRec>& sl) {
      if (failed || sl.rec.physicalcontainer != 0) return;
      for (const char* c : {"1'b0", "1'b1"}) {
        name = join_name(sl.name, c);
        hashref g;
        if (!d_.gatepins.find(name, g) || !table_.in_range(g)) {
          gatepin_error(table_, step_, "ERROR: Cannot Find Reachable Component Input Gatepin %s.\n", name.c_str());
          failed = true;
          return;
        }
        set(g, c[3]);
      }
    });
    if (failed) return -1;
    // Tie cells.
    d_.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
      if (failed) return;
      const int type = celltype_of(sl.rec.libcell);
      if (type != CELLTYPE_CONSTANT0 && type != CELLTYPE_CONSTANT1) return;
      const libcell_record* cell = component_libcell(c, step_);
      for (size_t p = 0; cell && p < cell->pins.size(); ++p) {
        if (cell->pins[p].direction != LIBPIN_OUTPUT) continue;
        hashref g;
        if (!component_pin_gatepin(c, int(p), g, step_) || !table_.in_range(g)) {
          gatepin_error(table_, step_, "ERROR: Cannot Find Reachable Component Output Gatepin %s.\n",
                        component_pin_name(c, int(p), step_).c_str());
          failed = true;
          return;
        }
        set(g, type == CELLTYPE_CONSTANT0 ? '0' : '1');
      }
    });
    if (failed) return -1;
    for (const case_analysis_constant& k : constantPIs)
      if (k.step == step_ && d_.gatepins.valid(k.gatepin) && table_.in_range(k.gatepin)) {
        set(k.gatepin, k.value);
        queue_outputs_of_input(k.gatepin);
      }
    return 0;
  }

  // A constant given on a component's input pin (get_pins names one) is evaluated through its
  // cell as one that reached the pin over a net: the cell's outputs are looked at.
  void queue_outputs_of_input(hashref g) {
    hashref libcell, component;
    const int libpin = get_gatepin_libindices(g, libcell, step_);
    if (libpin < 0 || get_component_from_gatepin(g, component, step_) != 1) return;
    const libcell_record* cell = component_libcell(component, step_);
    if (!cell || size_t(libpin) >= cell->pins.size() || cell->pins[size_t(libpin)].direction != LIBPIN_INPUT) return;
    revisit_outputs(component, false);
  }

  // The outputs of a combinational component, queued to be evaluated again (with warn, an
  // output without a gatepin is said).
  void revisit_outputs(hashref c, bool warn) {
    if (celltype_of(d_.components[c].libcell) == CELLTYPE_SEQUENTIAL) return;
    const libcell_record* cell = component_libcell(c, step_);
    for (size_t o = 0; cell && o < cell->pins.size(); ++o) {
      if (cell->pins[o].direction != LIBPIN_OUTPUT) continue;
      hashref out;
      if (!component_pin_gatepin(c, int(o), out, step_)) {
        if (warn) warn_missing_gatepin("Output", component_pin_name(c, int(o), step_), "Floating Output?");
        continue;
      }
      insert_successoroutputgatepin(out.bucket, out.slot);
    }
  }

  // A pin takes a constant; the cell behind it is evaluated again only when its value changed
  // (re-evaluating a cell whose inputs are unchanged gives the same outputs, and expanding it
  // once per path into it would be exponential on reconvergent logic).
  int walk() {
    do {
      uint64_t b;
      int s;
      while (get_currentoutputgatepin(b, s) == 1) {
        const hashref p{b, s};
        if (is_clocktree_flag(table_[p].constraint_flag)) continue;
        char v = 0;
        if (calculate_output_gatepin_constant_value(table_, p, corner_, step_, v) != 0) return -1;
        if (v != '0' && v != '1') {
          if (never_switches(p) && !still(p)) mark_still(p);
          continue;
        }
        delaygatepinhash_record& rec = table_[p];
        rec.constant_value = v;
        rec.false_path_bits |= v == '0' ? 2 : 1;
        rec.constraint_flag = CONSTRAINT_NONE;
        const gatepinflatconns_record* successors = nullptr;
        get_gatepin_successors(b, s, successors, step_);
        if (!successors) continue;
        for (size_t k = 0; k < successors->gatepins.size(); ++k) {
          const int libpin = successors->libpins[k];
          hashref q = successors->gatepins[k];
          if (libpin >= 0) {
            const hashref c = q;
            if (!component_pin_gatepin(c, libpin, q, step_) || !table_.in_range(q))
              return gatepin_error(table_, step_, "ERROR: Cannot Find Reachable Component Input Gatepin %s.\n",
                                   component_pin_name(c, libpin, step_).c_str());
          } else if (!table_.in_range(q)) {
            continue;
          }
          delaygatepinhash_record& r = table_[q];
          const bool changed = r.constant_value != v;
          r.constant_value = v;
          r.false_path_bits = 3;
          r.constraint_flag = CONSTRAINT_NONE;
          if (libpin < 0 || !changed) continue;
          revisit_outputs(successors->gatepins[k], true);
        }
      }
    } while (replace_current_with_successors_BFS_arrays() > 0);
    return 0;
  }

  bool still(hashref g) const { return still_pins(table_).count(g) != 0; }

  // A combinational cell output of unknown value whose inputs are all constant or still.
  bool never_switches(hashref out) {
    hashref component;
    hashref libcell;
    if (get_gatepin_libindices(out, libcell, step_) < 0 || get_component_from_gatepin(out, component, step_) != 1)
      return false;
    if (celltype_of(libcell) != CELLTYPE_COMBINATIONAL) return false;
    const libcell_record* cell = component_libcell(component, step_);
    if (!cell) return false;
    bool inputs = false;
    for (size_t p = 0; p < cell->pins.size(); ++p) {
      if (cell->pins[p].direction != LIBPIN_INPUT) continue;
      hashref g;
      if (!component_pin_gatepin(component, int(p), g, step_) || !table_.in_range(g)) return false;
      if (!tied_value(table_[g].constant_value) && !still(g)) return false;
      inputs = true;
    }
    return inputs;
  }

  // A still output and the pins it drives; the cells behind those pins are looked at again.
  void mark_still(hashref out) {
    pin_set& pins = still_pins(table_);
    pins.insert(out);
    const gatepinflatconns_record* successors = nullptr;
    get_gatepin_successors(out.bucket, out.slot, successors, step_);
    if (!successors) return;
    for (size_t k = 0; k < successors->gatepins.size(); ++k) {
      const int libpin = successors->libpins[k];
      hashref q = successors->gatepins[k];
      if (libpin >= 0) {
        if (!component_pin_gatepin(q, libpin, q, step_)) continue;
      }
      if (!table_.in_range(q) || !pins.insert(q).second || libpin < 0) continue;
      revisit_outputs(successors->gatepins[k], false);
    }
  }

  TimingTable& table_;
  int step_;
  int corner_;
  const DesignStep& d_;
};

}  // namespace

bool gatepin_can_switch(const TimingTable& table, hashref g) { return gatepin_can_switch(table, g, table[g]); }

bool gatepin_can_switch(const TimingTable& table, hashref g, const delaygatepinhash_record& r) {
  if (tied_value(r.constant_value)) return false;
  const pin_set& pins = still_pins(table);
  return pins.empty() || pins.count(g) == 0;
}

bool table_has_still_pins(const TimingTable& table) { return !still_pins(table).empty(); }

void insert_constant_PI_to_case_analysis(int step, hashref gatepin, char value) {
  constantPIs.push_back(case_analysis_constant{step, gatepin, value});
  delaylongestgatepinhash.boolconstantsstate = 1;
  delayshortestgatepinhash.boolconstantsstate = 1;
}

void clear_case_analysis() { std::vector<case_analysis_constant>().swap(constantPIs); }

void clear_case_analysis_of_step(int step) {
  std::vector<case_analysis_constant> kept;
  for (const case_analysis_constant& k : constantPIs)
    if (k.step != step) kept.push_back(k);
  constantPIs.swap(kept);
}

int propagate_constants(TimingTable& table, int step, int corner) {
  if (!table.at_step(step) || verilogloaded[step] != 1) return 0;
  return ConstantPropagation(table, step, corner).run();
}

int calculate_output_gatepin_constant_value(TimingTable& table, hashref gatepin, int /*corner*/, int step,
                                            char& value) {
  value = 0;
  if (!table.exists() || !table.in_range(gatepin)) return 0;
  const DesignStep& d = design[step];
  hashref libcell;
  const int libpin = get_gatepin_libindices(gatepin, libcell, step);
  hashref component;
  if (libpin < 0 || get_component_from_gatepin(gatepin, component, step) != 1) {
    value = table[gatepin].constant_value;
    return 0;
  }
  switch (celltype_of(libcell)) {
    case CELLTYPE_CONSTANT0: value = '0'; return 0;
    case CELLTYPE_CONSTANT1: value = '1'; return 0;
    case CELLTYPE_SEQUENTIAL: return 0;
    default: break;
  }
  const libcell_record* cell = get_libcell(libcell.bucket, libcell.slot);
  const timinghash_pin_record* pin = timing_pin(libcell.bucket, libcell.slot, 0, libpin);
  if (!cell || !pin) return 0;

  if (pin->coverinputcount > 0) {
    // The inputs tied to their constants, in literal order (the cell's input pins).
    const int n = pin->coverinputcount;
    std::vector<hashref> inputs;
    pce_cube tied = 0;
    for (size_t p = 0; p < cell->pins.size() && int(inputs.size()) < n; ++p) {
      if (cell->pins[p].direction != LIBPIN_INPUT) continue;
      hashref g;
      if (!component_pin_gatepin(component, int(p), g, step) || !table.in_range(g))
        return gatepin_error(table, step, "ERROR: Cannot Find PI Gatepin %s.\n",
                             component_pin_name(component, int(p), step).c_str());
      const char v = table[g].constant_value;
      const int code = v == '1' ? pce1 : v == '0' ? pce0 : (v == 'x' || v == 'd') ? pcedc : pcevoid;
      tied = pce_set_field(tied, int(inputs.size()), code);
      inputs.push_back(g);
    }
    std::vector<unsigned char> dontcares;
    char out = 'x';
    const bool free = get_constants_and_true_dont_cares_with_tied_inputs_from_positional_cubes(out, pin->cover, tied,
                                                                                               n, dontcares);
    for (size_t k = 0; k < inputs.size(); ++k) {
      const bool dontcare = free ? dontcares[k] == 1 : pce_field(tied, int(k)) == pcedc;
      if (dontcare) table[inputs[k]].constant_value = 'd';
    }
    value = out;
    return 0;
  }

  if (pin->function) {
    ExprTree tree;
    if (tree.parse(*pin->function) != 0) return 0;
    std::string missing;
    for (exprtree_node* leaf : tree.leaves)
      if (!leaf_value(table, component, leaf, step, missing))
        return gatepin_error(table, step, "ERROR: Cannot Find PI Gatepin %s.\n", missing.c_str());
    value = evaluate_boolean_expression_tree_output(tree.root);
    propagate_boolean_expression_tree_dont_cares(tree.root);
    for (exprtree_node* leaf : tree.leaves) {
      if (leaf->value != 'd' || expr_constant_value(leaf->text) >= 0) continue;
      hashref g;
      if (!component_named_pin_gatepin(component, leaf->text, g, step) || !table.in_range(g))
        return gatepin_error(table, step, "ERROR: Cannot Find Gatepin %s.\n",
                             join_name(d.components.name(component), leaf->text).c_str());
      table[g].constant_value = 'd';
    }
    return 0;
  }
  return 0;
}

int calculate_when_constant_value(TimingTable& table, const char* when, hashref component, int step, char& value) {
  value = 0;
  if (!table.exists() || !when || !design[step].components.valid(component)) return 0;
  ExprTree tree;
  if (tree.parse(when) != 0) return 0;
  std::string missing;
  for (exprtree_node* leaf : tree.leaves)
    if (!leaf_value(table, component, leaf, step, missing))
      return gatepin_error(table, step, "ERROR: Cannot Find PI Gatepin %s.\n", missing.c_str());
  value = evaluate_boolean_expression_tree_output(tree.root);
  return 0;
}

int arc_sense_under_constants(const TimingTable& table, const timinghash_arccontainer_record& arc,
                              hashref component, hashref libcell, int outpin, int step) {
  if (arc.timingtype != TIMINGTYPE_COMBINATIONAL || arc.timingsense != TSENSE_NON_UNATE) return arc.timingsense;
  const libcell_record* cell = libcell.none() ? nullptr : get_libcell(libcell.bucket, libcell.slot);
  const timinghash_pin_record* pin = cell ? timing_pin(libcell.bucket, libcell.slot, 0, outpin) : nullptr;
  if (!pin || pin->coverinputcount <= 0) return arc.timingsense;
  // The other inputs at their constants (literals in the order of the cell's input pins); a
  // don't care or an unknown value leaves its input free.
  const int n = pin->coverinputcount;
  pce_cube tied = pce_universe(n);
  int literal = -1, inputs = 0;
  bool any = false;
  for (size_t p = 0; p < cell->pins.size() && inputs < n; ++p) {
    if (cell->pins[p].direction != LIBPIN_INPUT) continue;
    const int k = inputs++;
    if (int(p) == arc.relatedpin) {
      literal = k;
      continue;
    }
    hashref g;
    if (!component_pin_gatepin(component, int(p), g, step) || !table.in_range(g)) continue;
    const char v = table[g].constant_value;
    if (v != '0' && v != '1') continue;
    tied = pce_set_field(tied, k, v == '1' ? pce1 : pce0);
    any = true;
  }
  if (!any || literal < 0) return arc.timingsense;
  switch (tied_input_unateness(pin->cover, tied, n, literal)) {
    case UNATE_POSITIVE: return TSENSE_POSITIVE;
    case UNATE_NEGATIVE: return TSENSE_NEGATIVE;
    case UNATE_DONTCARE: return ARC_SENSE_NONE;
    default: return arc.timingsense;
  }
}

void dump_constant_gatepins(const TimingTable& table, int step) {
  print_info("INFO: Constant Gatepins List: ");
  print_divider_line();
  if (!table.at_step(step)) return;
  design[step].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
    const char v = table[g].constant_value;
    if (v == '0') printf("Gatepin %s, Value 1'b0\n", sl.name.c_str());
    if (v == '1') printf("Gatepin %s, Value 1'b1\n", sl.name.c_str());
  });
}

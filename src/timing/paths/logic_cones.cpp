#include "timing/paths/logic_cones.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/visit_marks.h"
#include "shell/messages.h"
#include "timing/graph/pin_lookup.h"
#include "timing/library/timing_library.h"
#include "timing/propagation/forward_propagation.h"

namespace {

// One cone walk. Marks are private to the walk; a gatepin enters the cone exactly when it is
// marked. `schedule` decides when a gatepin is expanded (breadth first, or by level).
class ConeWalk {
 public:
  ConeWalk(bool backward, hashref_list& cone, int step) : backward_(backward), cone_(cone), step_(step) {
    marks_.init(step);
  }
  ~ConeWalk() { marks_.clear(); }

  std::function<void(hashref)> schedule;

  // Seeds the walk from its start gatepin.
  void seed(hashref g) {
    hashref cell, component;
    const int pin = get_gatepin_libindices(g, cell, step_);
    if (pin < 0 || get_component_from_gatepin(g, component, step_) != 1) {
      if (get_topmoduleport_index_from_gatepin(g, step_) >= 0) {
        // A top-level port: crossed only from inside the design.
        if (toplevel_port_direction(g, step_) == (backward_ ? PORT_OUTPUT : PORT_INPUT))
          schedule(g);
        else
          add(g);
      } else {
        // A port of a lower module lies on a net: its cone is that of the net.
        schedule(g);
      }
      return;
    }
    const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
    const int direction = lc && size_t(pin) < lc->pins.size() ? lc->pins[size_t(pin)].direction : LIBPIN_UNKNOWN;
    if (direction == (backward_ ? LIBPIN_INPUT : LIBPIN_OUTPUT)) {
      schedule(g);
    } else if (direction == (backward_ ? LIBPIN_OUTPUT : LIBPIN_INPUT)) {
      add(g);
      if (!cell_is_flipflop(cell)) cross(component, cell);
    }
  }

  // Expands one scheduled gatepin; false when the walk must stop (its error line printed).
  bool visit(hashref x) {
    if (marks_.get(x)) return true;
    add(x);
    const gatepinflatconns_record* list = nullptr;
    if (backward_)
      get_gatepin_predecessors(x.bucket, x.slot, list, step_);
    else
      get_gatepin_successors(x.bucket, x.slot, list, step_);
    if (!list) return true;
    for (size_t i = 0; i < list->gatepins.size(); ++i) {
      const hashref entry = list->gatepins[i];
      const int libpin = list->libpins[i];
      hashref y = entry;
      if (libpin >= 0 && !component_pin_gatepin(entry, libpin, y, step_)) {
        // A connection the gatepin table does not hold: the cone cannot be trusted, but the
        // design and its timing are intact, so only this walk ends.
        print_error(backward_ ? "ERROR: Cannot Find Predecessor Gatepin %s.\n" : "ERROR: Cannot Find Successor Gatepin %s.\n",
                    component_pin_name(entry, libpin, step_).c_str());
        return false;
      }
      if (marks_.get(y)) continue;
      add(y);
      if (libpin < 0) continue;
      const hashref cell = design[step_].components[entry].libcell;
      if (!cell_is_flipflop(cell)) cross(entry, cell);
    }
    return true;
  }

 private:
  void add(hashref g) {
    cone_.push_back(g);
    marks_.mark(g);
  }

  // Schedules the cell's pins on the far side of the cell.
  void cross(hashref component, hashref cell) {
    const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
    if (!lc) return;
    const int wanted = backward_ ? LIBPIN_INPUT : LIBPIN_OUTPUT;
    for (size_t p = 0; p < lc->pins.size(); ++p) {
      if (lc->pins[p].direction != wanted) continue;
      hashref y;
      if (!component_pin_gatepin(component, int(p), y, step_)) {
        print_warning(backward_ ? "WARNING: Cannot Find Input Gatepin %s, Floating Input?\n"
                                : "WARNING: Cannot Find Output Gatepin %s, Floating Output?\n",
                      component_pin_name(component, int(p), step_).c_str());
        continue;
      }
      schedule(y);
    }
  }

  bool backward_;
  hashref_list& cone_;
  int step_;
  VisitMarks marks_;
};

// The breadth-first walk; the cone in discovery order, empty after an abort.
void breadth_first_cone(bool backward, hashref start, hashref_list& cone, int step) {
  ConeWalk walk(backward, cone, step);
  std::vector<hashref> queue;
  walk.schedule = [&queue](hashref g) { queue.push_back(g); };
  walk.seed(start);
  for (size_t i = 0; i < queue.size(); ++i) {
    if (!walk.visit(queue[i])) {
      cone.clear();
      return;
    }
  }
}

bool known_table(const TimingTable& table) {
  return &table == &delaylongestgatepinhash || &table == &delayshortestgatepinhash;
}

void get_cone(bool backward, const TimingTable& table, hashref start, hashref_list& cone, bool sortbylevel, int step) {
  if (!known_table(table)) return;
  hashref_list found;
  breadth_first_cone(backward, start, found, step);
  if (found.empty()) return;
  if (sortbylevel) sort_gatepins_by_level_and_name(analysis_level_table(table), found, step);
  print_info(backward ? "INFO: Getting Backward Logic Cone to Gatepin %s\n" : "INFO: Getting Forward Logic Cone from Gatepin %s\n",
             design[step].gatepins.name(start).c_str());
  cone = std::move(found);
}

void dump_cone(bool backward, const TimingTable& table, hashref start, bool constants, int step) {
  if (!known_table(table)) return;
  if (table.boolconstantsstate != 2) {
    print_error("ERROR: Boolean Constants Information NOT Found!\n");
    return;
  }
  hashref_list cone;
  breadth_first_cone(backward, start, cone, step);
  if (cone.empty()) return;
  const level_table* levels = analysis_level_table(table);
  sort_gatepins_by_level_and_name(levels, cone, step);
  const auto& gatepins = design[step].gatepins;
  print_info(backward ? "INFO: Dumping Logic Cone to Gatepin %s\n" : "INFO: Dumping Logic Cone from Gatepin %s\n",
             gatepins.name(start).c_str());
  for (size_t i = 0; i < cone.size(); ++i) {
    const uint64_t level = gatepin_level(levels, cone[i]);
    if (i == 0 || level != gatepin_level(levels, cone[i - 1])) {
      print_divider_line();
      printf("Level: %lu\n", (unsigned long)level);
    }
    printf("Gatepin: %s", gatepins.name(cone[i]).c_str());
    const char value = constants && table.in_range(cone[i]) ? table[cone[i]].constant_value : 0;
    if (value == '0' || value == '1' || value == 'x' || value == 'z')
      printf(", Value 1'b%c\n", value);
    else
      printf("\n");
  }
}

}  // namespace

level_table* analysis_level_table(const TimingTable& table) {
  return (table.longest() ? llgatepinhash : lsgatepinhash).get();
}

uint64_t analysis_deepest_level(const TimingTable& table) { return table.longest() ? maxlllevel : maxlslevel; }

uint64_t gatepin_level(const level_table* levels, hashref g) {
  const llgatepinhash_record* r = levels ? level_entry(const_cast<level_table*>(levels), g) : nullptr;
  return r ? r->level : 0;
}

void sort_gatepins_by_level_and_name(const level_table* levels, hashref_list& list, int step) {
  const auto& gatepins = design[step].gatepins;
  struct keyed {
    uint64_t level;
    const char* name;
    hashref g;
  };
  std::vector<keyed> keys;
  keys.reserve(list.size());
  for (hashref g : list) keys.push_back({gatepin_level(levels, g), gatepins.name(g).c_str(), g});
  std::sort(keys.begin(), keys.end(), [](const keyed& a, const keyed& b) {
    return a.level != b.level ? a.level < b.level : std::strcmp(a.name, b.name) < 0;
  });
  for (size_t i = 0; i < keys.size(); ++i) list[i] = keys[i].g;
}

void get_backward_logic_cone_to_gatepin(const TimingTable& table, hashref start, hashref_list& cone, bool sortbylevel,
                                        int step) {
  get_cone(true, table, start, cone, sortbylevel, step);
}

void get_forward_logic_cone_from_gatepin(const TimingTable& table, hashref start, hashref_list& cone, bool sortbylevel,
                                         int step) {
  get_cone(false, table, start, cone, sortbylevel, step);
}

void get_backward_logic_cone_to_gatepin_levelised(const TimingTable& table, hashref start, hashref_list& cone,
                                                  int step) {
  print_info("INFO: Getting Backward Logic Cone Levelised to Gatepin %s\n", design[step].gatepins.name(start).c_str());
  if (!known_table(table)) return;
  const level_table* levels = analysis_level_table(table);
  if (!levels) return;
  // Pending gatepins per level; `current` is the level being visited (above every level while
  // seeding). A gatepin whose level was already visited joins the current one.
  std::vector<std::vector<hashref>> pending(analysis_deepest_level(table) + 1);
  uint64_t current = UINT64_MAX;
  hashref_list found;
  ConeWalk walk(true, found, step);
  walk.schedule = [&](hashref g) {
    const uint64_t level = std::min(gatepin_level(levels, g), current);
    if (level >= pending.size()) pending.resize(level + 1);
    pending[level].push_back(g);
  };
  walk.seed(start);
  for (uint64_t l = pending.size(); l-- > 0;) {
    current = l;
    // Entries appended to this level while it is visited are visited too.
    for (size_t i = 0; i < pending[l].size(); ++i) {
      if (!walk.visit(pending[l][i])) return;
    }
    std::vector<hashref>().swap(pending[l]);
  }
  for (hashref g : found) cone.push_back(g);
}

void dump_backward_logic_cone_constants_to_gatepin(const TimingTable& table, hashref start, bool constants, int step) {
  dump_cone(true, table, start, constants, step);
}

void dump_forward_logic_cone_constants_from_gatepin(const TimingTable& table, hashref start, bool constants, int step) {
  dump_cone(false, table, start, constants, step);
}

bool cell_is_flipflop(hashref libcell) {
  if (timinghash_exists()) {
    const timinghash_slot* t = timing_cell(libcell.bucket, libcell.slot);
    return t && t->celltype == CELLTYPE_SEQUENTIAL;
  }
  return libcell_is_flipflop(libcell);
}

bool cell_is_flipflop_group(hashref libcell) {
  if (timinghash_exists()) {
    const timinghash_slot* t = timing_cell(libcell.bucket, libcell.slot);
    return t && t->celltype == CELLTYPE_SEQUENTIAL && (t->seqgroup.type == SEQ_FF || t->seqgroup.type == SEQ_FF_BANK || t->seqgroup.type == SEQ_NONE);
  }
  return libcell_is_flipflop(libcell);
}


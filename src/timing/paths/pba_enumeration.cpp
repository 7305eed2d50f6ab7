#include "timing/paths/pba_enumeration.h"

#include <algorithm>
#include <cstdio>

#include "io/output_file.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/record_table.h"
#include "netlist/connectivity/successors.h"
#include "shell/messages.h"
#include "timing/graph/pin_lookup.h"
#include "timing/library/timing_library.h"
#include "timing/paths/logic_cones.h"
#include "timing/paths/path_enumeration.h"

using path = timing_path;
using point = timingpath_point_record;

namespace {

// One int per gatepin record of the step.
class PinBits {
 public:
  explicit PinBits(int step) { bits_.build_like(design[step].gatepins); }
  int get(hashref g) const { return bits_[g]; }
  void set(hashref g, int b) {
    if (bits_.has(g)) bits_[g] |= b;
  }
  void clear(hashref g, int b) {
    if (bits_.has(g)) bits_[g] &= ~b;
  }

 private:
  RecordTable<int, GatepinRec> bits_;
};

bool create_file(const std::string& file) {
  if (file.empty()) return true;
  OutputFile out;
  if (!out.open(file)) {
    print_error("ERROR: Cannot Open File %s!\n", file.c_str());
    return false;
  }
  return out.commit("paths");
}

void sort_by_slack(std::vector<path>& paths) {
  std::stable_sort(paths.begin(), paths.end(),
                   [](const path& a, const path& b) { return a.back().slack < b.back().slack; });
}

class PbaWalk {
 public:
  PbaWalk(const pba_request& r, std::vector<path>& paths, const PinBits* cones, bool throughgiven)
      : r_(r), paths_(paths), cones_(cones), throughgiven_(throughgiven), marks_(r.step), ends_(r.step) {
    for (hashref e : r.ends) ends_.set(e, 1);
  }

  // Walks every path from one seed point; false after an error.
  bool walk(const point& seed) {
    std::vector<node>& stack = stack_;
    stack.assign(1, node());
    stack[0].pt = seed;
    stack[0].mode = cones_ && throughgiven_ ? 1 : 0;
    while (!stack.empty()) {
      node& n = stack.back();
      if (!n.expanded) {
        n.expanded = true;
        marks_.set(n.pt.gatepin, 1);
        if (!expand(n, stack.size() == 1)) {
          if (error_) return false;
          pop(stack);
          continue;
        }
      }
      // The alternative direction of the last stage, then the next choice.
      int index = -1, mode = 0;
      if (n.alternative >= 0) {
        index = n.alternative;
        mode = 1;
        n.alternative = -1;
      } else {
        while (n.next < n.children.size()) {
          const size_t i = n.next++;
          if (eligible(n.children[i], n.mode)) {
            index = int(i);
            break;
          }
        }
      }
      if (index < 0) {
        pop(stack);
        continue;
      }
      node child;
      child.pt.gatepin = n.children[size_t(index)];
      int nonunate = -1;
      if (timing_annotate_from_gatepin_to_gatepin(*r_.table, child.pt, nonunate, mode, r_.corner, r_.step, n.pt) != 1) {
        print_warning("ERROR: Cannot Time Annotate gatepin %s!\n", design[r_.step].gatepins.name(child.pt.gatepin).c_str());
        return false;
      }
      if (mode == 0 && nonunate == 1) n.alternative = index;
      child.mode = cones_ && n.mode == 1 && (cones_->get(child.pt.gatepin) & PBA_THROUGH_POINT) ? 0 : n.mode;
      stack.push_back(std::move(child));
    }
    return true;
  }

 private:
  struct node {
    point pt;
    std::vector<hashref> children;
    size_t next = 0;
    int alternative = -1;  // a child to time again in its other direction
    int mode = 0;          // logic cones: 1 while no through pin was entered
    bool expanded = false;
  };

  void pop(std::vector<node>& stack) {
    marks_.clear(stack.back().pt.gatepin, 1);
    stack.pop_back();
  }

  bool eligible(hashref c, int mode) const {
    if (marks_.get(c) & 1) return false;
    if (!cones_) return true;
    const int b = cones_->get(c);
    return mode == 0 ? (b & PBA_END_CONE) != 0 : (b & PBA_END_CONE) && (b & PBA_THROUGH_CONE);
  }

  bool complete(const node& n) const {
    if (cones_) return n.mode == 0;
    if (r_.throughs.empty()) return true;
    for (hashref t : r_.throughs)
      if (marks_.get(t) & 1) return true;
    return false;
  }

  // Records a finished path, or lists the node's choices; false for a node that ends here.
  bool expand(node& n, bool seed) {
    const int step = r_.step;
    const bool end = cones_ ? (cones_->get(n.pt.gatepin) & PBA_END_POINT) != 0 : ends_.get(n.pt.gatepin) != 0;
    if (end) {
      if (complete(n) && !seed) record();
      return false;
    }
    hashref cell, component;
    const int pin = get_gatepin_libindices(n.pt.gatepin, cell, step);
    const bool componentpin = pin >= 0 && get_component_from_gatepin(n.pt.gatepin, component, step) == 1;
    if (!seed && !componentpin) return false;
    const libcell_record* lc = componentpin ? get_libcell(cell.bucket, cell.slot) : nullptr;
    const int direction = lc && size_t(pin) < lc->pins.size() ? lc->pins[size_t(pin)].direction : LIBPIN_UNKNOWN;
    if (!componentpin || direction == LIBPIN_OUTPUT) {
      const gatepinflatconns_record* list = nullptr;
      get_gatepin_successors(n.pt.gatepin.bucket, n.pt.gatepin.slot, list, step);
      for (size_t i = 0; list && i < list->gatepins.size(); ++i) {
        hashref c = list->gatepins[i];
        if (list->libpins[i] >= 0 && !component_pin_gatepin(list->gatepins[i], list->libpins[i], c, step)) {
          print_warning("ERROR: Cannot Find Gatepin %s!\n",
                        component_pin_name(list->gatepins[i], list->libpins[i], step).c_str());
          error_ = true;
          return false;
        }
        n.children.push_back(c);
      }
      return true;
    }
    if (direction != LIBPIN_INPUT) return false;
    if (!seed && cell_is_flipflop(cell)) return false;
    for (size_t p = 0; p < lc->pins.size(); ++p) {
      if (lc->pins[p].direction != LIBPIN_OUTPUT) continue;
      hashref c;
      if (!component_pin_gatepin(component, int(p), c, step)) {
        print_warning(cones_ ? "WARNING: Cannot Find Output Gatepin %s, Floating Output?\n"
                             : "WARNING: Cannot Find Output Gatepin %s.\n",
                      component_pin_name(component, int(p), step).c_str());
        continue;
      }
      n.children.push_back(c);
    }
    return true;
  }

  // The path on the stack, checked at its end; kept (with slack 0) when the check fails, left out
  // when its end checks only the other edge (no timing path).
  void record() {
    path p;
    p.reserve(stack_.size());
    for (const node& n : stack_) p.push_back(n.pt);
    const int checked = check_timing_path_setup_hold(*r_.table, p, r_.corner, r_.step);
    if (checked == 0) return;
    if (checked != 1) {
      const auto& gatepins = design[r_.step].gatepins;
      print_error("ERROR: Cannot Calculate Path %lu: (%s -> %s) Slack!\n", (unsigned long)paths_.size(),
                  gatepins.name(p.front().gatepin).c_str(), gatepins.name(p.back().gatepin).c_str());
    }
    paths_.push_back(std::move(p));
  }

  std::vector<node> stack_;
  const pba_request& r_;
  std::vector<path>& paths_;
  const PinBits* cones_;
  bool throughgiven_;
  PinBits marks_;
  PinBits ends_;
  bool error_ = false;
};

}  // namespace

namespace {

// Whether a flip-flop's clock pin launches its outputs on its fall: its clock-to-output arcs
// are falling_edge ones (a cell clocked on the falling edge).
bool launches_on_fall(hashref g, int corner, int step) {
  hashref cell;
  const int libpin = get_gatepin_libindices(g, cell, step);
  const libcell_record* lc = libpin >= 0 ? get_libcell(cell.bucket, cell.slot) : nullptr;
  if (!lc || size_t(libpin) >= lc->pins.size() || lc->pins[size_t(libpin)].direction != LIBPIN_INPUT) return false;
  for (size_t o = 0; o < lc->pins.size(); ++o) {
    if (lc->pins[o].direction != LIBPIN_OUTPUT) continue;
    const timinghash_pin_record* tp = timing_pin(cell.bucket, cell.slot, corner, int(o));
    for (int k = 0; tp && k < tp->containercount(); ++k) {
      const timinghash_arccontainer_record& c = tp->containers[size_t(k)];
      if (c.relatedpin != libpin) continue;
      if (c.timingtype == TIMINGTYPE_FALLING_EDGE) return true;
      if (c.timingtype == TIMINGTYPE_RISING_EDGE) return false;
    }
  }
  return false;
}

// The seeds of a start point: its rise arrival and slew (a flip-flop clocked on the falling
// edge: its clock pin's fall), and for a top-level input its fall too.
std::vector<point> seeds_of(const TimingTable& table, hashref g, int corner, int step) {
  std::vector<point> seeds;
  const delaygatepinhash_record& r = table[g];
  point rise;
  rise.gatepin = g;
  rise.arrival = r.rise_arrival;
  rise.transition = r.rise_transition;
  rise.direction = 'r';
  hashref component;
  if (get_component_from_gatepin(g, component, step) == 1 && launches_on_fall(g, corner, step)) {
    rise.arrival = r.fall_arrival;
    rise.transition = r.fall_transition;
    rise.direction = 'f';
  }
  seeds.push_back(rise);
  if (get_component_from_gatepin(g, component, step) != 1) {
    point fall = rise;
    fall.arrival = r.fall_arrival;
    fall.transition = r.fall_transition;
    fall.direction = 'f';
    seeds.push_back(fall);
  }
  return seeds;
}

// The table for the walks; a missing one is made (and no start point will pass).
const TimingTable* prepare(const pba_request& r) {
  if (!r.table) {
    TimingTable& made = r.longest ? delaylongestgatepinhash : delayshortestgatepinhash;
    if (!made.at_step(r.step)) init_delaygatepinhash(made, r.step);
  }
  return r.table;
}

// Sets (or clears) a cone's bits: the root bit on the root, the cone bit on its backward cone.
void mark_cone(const TimingTable& table, PinBits& bits, hashref root, int rootbit, bool set, int step) {
  const int conebit = rootbit == PBA_END_POINT ? PBA_END_CONE : PBA_THROUGH_CONE;
  hashref_list cone;
  get_backward_logic_cone_to_gatepin_levelised(table, root, cone, step);
  if (set) {
    bits.set(root, rootbit);
    for (hashref g : cone) bits.set(g, conebit);
  } else {
    bits.clear(root, rootbit);
    for (hashref g : cone) bits.clear(g, conebit);
  }
}

}  // namespace

int get_timing_paths_exhaustive(const pba_request& r, std::vector<path>& paths) {
  if (!create_file(r.file)) return -1;
  const TimingTable* table = prepare(r);
  const auto& gatepins = design[r.step].gatepins;
  std::vector<point> seeds;
  for (hashref s : r.starts) {
    if (check_gatepin_is_timingpath_startpoint(table, s, r.step) != 1) {
      print_error("ERROR: Specified -from Gatepin %s is NOT Start Point gatepin!\n", gatepins.name(s).c_str());
      return -1;
    }
    for (const point& p : seeds_of(*table, s, r.corner, r.step)) seeds.push_back(p);
  }
  for (hashref e : r.ends) {
    if (check_gatepin_is_timingpath_endpoint(e, r.step) != 1) {
      print_error("ERROR: Specified -to Gatepin %s is NOT End Point gatepin!\n", gatepins.name(e).c_str());
      return -1;
    }
  }
  if (!table) return 1;
  pba_request request = r;
  request.table = table;
  PbaWalk walk(request, paths, nullptr, false);
  for (const point& seed : seeds)
    if (!walk.walk(seed)) {
      sort_by_slack(paths);
      return -1;
    }
  sort_by_slack(paths);
  return 1;
}

int get_timing_paths_using_logic_cones(const pba_request& r, std::vector<path>& paths) {
  if (!create_file(r.file)) return -1;
  const TimingTable* table = prepare(r);
  const auto& gatepins = design[r.step].gatepins;
  std::vector<point> seeds;
  for (hashref s : r.starts) {
    if (check_gatepin_is_timingpath_startpoint(table, s, r.step) != 1) {
      print_error("ERROR: Specified -from Gatepin %s is NOT Timing Startpoint gatepin! Abort PBA!\n",
                  gatepins.name(s).c_str());
      return -1;
    }
    for (const point& p : seeds_of(*table, s, r.corner, r.step)) seeds.push_back(p);
  }
  for (hashref e : r.ends) {
    if (check_gatepin_is_timingpath_endpoint(e, r.step) != 1) {
      print_error("ERROR: Specified -to Gatepin %s is NOT Timing Endpoint gatepin! Abort PBA!\n",
                  gatepins.name(e).c_str());
      return -1;
    }
  }
  if (!table) return 1;
  pba_request request = r;
  request.table = table;
  PinBits bits(r.step);
  for (hashref t : r.throughs) mark_cone(*table, bits, t, PBA_THROUGH_POINT, true, r.step);
  auto run = [&] {
    PbaWalk walk(request, paths, &bits, !r.throughs.empty());
    for (const point& seed : seeds)
      if (!walk.walk(seed)) return;
  };
  if (r.conemode == 1) {
    printf("DEBUG: Perform PBA using Logic Cones to all specified timing endpoints simultaneously.\n");
    for (hashref e : r.ends) mark_cone(*table, bits, e, PBA_END_POINT, true, r.step);
    run();
  } else {
    printf("DEBUG: Perform PBA using Logic Cones to one specified timing endpoint at a time.\n");
    for (hashref e : r.ends) {
      mark_cone(*table, bits, e, PBA_END_POINT, true, r.step);
      run();
      mark_cone(*table, bits, e, PBA_END_POINT, false, r.step);
    }
  }
  // A failing walk has printed why; the paths found stand.
  sort_by_slack(paths);
  return 1;
}

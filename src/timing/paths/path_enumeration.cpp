#include "timing/paths/path_enumeration.h"

#include <cstdio>
#include <vector>

#include "io/output_file.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/visit_marks.h"
#include "shell/messages.h"
#include "timing/graph/pin_lookup.h"
#include "timing/paths/logic_cones.h"
#include "timing/reports/timing_endpoints.h"

namespace {

// One int per gatepin record of a step, zero at the start.
class GatepinFlags {
 public:
  explicit GatepinFlags(int step) : table_(design[step].gatepins), flags_(table_.record_numbers(), 0) {}
  int get(hashref g) const {
    const uint32_t k = table_.record_number(g);
    return k < flags_.size() ? flags_[k] : 0;
  }
  void set(hashref g, int bits) {
    const uint32_t k = table_.record_number(g);
    if (k == KeyedTable<GatepinRec>::NO_RECORD) return;
    if (k >= flags_.size()) flags_.resize(size_t(k) + 1, 0);
    flags_[k] |= bits;
  }
  void clear(hashref g, int bits) {
    const uint32_t k = table_.record_number(g);
    if (k < flags_.size()) flags_[k] &= ~bits;
  }

 private:
  const KeyedTable<GatepinRec>& table_;
  std::vector<int> flags_;
};

// The fast search's cones: the end point's, then those of the through pins inside it.
void propagate_pba_backward_logic_cone_info(const TimingTable& table, GatepinFlags& bits,
                                            const std::vector<hashref>& through, hashref end, int step) {
  bits.set(end, PBA_END_POINT);
  hashref_list cone;
  get_backward_logic_cone_to_gatepin_levelised(table, end, cone, step);
  for (hashref g : cone) bits.set(g, PBA_END_CONE);
  for (hashref t : through) {
    const bool inside = bits.get(t) & PBA_END_CONE;
    bits.set(t, PBA_THROUGH_POINT);
    if (!inside) continue;
    hashref_list tcone;
    get_backward_logic_cone_to_gatepin_levelised(table, t, tcone, step);
    for (hashref g : tcone) bits.set(g, PBA_THROUGH_CONE);
  }
}

struct path_node {
  hashref g;
  std::vector<hashref> candidates;
  size_t next = 0;
  int mode = 0;  // fast search: 1 while no through pin has been entered
  bool expanded = false;
};

class PathSearch {
 public:
  PathSearch(const path_search_request& r, std::vector<gatepin_path>& paths, bool fast)
      : r_(r), paths_(paths), fast_(fast), marks_(r.step), bits_(r.step) {}

  // The file holds every path found or, when the search fails, stays as it was.
  int run() {
    if (!r_.file.empty() && !out_.open(r_.file)) {
      print_error("ERROR: Cannot Open File %s!\n", r_.file.c_str());
      return -1;
    }
    const int rc = search();
    if (rc == 1 && !r_.file.empty() && !out_.commit("paths")) return -1;
    return rc;
  }

 private:
  int search() {
    const DesignStep& d = design[r_.step];
    const TimingTable* table = r_.table;
    if (!table) {
      TimingTable& made = r_.longest ? delaylongestgatepinhash : delayshortestgatepinhash;
      if (!made.at_step(r_.step)) init_delaygatepinhash(made, r_.step);
    }
    if (check_gatepin_is_timingpath_startpoint(table, r_.from, r_.step) != 1) {
      print_error("ERROR: Specified -from Gatepin %s is NOT Timing Path Start Point!\n", d.gatepins.name(r_.from).c_str());
      return -1;
    }
    if (check_gatepin_is_timingpath_endpoint(r_.to, r_.step) != 1) {
      print_error("ERROR: Specified -to Gatepin %s is NOT Timing Path End Point!\n", d.gatepins.name(r_.to).c_str());
      return -1;
    }
    int startmode = 0;
    if (fast_) {
      propagate_pba_backward_logic_cone_info(*table, bits_, r_.through, r_.to, r_.step);
      startmode = r_.through.empty() ? 0 : 1;
    }
    std::vector<path_node> path(1);
    path[0].g = r_.from;
    path[0].mode = startmode;
    while (!path.empty()) {
      path_node& n = path.back();
      if (!n.expanded) {
        n.expanded = true;
        marks_.set(n.g, 1);
        if (n.g == r_.to) {
          if (counts(n) && path.size() >= 2) report(path);
          pop(path);
          continue;
        }
        if (!candidates(n, path.size() == 1)) {
          if (error_) return -1;
          // A start pin that is no input, output or port: nothing to follow.
          if (path.size() == 1) break;
          pop(path);
          continue;
        }
      }
      // The next eligible candidate, or back one step.
      bool advanced = false;
      while (n.next < n.candidates.size()) {
        const hashref c = n.candidates[n.next++];
        if (!eligible(c, n.mode)) continue;
        path_node child;
        child.g = c;
        child.mode = fast_ && n.mode == 1 && (bits_.get(c) & PBA_THROUGH_POINT) ? 0 : n.mode;
        path.push_back(std::move(child));
        advanced = true;
        break;
      }
      if (!advanced) pop(path);
    }
    return 1;
  }

  bool counts(const path_node& end) const {
    if (fast_) return end.mode == 0;
    if (r_.through.empty()) return true;
    for (hashref t : r_.through)
      if (marks_.get(t) & 1) return true;
    return false;
  }

  bool eligible(hashref c, int mode) const {
    if (marks_.get(c) & 1) return false;
    if (!fast_) return true;
    const int b = bits_.get(c);
    return mode == 0 ? (b & PBA_END_CONE) != 0 : (b & PBA_END_CONE) && (b & PBA_THROUGH_CONE);
  }

  void pop(std::vector<path_node>& path) {
    marks_.clear(path.back().g, 1);
    path.pop_back();
  }

  // Fills the node's candidates; false for a dead end (or after an error, error_ set).
  bool candidates(path_node& n, bool start) {
    const int step = r_.step;
    hashref cell, component;
    const int pin = get_gatepin_libindices(n.g, cell, step);
    const bool componentpin = pin >= 0 && get_component_from_gatepin(n.g, component, step) == 1;
    const libcell_record* lc = componentpin ? get_libcell(cell.bucket, cell.slot) : nullptr;
    const int direction = lc && size_t(pin) < lc->pins.size() ? lc->pins[size_t(pin)].direction : LIBPIN_UNKNOWN;
    if (!componentpin || direction == LIBPIN_OUTPUT) {
      const gatepinflatconns_record* list = nullptr;
      get_gatepin_successors(n.g.bucket, n.g.slot, list, step);
      if (!list) return true;
      for (size_t i = 0; i < list->gatepins.size(); ++i) {
        const int libpin = list->libpins[i];
        if (libpin < 0) continue;  // top-level ports end no search
        hashref c;
        if (!component_pin_gatepin(list->gatepins[i], libpin, c, step)) {
          print_warning("ERROR: Cannot Find Gatepin %s!\n", component_pin_name(list->gatepins[i], libpin, step).c_str());
          error_ = true;
          return false;
        }
        n.candidates.push_back(c);
      }
      return true;
    }
    if (direction != LIBPIN_INPUT) return false;
    // A flip-flop is crossed only from the start point (clock to outputs).
    if (!start && cell_is_flipflop_group(cell)) return false;
    for (size_t p = 0; p < lc->pins.size(); ++p) {
      if (lc->pins[p].direction != LIBPIN_OUTPUT) continue;
      hashref c;
      if (!component_pin_gatepin(component, int(p), c, step)) {
        warn_missing_gatepin("Output", component_pin_name(component, int(p), step), "Floating Output?");
        continue;
      }
      n.candidates.push_back(c);
    }
    return true;
  }

  void report(const std::vector<path_node>& path) {
    const auto& gatepins = design[r_.step].gatepins;
    const auto& from = gatepins.name(r_.from);
    const auto& to = gatepins.name(r_.to);
    print_info("INFO: Path %lu: (%s -> %s)\n", (unsigned long)number_, from.c_str(), to.c_str());
    gatepin_path p;
    p.reserve(path.size());
    for (const path_node& n : path) p.push_back(n.g);
    if (FILE* f = out_.get()) {
      fprintf(f, "Path %lu: (%s -> %s)\n", (unsigned long)number_, from.c_str(), to.c_str());
      fprint_divider_line(f);
      for (hashref g : p) fprintf(f, "\t%s\n", gatepins.name(g).c_str());
      fprint_divider_line(f);
    }
    paths_.push_back(std::move(p));
    ++number_;
  }

  const path_search_request& r_;
  std::vector<gatepin_path>& paths_;
  bool fast_;
  GatepinFlags marks_;  // bit 1: on the current path
  GatepinFlags bits_;   // the fast search's cone bits
  uint64_t number_ = 1;
  bool error_ = false;
  OutputFile out_;
};

}  // namespace

int get_from_through_to_gatepin_paths_full(const path_search_request& request, std::vector<gatepin_path>& paths) {
  return PathSearch(request, paths, false).run();
}

int get_from_through_to_gatepin_paths(const path_search_request& request, std::vector<gatepin_path>& paths) {
  return PathSearch(request, paths, true).run();
}

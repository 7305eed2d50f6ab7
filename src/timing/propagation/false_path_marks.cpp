#include "timing/propagation/false_path_marks.h"

#include <map>
#include <set>
#include <vector>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/successors.h"
#include "shell/messages.h"
#include "timing/graph/bfs_frontiers.h"
#include "timing/graph/false_paths.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"

namespace {

constexpr int FROM_BITS = FROM_CANDIDATE_RISE | FROM_CANDIDATE_FALL;
constexpr int TO_BITS = TO_CANDIDATE_RISE | TO_CANDIDATE_FALL;

bool sequential_component(hashref component, int step) {
  const hashref lc = design[step].components[component].libcell;
  const timinghash_slot* ts = lc.none() ? nullptr : timing_cell(lc.bucket, lc.slot);
  return ts && ts->celltype == CELLTYPE_SEQUENTIAL;
}

// The receivers of the pin's net take the same candidate bits.
void mark_fanout(TimingTable& table, hashref g, int bits, int step) {
  const gatepinflatconns_record* fanout = nullptr;
  get_gatepin_successors(g.bucket, g.slot, fanout, step);
  if (!fanout) return;
  for (size_t k = 0; k < fanout->gatepins.size(); ++k) {
    hashref r = fanout->gatepins[k];
    if (fanout->libpins[k] >= 0 && !component_pin_gatepin(fanout->gatepins[k], fanout->libpins[k], r, step)) continue;
    if (table.in_range(r)) table[r].false_path_bits |= uint8_t(bits);
  }
}

int refuse(const char* format, hashref g, int step) {
  print_error(format, design[step].gatepins.name(g).c_str());
  return -1;
}

}  // namespace

int insert_false_path_gatepin(TimingTable& table, hashref g, int bits, int step) {
  if (!design[step].gatepins.valid(g)) {
    print_warning("ERROR: Cannot Find Component Gatepin!\n");
    return -1;
  }
  // The hold requests are applied to the hold analysis as the setup ones to the setup analysis:
  // their pins are checked and marked alike.
  hashref cell, component;
  const int libpin = get_gatepin_libindices(g, cell, step);
  const int port = libpin < 0 ? toplevel_port_direction(g, step) : PORT_UNKNOWN;
  if (libpin < 0 && port == PORT_UNKNOWN) {
    print_warning("ERROR: Cannot Find Component Gatepin!\n");
    return -1;
  }
  if (!table.at_step(step)) init_delaygatepinhash(table, step);
  table[g].false_path_bits |= uint8_t(bits);
  const char* startpoint = "ERROR: Gatepin %s is NOT a Timing Path Startpoint!\n";
  const char* endpoint = "ERROR: Gatepin %s is NOT a Timing Path Endpoint!\n";
  if (libpin >= 0) {
    const bool sequential =
        get_component_from_gatepin(g, component, step) == 1 && sequential_component(component, step);
    if (get_libcell(cell.bucket, cell.slot)->pins[size_t(libpin)].direction == LIBPIN_OUTPUT) {
      if ((bits & FROM_BITS) && !sequential) return refuse(startpoint, g, step);
      if (bits & TO_BITS) return refuse(endpoint, g, step);
      mark_fanout(table, g, bits, step);
    } else {
      if ((bits & TO_BITS) && !sequential) return refuse(endpoint, g, step);
      if (bits & FROM_BITS) return refuse(startpoint, g, step);
    }
  } else if (port == PORT_INPUT) {
    if (bits & TO_BITS) return refuse(endpoint, g, step);
    mark_fanout(table, g, bits, step);
  } else if (bits & FROM_BITS) {
    return refuse(startpoint, g, step);
  }
  return 1;
}

namespace {

// The candidate marks of one entry of an accepted request, as insert_false_path_gatepin
// left them: the pin's own bits and, for a pin that drives a net (a cell output, a top-level
// input) and ends no path, its receivers' too. A pin an edit has removed since is passed over.
void mark_entry(TimingTable& table, const falsepath_entry& e, int step) {
  const hashref g = e.gatepin;
  if (!design[step].gatepins.valid(g) || !table.in_range(g)) return;
  table[g].false_path_bits |= uint8_t(e.bits);
  if (e.bits & TO_BITS) return;
  hashref cell;
  const int libpin = get_gatepin_libindices(g, cell, step);
  const bool drives = libpin >= 0 ? get_libcell(cell.bucket, cell.slot)->pins[size_t(libpin)].direction == LIBPIN_OUTPUT
                                  : toplevel_port_direction(g, step) == PORT_INPUT;
  if (drives) mark_fanout(table, g, e.bits, step);
}

// A pin's candidate bits of one kind become its false bits: rise candidate -> false rise,
// fall candidate -> false fall. Only an exact candidate word converts; a pin that also
// carries other marks keeps them and loses them at the masking.
void convert(TimingTable& table, const std::vector<falsepath_entry>& entries, int risebit, int fallbit) {
  for (const falsepath_entry& e : entries) {
    if (!table.in_range(e.gatepin)) continue;
    uint8_t& word = table[e.gatepin].false_path_bits;
    if (word == risebit) word = FALSE_RISE;
    else if (word == fallbit) word = FALSE_FALL;
    else if (word == (risebit | fallbit)) word = FALSE_RISE | FALSE_FALL;
  }
}

// The pins whose every path is a path of one request of start, through and end lists (two kinds
// or more): every start point behind such a pin is a start of the request (or it has none), every
// end point ahead of it an end (or it has none), and every path through it passes a through pin
// (when it has some) before it or after it. Taking such a pin out of timing removes false paths
// and nothing else; a false path on which no pin is of that kind (one that shares every pin with
// true paths) stays timed, which is never optimistic.
class exclusive_pins {
 public:
  exclusive_pins(const falsepathrequests_record& r, int step) : step_(step) {
    for (const falsepath_entry& e : r.from) from_.insert(e.gatepin);
    for (const falsepath_entry& e : r.through) through_.insert(e.gatepin);
    for (const falsepath_entry& e : r.to) to_.insert(e.gatepin);
  }

  // Every such pin, from the cone ahead of the start pins (behind the end pins without them).
  std::vector<hashref> find() {
    std::vector<hashref> out;
    const bool forward = !from_.empty();
    std::vector<hashref> frontier(forward ? from_.begin() : to_.begin(), forward ? from_.end() : to_.end());
    std::set<hashref> seen(frontier.begin(), frontier.end());
    while (!frontier.empty()) {
      const hashref g = frontier.back();
      frontier.pop_back();
      if (!design[step_].gatepins.valid(g)) continue;
      if (all_in(g, false, from_) && all_in(g, true, to_) &&
          (through_.empty() || passes(g, false) || passes(g, true)))
        out.push_back(g);
      for (const hashref n : neighbours(g, forward))
        if (seen.insert(n).second) frontier.push_back(n);
    }
    return out;
  }

 private:
  enum : uint8_t { BUSY = 1, NO, YES };
  struct pin_kind {
    bool component = false, output = false, sequential = false;
    hashref owner;  // the component of a component pin
    int port = PORT_UNKNOWN;
  };

  pin_kind kind(hashref g) const {
    pin_kind k;
    hashref cell;
    const int libpin = get_gatepin_libindices(g, cell, step_);
    if (libpin >= 0 && get_component_from_gatepin(g, k.owner, step_) == 1) {
      k.component = true;
      k.output = get_libcell(cell.bucket, cell.slot)->pins[size_t(libpin)].direction == LIBPIN_OUTPUT;
      k.sequential = sequential_component(k.owner, step_);
    } else {
      k.port = toplevel_port_direction(g, step_);
    }
    return k;
  }
  // A start point (forward false: walking back) or an end point (walking forward).
  bool terminal(hashref g, bool forward) const {
    const pin_kind k = kind(g);
    if (!k.component) return forward ? k.port == PORT_OUTPUT : k.port == PORT_INPUT || k.port == PORT_INOUT;
    return k.sequential && (forward ? !k.output : k.output);
  }
  // The pins of the component on the other side of a combinational cell.
  void across(const pin_kind& k, bool outputs, std::vector<hashref>& out) const {
    const libcell_record* cell = component_libcell(k.owner, step_);
    for (size_t o = 0; cell && o < cell->pins.size(); ++o) {
      const bool output = cell->pins[o].direction == LIBPIN_OUTPUT;
      if (output != outputs || cell->pins[o].direction == LIBPIN_UNKNOWN) continue;
      hashref p;
      if (component_pin_gatepin(k.owner, int(o), p, step_)) out.push_back(p);
    }
  }
  // The pins one step ahead of (forward) or behind a pin on its timing paths.
  std::vector<hashref> neighbours(hashref g, bool forward) const {
    std::vector<hashref> out;
    const pin_kind k = kind(g);
    if (terminal(g, forward)) return out;
    // Through a combinational cell: its outputs ahead of an input, its inputs behind an output.
    if (k.component && k.output != forward) {
      across(k, forward, out);
      return out;
    }
    // Along a net: its receivers ahead of its driver, its drivers behind a receiver.
    const gatepinflatconns_record* net = nullptr;
    if (forward)
      get_gatepin_successors(g.bucket, g.slot, net, step_);
    else
      get_gatepin_predecessors(g.bucket, g.slot, net, step_);
    for (size_t i = 0; net && i < net->gatepins.size(); ++i) {
      hashref p = net->gatepins[i];
      if (net->libpins[i] >= 0 && !component_pin_gatepin(net->gatepins[i], net->libpins[i], p, step_)) continue;
      if (p != g) out.push_back(p);
    }
    return out;
  }
  // Every terminal behind (forward false) or ahead of the pin is in `ends`; an empty set holds
  // every terminal. A pin met again on its own walk (a loop) counts as not.
  bool all_in(hashref g, bool forward, const std::set<hashref>& ends) {
    if (ends.empty()) return true;
    std::map<hashref, uint8_t>& memo = forward ? ahead_ : behind_;
    uint8_t& m = memo[g];
    if (m) return m == YES;
    m = BUSY;
    bool all = true;
    if (terminal(g, forward)) {
      all = ends.count(g) > 0;
    } else {
      for (const hashref n : neighbours(g, forward))
        if (!all_in(n, forward, ends)) {
          all = false;
          break;
        }
    }
    memo[g] = all ? YES : NO;
    return all;
  }
  // Every path behind (forward false) or ahead of the pin passes a through pin, the pin itself
  // included.
  bool passes(hashref g, bool forward) {
    std::map<hashref, uint8_t>& memo = forward ? through_ahead_ : through_behind_;
    uint8_t& m = memo[g];
    if (m) return m == YES;
    m = BUSY;
    bool all = through_.count(g) > 0;
    if (!all && !terminal(g, forward)) {
      const std::vector<hashref> next = neighbours(g, forward);
      all = !next.empty();
      for (const hashref n : next)
        if (!passes(n, forward)) {
          all = false;
          break;
        }
    }
    memo[g] = all ? YES : NO;
    return all;
  }

  int step_;
  std::set<hashref> from_, through_, to_;
  std::map<hashref, uint8_t> behind_, ahead_, through_behind_, through_ahead_;
};

// Every entry names both edges of its pin.
bool both_edges(const std::vector<falsepath_entry>& entries, int both) {
  for (const falsepath_entry& e : entries)
    if ((e.bits & both) != both) return false;
  return true;
}

}  // namespace

int propagate_false_paths_info(TimingTable& table, int step) {
  if (!table.at_step(step)) return 0;
  {
    const falsepath_requests& requests = false_path_requests(table);
    // The reset before a full run keeps the marks of pins with constraints of their own (ports
    // with delays) only: every request marks its pins again, so that one naming a flip-flop's
    // input, a through pin or a flip-flop's output is not lost at the first full run.
    for (const falsepathrequests_record& r : requests) {
      if (r.active != 1) continue;
      for (const std::vector<falsepath_entry>* entries : {&r.from, &r.through, &r.to})
        for (const falsepath_entry& e : *entries) mark_entry(table, e, step);
    }
    for (const falsepathrequests_record& r : requests) {
      if (r.active != 1) continue;
      const bool from = !r.from.empty(), through = !r.through.empty(), to = !r.to.empty();
      if (!from && !through) convert(table, r.to, TO_CANDIDATE_RISE, TO_CANDIDATE_FALL);
      if (!from && !to) convert(table, r.through, THROUGH_CANDIDATE_RISE, THROUGH_CANDIDATE_FALL);
      if (!through && !to) convert(table, r.from, FROM_CANDIDATE_RISE, FROM_CANDIDATE_FALL);
      if (int(from) + int(through) + int(to) < 2) continue;
      // Lists of both edges: the pins whose every path is one of the request's.
      if (both_edges(r.from, FROM_BITS) && both_edges(r.through, THROUGH_CANDIDATE_RISE | THROUGH_CANDIDATE_FALL) &&
          both_edges(r.to, TO_BITS)) {
        for (const hashref g : exclusive_pins(r, step).find())
          if (table.in_range(g)) table[g].false_path_bits |= uint8_t(FALSE_RISE | FALSE_FALL);
        continue;
      }
      if (!from) continue;
      init_BFS_arrays();
      for (const falsepath_entry& e : r.from) insert_successoroutputgatepin(e.gatepin.bucket, e.gatepin.slot);
      const int status = forward_BFS_falsepath_candidates(table, through, to, step);
      clear_BFS_arrays();
      if (status != 0) return -1;
    }
  }
  invalidate_false_path_candidates(table, step);
  return 0;
}

int insert_false_path_gatepin_longest(hashref g, int bits, int step) {
  return insert_false_path_gatepin(delaylongestgatepinhash, g, bits, step);
}
int insert_false_path_gatepin_shortest(hashref g, int bits, int step) {
  return insert_false_path_gatepin(delayshortestgatepinhash, g, bits, step);
}

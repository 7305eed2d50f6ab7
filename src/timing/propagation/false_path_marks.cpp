#include "timing/propagation/false_path_marks.h"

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

// The candidate marks of one entry of an accepted setup request, as insert_false_path_gatepin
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

}  // namespace

namespace {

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
      if (!from || (!through && !to)) continue;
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

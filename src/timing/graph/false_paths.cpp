#include "timing/graph/false_paths.h"

#include <cstdio>
#include <string>
#include <utility>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/reachability.h"
#include "netlist/tables/visit_marks.h"
#include "shell/messages.h"
#include "timing/graph/bfs_frontiers.h"
#include "timing/graph/lookahead.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"

falsepath_requests falsepathrequestslongest;
falsepath_requests falsepathrequestsshortest;

namespace {

bool is_request_array(const falsepath_requests* requests) {
  return requests == &falsepathrequestslongest || requests == &falsepathrequestsshortest;
}

falsepathrequests_record* request_at(falsepath_requests* requests, int index) {
  if (!is_request_array(requests) || index < 0 || size_t(index) >= requests->size()) return nullptr;
  return &(*requests)[size_t(index)];
}

constexpr int BOTH_FALSE = FALSE_RISE | FALSE_FALL;

// A cleared table takes its analysis's requests with it.
void on_timing_table_event(TimingTable& table, TimingTableEvent event, int /*step*/) {
  if (event == TimingTableEvent::Clear) clear_false_path_requests_list(&false_path_requests(table));
}
[[maybe_unused]] const bool registered = add_timing_table_listener(on_timing_table_event);

// Marks a reached pin by the request's mode; tells which edges it marked.
void mark(uint8_t& word, char mode, bool& rise, bool& fall) {
  rise = fall = false;
  switch (mode) {
    case 'A':
      if ((word & THROUGH_CANDIDATE_RISE) && (word & TO_CANDIDATE_RISE)) rise = true;
      if ((word & THROUGH_CANDIDATE_FALL) && (word & TO_CANDIDATE_FALL)) fall = true;
      break;
    case 'B':
      rise = word & THROUGH_CANDIDATE_RISE;
      fall = word & THROUGH_CANDIDATE_FALL;
      break;
    default:
      rise = word & TO_CANDIDATE_RISE;
      fall = word & TO_CANDIDATE_FALL;
      break;
  }
  if (rise) word = uint8_t((word & ~(THROUGH_CANDIDATE_RISE | TO_CANDIDATE_RISE)) | FALSE_RISE);
  if (fall) word = uint8_t((word & ~(THROUGH_CANDIDATE_FALL | TO_CANDIDATE_FALL)) | FALSE_FALL);
}

void print_request_list(const char* heading, const std::vector<falsepath_entry>& list, int both, int rise, int fall,
                        int step) {
  if (list.empty()) return;
  printf("%s\n", heading);
  const auto& gatepins = design[step].gatepins;
  for (const falsepath_entry& e : list) {
    if (e.gatepin.none()) continue;
    const char* name = gatepins.valid(e.gatepin) ? gatepins.name(e.gatepin).c_str() : "none";
    if ((e.bits & both) == both || (e.bits & BOTH_FALSE) == BOTH_FALSE)
      printf("%s r/f\n", name);
    else if ((e.bits & rise) || (e.bits & FALSE_RISE))
      printf("%s r\n", name);
    else if ((e.bits & fall) || (e.bits & FALSE_FALL))
      printf("%s f\n", name);
  }
}

}  // namespace

falsepath_requests& false_path_requests(const TimingTable& table) {
  return table.longest() ? falsepathrequestslongest : falsepathrequestsshortest;
}

void allocate_false_path_request(falsepath_requests* requests) {
  if (!requests) return;
  requests->emplace_back();
  requests->back().active = 1;
}

void insert_false_path_request_from_gatepin(falsepath_requests* requests, int index, uint64_t bucket, int slot, int bits) {
  if (falsepathrequests_record* r = request_at(requests, index)) r->from.push_back({{bucket, slot}, bits});
}
void insert_false_path_request_through_gatepin(falsepath_requests* requests, int index, uint64_t bucket, int slot,
                                               int bits) {
  if (falsepathrequests_record* r = request_at(requests, index)) r->through.push_back({{bucket, slot}, bits});
}
void insert_false_path_request_to_gatepin(falsepath_requests* requests, int index, uint64_t bucket, int slot, int bits) {
  if (falsepathrequests_record* r = request_at(requests, index)) r->to.push_back({{bucket, slot}, bits});
}

void remove_false_path_request_from_list_tail(falsepath_requests* requests) {
  if (!requests || requests->empty()) return;
  requests->pop_back();
  if (requests->empty()) falsepath_requests().swap(*requests);
}

void clear_false_path_request(falsepath_requests* requests, int index) {
  falsepathrequests_record* r = request_at(requests, index);
  if (!r) return;
  std::vector<falsepath_entry>().swap(r->from);
  std::vector<falsepath_entry>().swap(r->through);
  std::vector<falsepath_entry>().swap(r->to);
  r->active = 0;
}

void clear_false_path_requests_list(falsepath_requests* requests) {
  if (!requests) return;
  while (!requests->empty()) {
    clear_false_path_request(requests, int(requests->size()) - 1);
    requests->pop_back();
  }
  falsepath_requests().swap(*requests);
}

int forward_BFS_falsepath_candidates_longest(bool hasthrough, bool hasto, int step) {
  return forward_BFS_falsepath_candidates(delaylongestgatepinhash, hasthrough, hasto, step);
}

int forward_BFS_falsepath_candidates(TimingTable& table, bool hasthrough, bool hasto, int step) {
  const DesignStep& d = design[step];
  init_gatepinhashv(step);
  if (!table.at_step(step)) init_delaygatepinhash(table, step);
  print_info("INFO: Initiating False Paths Forward BFS\n");
  replace_current_with_successors_BFS_arrays();
  const char mode = hasthrough ? (hasto ? 'A' : 'B') : 'C';
  // A gatepin reached along several paths is expanded once: what it marks does not depend on
  // the path, and expanding it once per path is exponential on reconvergent logic.
  SideTable<uint8_t> expanded(SideTableKind::Gatepin, 0, step);
  expanded.build_like(d.gatepins);
  hashref_list components;
  std::vector<int> pins;
  do {
    uint64_t b;
    int s;
    while (get_currentoutputgatepin(b, s) == 1) {
      const hashref p{b, s};
      if (!d.gatepins.valid(p) || !table.in_range(p) || expanded[p]) continue;
      expanded[p] = 1;
      if ((table[p].false_path_bits & BOTH_FALSE) == BOTH_FALSE) continue;
      hashref libcell;
      if (get_gatepin_libindices(p, libcell, step) < 0) continue;  // top-level ports are not expanded
      components.clear();
      pins.clear();
      gatepin_reachable_components_pins(b, s, 1, components, pins, step);
      reinit_gatepinhashv(step);
      for (size_t k = 0; k < components.size(); ++k) {
        const hashref c = components[k];
        const std::string name = component_pin_name(c, pins[k], step);
        printf("DEBUG: Reachable Component Input Gatepin is %s\n", name.c_str());
        hashref q;
        if (!component_pin_gatepin(c, pins[k], q, step) || !table.in_range(q))
          return gatepin_error(table, step, "ERROR: Cannot Find Reachable Component Input Gatepin %s.\n", name.c_str());
        uint8_t& word = table[q].false_path_bits;
        if ((word & BOTH_FALSE) == BOTH_FALSE) continue;
        bool rise = false, fall = false;
        mark(word, mode, rise, fall);
        const hashref lc = d.components[c].libcell;
        const timinghash_slot* ts = lc.none() ? nullptr : timing_cell(lc.bucket, lc.slot);
        if ((ts && ts->celltype == CELLTYPE_SEQUENTIAL) || (rise && fall)) continue;
        const libcell_record* cell = component_libcell(c, step);
        for (size_t o = 0; cell && o < cell->pins.size(); ++o) {
          if (cell->pins[o].direction != LIBPIN_OUTPUT) continue;
          hashref out;
          if (!component_pin_gatepin(c, int(o), out, step)) {
            warn_missing_gatepin("Output", component_pin_name(c, int(o), step), "Floating Output?");
            continue;
          }
          if (!expanded[out]) insert_successoroutputgatepin(out.bucket, out.slot);
        }
      }
    }
  } while (replace_current_with_successors_BFS_arrays() > 0);
  clear_gatepinhashv();
  clear_BFS_arrays();
  return 0;
}

void invalidate_false_path_candidates(TimingTable& table, int step) {
  if (!table.at_step(step)) return;
  // In bucket order, each pin's index entry and record started a few pins before it is cleared.
  const KeyedTable<GatepinRec>& pins = design[step].gatepins;
  // The records lie at the gatepins' record numbers, which the sweep has at hand.
  LookaheadWindow<std::pair<hashref, uint32_t>> window;
  auto start = [&](const std::pair<hashref, uint32_t>& p, int stage) {
    if (stage != 0) table.prefetch_number(p.second);
  };
  auto clear = [&](const std::pair<hashref, uint32_t>& p) {
    table.at_number(p.second).false_path_bits &= BOTH_FALSE;
  };
  pins.for_each_number([&](hashref g, uint32_t k) {
    if (pins.valid(g)) window.push({g, k}, start, clear);
  });
  window.finish(clear);
}

void dump_false_path_requests(const falsepath_requests* requests, int step) {
  const bool setup = requests == &falsepathrequestslongest;
  if (!setup && requests != &falsepathrequestsshortest) return;
  for (size_t i = 0; i < requests->size(); ++i) {
    print_info("INFO: False Paths Request %d:\n", int(i));
    dump_false_path_request_gatepins(setup ? delaylongestgatepinhash : delayshortestgatepinhash, int(i), step);
  }
}

void dump_false_path_request_gatepins(const TimingTable& table, int index, int step) {
  const falsepath_requests& requests = false_path_requests(table);
  if (requests.empty()) {
    printf("No False Paths Found!\n");
    return;
  }
  if (index < 0 || size_t(index) >= requests.size()) return;
  const falsepathrequests_record& r = requests[size_t(index)];
  print_request_list("From:", r.from, FROM_CANDIDATE_RISE | FROM_CANDIDATE_FALL, FROM_CANDIDATE_RISE,
                     FROM_CANDIDATE_FALL, step);
  print_request_list("Through:", r.through, THROUGH_CANDIDATE_RISE | THROUGH_CANDIDATE_FALL, THROUGH_CANDIDATE_RISE,
                     THROUGH_CANDIDATE_FALL, step);
  print_request_list("To:", r.to, TO_CANDIDATE_RISE | TO_CANDIDATE_FALL, TO_CANDIDATE_RISE, TO_CANDIDATE_FALL, step);
}

void dump_false_path_gatepins(const TimingTable& table, int step) {
  if (!table.at_step(step)) return;
  std::vector<hashref> marked;
  design[step].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>&) {
    if (table[g].false_path_bits != 0) marked.push_back(g);
  });
  print_divider_line();
  printf("Dumping all False Path gatepins: (false path type)(constant value)\n");
  print_divider_line();
  const auto& gatepins = design[step].gatepins;
  for (size_t i = 0; i < marked.size(); ++i) {
    const delaygatepinhash_record& r = table[marked[i]];
    printf(i + 1 < marked.size() ? "%s (%x)(%c), " : "%s (%x)(%c).\n", gatepins.name(marked[i]).c_str(),
           unsigned(r.false_path_bits), r.constant_value);
  }
}

void dump_delaygatepinhash_false_paths_info(const TimingTable& table, int step) {
  if (!table.at_step(step)) return;
  struct Line {
    int bits;
    const char* text;
  };
  static const Line lines[] = {
      {FALSE_RISE, "False Rise"},
      {FALSE_FALL, "False Fall"},
      {BOTH_FALSE, "False All"},
      {THROUGH_CANDIDATE_RISE, "False Rise Through Candidate"},
      {THROUGH_CANDIDATE_FALL, "False Fall Through Candidate"},
      {THROUGH_CANDIDATE_RISE | THROUGH_CANDIDATE_FALL, "False All Through Candidate"},
      {FROM_CANDIDATE_RISE, "False Rise From Candidate"},
      {FROM_CANDIDATE_FALL, "False Fall From Candidate"},
      {FROM_CANDIDATE_RISE | FROM_CANDIDATE_FALL, "False All From Candidate"},
      {TO_CANDIDATE_RISE, "False Rise To Candidate"},
      {TO_CANDIDATE_FALL, "False Fall To Candidate"},
      {TO_CANDIDATE_RISE | TO_CANDIDATE_FALL, "False All To Candidate"},
  };
  design[step].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
    const int word = table[g].false_path_bits;
    print_divider_line();
    printf("Gatepin %s\n", sl.name.c_str());
    for (const Line& l : lines)
      if ((word & l.bits) == l.bits) printf("%s\n", l.text);
  });
}

void dump_false_path_type(int bits) {
  const char* text = "-";
  switch (bits) {
    case FALSE_RISE: text = "false_rise"; break;
    case FALSE_FALL: text = "false_fall"; break;
    case BOTH_FALSE: text = "false_all"; break;
    case FROM_CANDIDATE_RISE: text = "false_rise_from_candidate"; break;
    case FROM_CANDIDATE_FALL: text = "false_fall_from_candidate"; break;
    case FROM_CANDIDATE_RISE | FROM_CANDIDATE_FALL: text = "false_all_from_candidate"; break;
    case THROUGH_CANDIDATE_RISE: text = "false_rise_through_candidate"; break;
    case THROUGH_CANDIDATE_FALL: text = "false_fall_through_candidate"; break;
    case THROUGH_CANDIDATE_RISE | THROUGH_CANDIDATE_FALL: text = "false_all_through_candidate"; break;
    case TO_CANDIDATE_RISE: text = "false_rise_to_candidate"; break;
    case TO_CANDIDATE_FALL: text = "false_fall_to_candidate"; break;
    case TO_CANDIDATE_RISE | TO_CANDIDATE_FALL: text = "false_all_to_candidate"; break;
    default: break;
  }
  printf("%s", text);
}

#include "placement/optimisation/fanout_buffering.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <unordered_map>

#include "netlist/connectivity/successors.h"
#include "netlist/edits/buffer_edits.h"
#include "netlist/edits/connection_edits.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"

std::vector<hashref> gatepin_fanout_sinks(hashref driver, int step) { return gatepin_net_receivers(driver, step); }

uint64_t gatepin_fanout_count(hashref driver, int step) { return gatepin_net_receivers(driver, step).size(); }

uint64_t fanout_groups(uint64_t fanout, uint64_t maximum) {
  return fanout / maximum + (fanout % maximum > 1 ? 1 : 0);
}

std::optional<std::vector<double>> get_gatepins_list_capacitance_values(const TimingTable& table,
                                                                        const std::vector<hashref>& sinks, int corner,
                                                                        int step) {
  std::vector<double> caps;
  caps.reserve(sinks.size());
  for (hashref g : sinks) {
    hashref cell;
    const int pin = get_gatepin_libindices(g, cell, step);
    const timinghash_pin_record* r = pin < 0 ? nullptr : timing_pin(cell.bucket, cell.slot, corner, pin);
    if (pin < 0) {
      caps.push_back(-1.0);
      continue;
    }
    if (!r) {
      caps.push_back(0.0);
      continue;
    }
    if (r->capacitance != 0.0) {
      caps.push_back(r->capacitance);
      continue;
    }
    auto edge = [&](const double* range, double plain, double& out) {
      if (!range) return out = plain, true;
      if (&table == &delaylongestgatepinhash) return out = range[1], true;
      if (&table == &delayshortestgatepinhash) return out = range[0], true;
      print_error("ERROR: No longest or shortest analysis specified");
      return false;
    };
    double rise = 0.0, fall = 0.0;
    if (!edge(r->risecapacitancerange.get(), r->risecapacitance, rise) ||
        !edge(r->fallcapacitancerange.get(), r->fallcapacitance, fall))
      return std::nullopt;
    caps.push_back((rise + fall) * 0.5);
  }
  return caps;
}

void quicksort_gatepin_list_by_capacitance(std::vector<hashref>& sinks, std::vector<double>& capacitances) {
  std::vector<size_t> order(sinks.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return capacitances[a] < capacitances[b]; });
  std::vector<hashref> s(sinks.size());
  std::vector<double> c(sinks.size());
  for (size_t i = 0; i < order.size(); ++i) {
    s[i] = sinks[order[i]];
    c[i] = capacitances[order[i]];
  }
  sinks.swap(s);
  capacitances.swap(c);
}

namespace {

// The sinks of one wire of the driver's net and the gatepin that drives that wire in its module:
// the driver on its own wire, else the module port through which the net reaches the wire. A
// buffer in front of sinks sits in their module and cuts their wire: sinks of two wires never
// share one without new module ports.
struct WireSinks {
  hashref source;
  std::vector<hashref> sinks;
};

// The sinks grouped by wire: wires in the order of their first sink, each wire's sinks in their
// order. False after an ERROR line when a wire has no driver in its module.
bool sinks_by_wire(hashref driver, const std::vector<hashref>& sinks, std::vector<WireSinks>& wires, int step) {
  std::unordered_map<hashref, size_t, hashref_hash> wireof;
  for (hashref s : sinks) {
    auto found = wireof.find(s);
    size_t w = found == wireof.end() ? wires.size() : found->second;
    if (found == wireof.end()) {
      const std::vector<hashref> members = wire_members(step, s);
      hashref source = driver;
      if (std::find(members.begin(), members.end(), driver) == members.end() && gatepin_driver(s, source, step) != 0) {
        print_error("ERROR: Cannot obtain hierarchical gatepin predecessor for gatepin %s!\n",
                    design[step].gatepins.name(s).c_str());
        return false;
      }
      wires.push_back(WireSinks{source, {}});
      for (hashref m : members) wireof.emplace(m, w);
      wireof.emplace(s, w);
    }
    wires[w].sinks.push_back(s);
  }
  return true;
}

// One buffer in front of the group, fed from the group's wire; the buffer's input pin goes to
// `input`. False after the ERROR line.
bool buffer_group(hashref source, const char* cellname, const std::vector<hashref>& group, hashref& input, int step) {
  uint64_t inb = 0, outb = 0;
  int ins = 0, outs = 0;
  if (insert_buffer_at_multiple_component_inputs_or_module_IO_gatepins(source.bucket, source.slot, cellname, group,
                                                                       inb, ins, outb, outs, step) != 0) {
    print_error("ERROR: Buffer Insertion Failed!\n");
    return false;
  }
  input = hashref{inb, ins};
  return true;
}

// One pass of the arbitrary split over wires of `sizes` receivers: per wire, groups of at most
// `maximum` receivers in order, a last receiver alone staying where it is; `fanout` (the
// driver's receivers) drops by each group's size less its buffer. With `early`, the pass ends
// as soon as the fanout is within the maximum. `group` gets the wire and the group's first and
// end positions and returns false to stop (after an ERROR line). False when stopped by it.
template <typename Group>
bool arbitrary_pass(const std::vector<size_t>& sizes, uint64_t maximum, bool early, uint64_t& fanout, Group group) {
  for (size_t w = 0; w < sizes.size(); ++w)
    for (size_t next = 0; next + 1 < sizes[w]; next += size_t(maximum)) {
      const size_t end = std::min(sizes[w], next + size_t(maximum));
      if (!group(w, next, end)) return false;
      fanout = fanout - (end - next) + 1;
      if (early && fanout <= maximum) return true;
    }
  return true;
}

std::vector<size_t> wire_sizes(const std::vector<WireSinks>& wires) {
  std::vector<size_t> sizes;
  sizes.reserve(wires.size());
  for (const WireSinks& w : wires) sizes.push_back(w.sinks.size());
  return sizes;
}

// The driver's receivers by wire, and the refusal of a net the repair cannot bring within the
// maximum: each wire keeps at least one receiver (a sink or a buffer), so a net that reaches
// more wires than the maximum cannot be repaired without new module ports. False after the
// ERROR line.
bool repairable_wires(hashref driver, int maximum, std::vector<WireSinks>& wires, int step) {
  if (!sinks_by_wire(driver, gatepin_fanout_sinks(driver, step), wires, step)) return false;
  if (wires.size() <= uint64_t(maximum)) return true;
  print_error("ERROR: Gatepin %s drives receivers on %lu wires of different modules: a buffer splits one wire, "
              "so no repair meets the Max Fanout Constraint (%d).\n",
              design[step].gatepins.name(driver).c_str(), (unsigned long)wires.size(), maximum);
  return false;
}

int split_arbitrary(hashref driver, const char* cellname, uint64_t maximum, int step) {
  for (uint64_t before = UINT64_MAX;;) {
    const std::vector<hashref> sinks = gatepin_fanout_sinks(driver, step);
    uint64_t fanout = sinks.size();
    if (fanout <= maximum) return 0;
    // A pass that frees no sink would repeat itself for ever.
    if (fanout >= before) {
      print_error("ERROR: Buffer Insertion Failed!\n");
      return -1;
    }
    before = fanout;
    std::vector<WireSinks> wires;
    if (!sinks_by_wire(driver, sinks, wires, step)) return -1;
    const bool ownlist = !design[step].gatepins[driver].cons.empty();
    const bool inserted = arbitrary_pass(wire_sizes(wires), maximum, ownlist, fanout, [&](size_t w, size_t a, size_t b) {
      const std::vector<hashref> group(wires[w].sinks.begin() + long(a), wires[w].sinks.begin() + long(b));
      hashref input;
      return buffer_group(wires[w].source, cellname, group, input, step);
    });
    if (!inserted) return -1;
    if (ownlist && fanout <= maximum) return 0;
  }
}

int split_by_capacitance(hashref driver, const char* cellname, uint64_t maximum, int step) {
  std::vector<hashref> sinks = gatepin_fanout_sinks(driver, step);
  while (sinks.size() > maximum) {
    std::vector<WireSinks> wires;
    if (!sinks_by_wire(driver, sinks, wires, step)) return -1;
    std::vector<hashref> next;
    for (WireSinks& w : wires) {
      std::vector<hashref>& wiresinks = w.sinks;
      // A sink alone on its wire is as cheap for the driver as a buffer in front of it.
      if (wiresinks.size() < 2) {
        next.insert(next.end(), wiresinks.begin(), wiresinks.end());
        continue;
      }
      std::optional<std::vector<double>> caps =
          get_gatepins_list_capacitance_values(delaylongestgatepinhash, wiresinks, 0, step);
      if (!caps) return -1;
      quicksort_gatepin_list_by_capacitance(wiresinks, *caps);
      printf("DEBUG: Capacitances List:\n");
      for (size_t i = 0; i < caps->size() && (*caps)[i] != 0.0; ++i) printf("\t%d: %lf\n", int(i), (*caps)[i]);
      // Every sink goes to a buffer here, so a remainder of one sink needs a group of its own too.
      const size_t groups = size_t((wiresinks.size() + maximum - 1) / maximum);
      std::vector<std::vector<hashref>> lists(groups);
      size_t largest = wiresinks.size();
      for (size_t j = 0; j < groups; ++j) {
        --largest;
        printf("DEBUG: Assigning pin with capacitance %lf to buffer connections list %d.\n", (*caps)[largest], int(j));
        lists[j].push_back(wiresinks[largest]);
      }
      for (size_t i = 0; i < largest; ++i) {
        const size_t j = i % groups;
        printf("DEBUG: Assigning pin with capacitance %lf to buffer connections list %d\n", (*caps)[i], int(j));
        lists[j].push_back(wiresinks[i]);
      }
      for (const std::vector<hashref>& group : lists) {
        hashref input;
        if (!buffer_group(w.source, cellname, group, input, step)) return -1;
        next.push_back(input);
      }
    }
    if (next.size() >= sinks.size()) {
      print_error("ERROR: Buffer Insertion Failed!\n");
      return -1;
    }
    sinks.swap(next);
  }
  return 0;
}

}  // namespace

int drc_fix_gatepin_fanout(hashref driver, const char* cellname, int maximum, int method, int step) {
  const DesignStep& d = design[step];
  if (!d.gatepins.valid(driver)) {
    print_error("ERROR: Could not find gatepin %s.\n", d.gatepins.in_range(driver) ? d.gatepins.name(driver).c_str() : "");
    return -1;
  }
  if (method == FANOUT_SLEW) {
    printf("DEBUG: Slew splitting method\n");
    return 0;
  }
  if (method != FANOUT_ARBITRARY && method != FANOUT_CAPACITANCE) {
    print_error("ERROR: Invalid Fanout Splitting Method.\n");
    return -1;
  }
  if (maximum < 2) {
    print_error("ERROR: Max Fanout Constraint Cannot be less than 2.\n");
    return -1;
  }
  std::vector<WireSinks> wires;
  if (!repairable_wires(driver, maximum, wires, step)) return -1;
  // Nothing in the repair asks the cached connectivity: the rewired nets are brought up to date
  // once at its end, not once per buffer.
  BufferInsertBatch batch(step);
  return method == FANOUT_ARBITRARY ? split_arbitrary(driver, cellname, uint64_t(maximum), step)
                                    : split_by_capacitance(driver, cellname, uint64_t(maximum), step);
}

bool plan_arbitrary_fanout_repair(hashref driver, int maximum, std::vector<uint64_t>& levels, int step) {
  levels.clear();
  if (maximum < 2) {
    print_error("ERROR: Max Fanout Constraint Cannot be less than 2.\n");
    return false;
  }
  std::vector<WireSinks> wires;
  if (!repairable_wires(driver, maximum, wires, step)) return false;
  const uint64_t m = uint64_t(maximum);
  std::vector<size_t> sizes = wire_sizes(wires);
  uint64_t fanout = 0;
  for (size_t n : sizes) fanout += n;
  // The arbitrary split, as split_arbitrary runs it: a group's buffer stays on the group's wire.
  const bool ownlist = !design[step].gatepins[driver].cons.empty();
  for (uint64_t before = UINT64_MAX; fanout > m;) {
    if (fanout >= before) return print_error("ERROR: Buffer Insertion Failed!\n"), false;
    before = fanout;
    const std::vector<size_t> start = sizes;
    uint64_t buffers = 0;
    arbitrary_pass(start, m, ownlist, fanout, [&](size_t w, size_t a, size_t b) {
      ++buffers;
      sizes[w] -= b - a - 1;  // the group's receivers become its buffer's input
      return true;
    });
    levels.push_back(buffers);
    if (ownlist && fanout <= m) break;
  }
  return true;
}

bool dump_max_fanout_buffers(hashref driver, int maximum, int step) {
  if (maximum < 2) {
    print_error("ERROR: maxfanout Constraint Cannot be less than 2.\n");
    return false;
  }
  std::vector<uint64_t> levels;
  if (!plan_arbitrary_fanout_repair(driver, maximum, levels, step)) return false;
  uint64_t total = 0;
  for (size_t level = 0; level < levels.size(); ++level) {
    printf("Level %d: %d buffers to be added\n", int(level), int(levels[level]));
    total += levels[level];
  }
  printf("Total number of buffers: %d\n", int(total));
  return true;
}

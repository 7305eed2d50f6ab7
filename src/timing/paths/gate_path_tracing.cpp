#include "timing/paths/gate_path_tracing.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <vector>

#include "io/output_file.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/successors.h"
#include "shell/messages.h"
#include "timing/delay/interpolation.h"
#include "timing/delay/load_capacitance.h"
#include "timing/graph/pin_lookup.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/lowest_metal.h"
#include "timing/library/timing_library.h"

namespace {

struct saved_values {
  double rise_transition, fall_transition, rise_arrival, fall_arrival;
  uint8_t rise_from_fall, fall_from_rise;
};

struct pin_facts {
  hashref cell, component;
  int libpin = -1;
  int direction = LIBPIN_UNKNOWN;
  bool componentpin = false;
};

pin_facts facts_of(hashref g, int step) {
  pin_facts f;
  f.libpin = get_gatepin_libindices(g, f.cell, step);
  f.componentpin = f.libpin >= 0 && get_component_from_gatepin(g, f.component, step) == 1;
  const libcell_record* lc = f.componentpin ? get_libcell(f.cell.bucket, f.cell.slot) : nullptr;
  if (lc && size_t(f.libpin) < lc->pins.size()) f.direction = lc->pins[size_t(f.libpin)].direction;
  return f;
}

int celltype_of(hashref cell) {
  const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
  return t ? t->celltype : CELLTYPE_COMBINATIONAL;
}

// Times one path for one launch direction on the setup table; false after "NOT Related".
bool time_path(const std::vector<hashref>& gatepins, int launch, const trace_request& r, traced_path& out) {
  TimingTable& table = delaylongestgatepinhash;
  const int step = r.step;
  std::vector<saved_values> saved;
  saved.reserve(gatepins.size());
  for (hashref g : gatepins) {
    const delaygatepinhash_record& rec = table[g];
    saved.push_back({rec.rise_transition, rec.fall_transition, rec.rise_arrival, rec.fall_arrival, rec.rise_from_fall,
                     rec.fall_from_rise});
  }
  auto restore = [&] {
    for (size_t i = 0; i < gatepins.size(); ++i) {
      delaygatepinhash_record& rec = table[gatepins[i]];
      const saved_values& s = saved[i];
      rec.rise_transition = s.rise_transition;
      rec.fall_transition = s.fall_transition;
      rec.rise_arrival = s.rise_arrival;
      rec.fall_arrival = s.fall_arrival;
      rec.rise_from_fall = s.rise_from_fall;
      rec.fall_from_rise = s.fall_from_rise;
    }
  };
  auto combine = [&](double a, double b) { return r.largest ? std::max(a, b) : std::min(a, b); };
  int d = launch;
  bool both = false;
  double sr = 0, sf = 0, ar = 0, af = 0;
  pin_facts input;
  out.points.clear();
  std::vector<int> directions;
  for (size_t i = 0; i < gatepins.size(); ++i) {
    const hashref p = gatepins[i];
    const pin_facts f = facts_of(p, step);
    delaygatepinhash_record& rec = table[p];
    if (!f.componentpin || f.direction == LIBPIN_INPUT) {
      // Wire stage: the driver's net length gives a lumped RC estimate.
      double wiredelay = 0, wireslew = 0;
      if (i > 0) {
        const double length = table.loads(gatepins[i - 1]).net_hpwl;
        if (length > 0 && lowestmetalh != 0) {
          wiredelay = get_BB_wire_lumped_RC_delay(lowestmetalh, lowestmetald, length);
          wireslew = get_BB_wire_lumped_RC_slew(lowestmetalh, lowestmetald, length);
        }
      }
      if (i == 0) {
        rec.rise_arrival = rec.fall_arrival = 0;
      } else {
        const delaygatepinhash_record& prev = table[gatepins[i - 1]];
        if (d == TRANSITION_RISE || both) {
          rec.rise_arrival = prev.rise_arrival + wiredelay;
          rec.rise_transition = prev.rise_transition + wireslew;
        }
        if (d == TRANSITION_FALL || both) {
          rec.fall_arrival = prev.fall_arrival + wiredelay;
          rec.fall_transition = prev.fall_transition + wireslew;
        }
      }
      sr = rec.rise_transition;
      sf = rec.fall_transition;
      ar = rec.rise_arrival;
      af = rec.fall_arrival;
      input = f;
    } else if (f.direction == LIBPIN_OUTPUT) {
      // Cell stage through the arcs from the remembered input pin.
      rec.rise_arrival = rec.fall_arrival = r.largest ? 0.0 : DBL_MAX;
      if (i == 0) {
        rec.rise_arrival = rec.fall_arrival = 0;
        ar = af = 0;
        directions.push_back(d);
        continue;
      }
      if (!input.componentpin || input.component != f.component) {
        print_error("ERROR: Gatepins %s and %s are NOT Related!\n", design[step].gatepins.name(gatepins[i - 1]).c_str(),
                    design[step].gatepins.name(p).c_str());
        restore();
        return false;
      }
      const driver_load_record& had = table.loads(p);
      if (had.total_load == 0 && had.rise_load == 0 && had.fall_load == 0) {
        const gatepinflatconns_record* fanout = nullptr;
        get_gatepin_successors(p.bucket, p.slot, fanout, step);
        get_total_output_capacitance_longest(p, fanout, uint8_t(r.corner), step);
      }
      delaygatepinhash_record& out_rec = table[p];
      driver_load_record& out_loads = table.write_loads(p);
      if (out_loads.rise_load == 0 && out_loads.fall_load == 0)
        out_loads.rise_load = out_loads.fall_load = out_loads.total_load;
      const int celltype = celltype_of(f.cell);
      if (celltype == CELLTYPE_SEQUENTIAL) both = true;
      const timinghash_pin_record* tp = timing_pin(f.cell.bucket, f.cell.slot, r.corner, f.libpin);
      int sense = -1, next = d;
      for (int k = 0; tp && k < tp->containercount(); ++k) {
        const timinghash_arccontainer_record& c = tp->containers[size_t(k)];
        if (c.relatedpin != input.libpin) continue;
        if (sense >= 0 && c.timingsense != sense) both = true;
        sense = c.timingsense;
        next = sense == TSENSE_NEGATIVE ? 1 - d : d;
        const bool rise = next == TRANSITION_RISE || both, fall = next == TRANSITION_FALL || both;
        auto lut = [&](int a, double slew, double load) {
          return get_LUT_delay(f.cell.bucket, f.cell.slot, uint8_t(r.corner), f.libpin, k, a, slew, load);
        };
        for (int a = 0; a < c.arccount(); ++a) {
          const std::string& name = c.arcnames[size_t(a)];
          if (celltype == CELLTYPE_COMBINATIONAL) {
            const bool pos = sense == TSENSE_POSITIVE, neg = sense == TSENSE_NEGATIVE;
            if (!pos && !neg) continue;
            if (rise && name == "cell_rise") {
              out_rec.rise_arrival = combine(out_rec.rise_arrival, pos ? ar + lut(a, sr, out_loads.rise_load)
                                                                       : af + lut(a, sf, out_loads.rise_load));
              out_rec.rise_from_fall = neg ? 1 : 0;
            } else if (rise && name == "rise_transition") {
              out_rec.rise_transition = pos ? lut(a, sr, out_loads.rise_load) : lut(a, sf, out_loads.rise_load);
            } else if (fall && name == "cell_fall") {
              out_rec.fall_arrival = combine(out_rec.fall_arrival, pos ? af + lut(a, sf, out_loads.fall_load)
                                                                       : ar + lut(a, sr, out_loads.fall_load));
              out_rec.fall_from_rise = neg ? 1 : 0;
            } else if (fall && name == "fall_transition") {
              out_rec.fall_transition = pos ? lut(a, sf, out_loads.fall_load) : lut(a, sr, out_loads.fall_load);
            }
          } else if (celltype == CELLTYPE_SEQUENTIAL) {
            if (c.timingtype != 100 && c.timingtype != 101) continue;
            const double s = c.timingtype == 100 ? sr : sf;
            if (next == TRANSITION_RISE && name == "cell_rise") {
              out_rec.rise_arrival = ar + lut(a, s, out_loads.rise_load);
              out_rec.rise_from_fall = 0;
            } else if (next == TRANSITION_RISE && name == "rise_transition") {
              out_rec.rise_transition = lut(a, s, out_loads.rise_load);
            } else if (next == TRANSITION_FALL && name == "cell_fall") {
              out_rec.fall_arrival = af + lut(a, s, out_loads.fall_load);
              out_rec.fall_from_rise = 0;
            } else if (next == TRANSITION_FALL && name == "fall_transition") {
              out_rec.fall_transition = lut(a, s, out_loads.fall_load);
            }
          }
        }
      }
      d = next;
    }
    directions.push_back(d);
  }
  for (size_t i = 0; i < gatepins.size(); ++i) {
    const delaygatepinhash_record& rec = table[gatepins[i]];
    traced_point pt;
    pt.gatepin = gatepins[i];
    pt.direction = directions[i] == TRANSITION_RISE ? 'r' : 'f';
    pt.arrival = directions[i] == TRANSITION_RISE ? rec.rise_arrival : rec.fall_arrival;
    pt.transition = directions[i] == TRANSITION_RISE ? rec.rise_transition : rec.fall_transition;
    out.points.push_back(pt);
  }
  out.delay = out.points.back().arrival;
  out.launch = launch;
  restore();
  return true;
}

}  // namespace

int trace_from_gatepin_to_gatepin_path(const trace_request& r, std::vector<traced_path>& paths) {
  const int step = r.step;
  if (!r.file.empty()) {
    OutputFile f;
    if (!f.open(r.file)) {
      print_error("ERROR: Cannot Open File %s!\n", r.file.c_str());
      return -1;
    }
    if (!f.commit("paths")) return -1;
  }
  // Stage timing works on the setup table: it is made for either analysis when missing.
  if (!delaylongestgatepinhash.at_step(step)) init_delaylongestgatepinhash(step);
  if (!r.longest && !delayshortestgatepinhash.at_step(step)) init_delayshortestgatepinhash(step);
  struct node {
    hashref g;
    std::vector<hashref> children;
    size_t next = 0;
    bool expanded = false;
  };
  std::vector<node> path(1);
  path[0].g = r.from;
  // 1 while the gatepin lies on the current path: every path is simple, loops are cut.
  std::vector<char> marks(design[step].gatepins.record_numbers(), 0);
  auto mark = [&](hashref g, char v) {
    const uint32_t k = design[step].gatepins.record_number(g);
    if (k != KeyedTable<GatepinRec>::NO_RECORD && k < marks.size()) marks[k] = v;
  };
  auto marked = [&](hashref g) {
    const uint32_t k = design[step].gatepins.record_number(g);
    return k != KeyedTable<GatepinRec>::NO_RECORD && k < marks.size() && marks[k] != 0;
  };
  mark(r.from, 1);
  while (!path.empty()) {
    node& n = path.back();
    if (!n.expanded) {
      n.expanded = true;
      if (n.g == r.to) {
        if (path.size() >= 2) {
          std::vector<hashref> gatepins;
          for (const node& x : path) gatepins.push_back(x.g);
          for (int launch : {TRANSITION_RISE, TRANSITION_FALL}) {
            if (r.fromtransition != TRANSITION_ANY && r.fromtransition != launch) continue;
            traced_path t;
            if (!time_path(gatepins, launch, r, t)) continue;
            const int end = t.points.back().direction == 'r' ? TRANSITION_RISE : TRANSITION_FALL;
            if (r.totransition == TRANSITION_ANY || r.totransition == end) paths.push_back(std::move(t));
          }
        }
        mark(n.g, 0);
        path.pop_back();
        continue;
      }
      const pin_facts f = facts_of(n.g, step);
      if (!f.componentpin || f.direction == LIBPIN_OUTPUT) {
        const gatepinflatconns_record* list = nullptr;
        get_gatepin_successors(n.g.bucket, n.g.slot, list, step);
        for (size_t i = 0; list && i < list->gatepins.size(); ++i) {
          if (list->libpins[i] < 0) continue;  // top-level ports end no path
          hashref c;
          if (!component_pin_gatepin(list->gatepins[i], list->libpins[i], c, step)) {
            print_warning("ERROR: Cannot Find Gatepin %s!\n",
                          component_pin_name(list->gatepins[i], list->libpins[i], step).c_str());
            return -1;
          }
          n.children.push_back(c);
        }
      } else if (f.direction == LIBPIN_INPUT) {
        const bool sequential =
            timinghash_exists() ? celltype_of(f.cell) == CELLTYPE_SEQUENTIAL : libcell_is_flipflop(f.cell);
        if (path.size() == 1 || !r.stopatsequential || !(sequential || libcell_is_flipflop(f.cell))) {
          const libcell_record* lc = get_libcell(f.cell.bucket, f.cell.slot);
          for (size_t p = 0; lc && p < lc->pins.size(); ++p) {
            hashref c;
            if (lc->pins[p].direction == LIBPIN_OUTPUT && component_pin_gatepin(f.component, int(p), c, step))
              n.children.push_back(c);
          }
        }
      } else if (path.size() == 1) {
        break;  // a start pin of no direction: nothing to follow
      }
    }
    bool advanced = false;
    while (n.next < n.children.size()) {
      const hashref c = n.children[n.next++];
      if (marked(c)) continue;
      mark(c, 1);
      node child;
      child.g = c;
      path.push_back(std::move(child));
      advanced = true;
      break;
    }
    if (!advanced) {
      mark(path.back().g, 0);
      path.pop_back();
    }
  }
  return 1;
}

#include "timing/delay/load_capacitance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/visit_marks.h"
#include "netlist/design/placement_positions.h"
#include "netlist/design/placement_state.h"
#include "shell/messages.h"
#include "timing/delay/interpolation.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/lowest_metal.h"
#include "timing/library/timing_library.h"
#include "timing/graph/pin_lookup.h"

int ccsreceivercapconsiderunateness = 0;
int ccsreceivercapheuristicmethodenable = 0;

namespace {

bool usable(const TimingTable& table, hashref g, int step) {
  return table.at_step(step) && table.in_range(g) && design[step].gatepins.valid(g);
}

// set_load values of a pin: wire load plus pin load, 0 without a record.
double declared_load(const TimingTable& table, hashref g) {
  if (!table.in_range(g)) return 0.0;
  const gatepin_sdc_record* sdc = table.sdc(g);
  return sdc ? sdc->wire_load + sdc->pin_load : 0.0;
}

int receiver_missing(TimingTable& table, hashref component, int libpin, int step) {
  return gatepin_error(table, step, "ERROR: Cannot Find Reachable Component Input Gatepin %s.\n",
                       component_pin_name(component, libpin, step).c_str());
}

// The rise (fall) capacitance of a receiver pin: the upper end of its range for the setup
// analysis, the lower for hold, the plain value without a range.
double edge_capacitance(const TimingTable& table, const timinghash_pin_record& p, int edge) {
  const double* range = edge == 1 ? p.risecapacitancerange.get() : p.fallcapacitancerange.get();
  if (range) return table.longest() ? range[1] : range[0];
  return edge == 1 ? p.risecapacitance : p.fallcapacitance;
}

// The capacitance a receiver pin presents to one edge of its driver. A pin the library
// describes by its plain capacitance alone has no edge values, yet it loads the net all the
// same: without this a receiver whose own output is unloaded would be bounded to nothing.
double receiver_pin_capacitance(const TimingTable& table, const timinghash_pin_record& p, int edge) {
  const double c = edge_capacitance(table, p, edge);
  return c > 0.0 ? c : p.capacitance;
}

double bounding_box_wire(double hpwl) {
  return hpwl > 0.0 ? get_net_BB_capacitance(lowestmetalh, lowestmetald, hpwl) : 0.0;
}

bool is_receiver_table(const std::string& name) {
  return name == "receiver_capacitance1_rise" || name == "receiver_capacitance1_fall" ||
         name == "receiver_capacitance2_rise" || name == "receiver_capacitance2_fall";
}

// Calls f(output gatepin, output pin index, rise load, fall load, total load) for every
// output pin of the input gatepin's cell that exists, in pin order (loads of a cell of type
// 1 or 2 only; both edge loads take the total when neither is known).
template <class F>
void for_each_cell_output(TimingTable& table, hashref in, hashref cell, uint8_t corner, int step, F&& f) {
  const DesignStep& d = design[step];
  const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
  const timinghash_slot* tc = timing_cell(cell.bucket, cell.slot);
  if (!lc) return;
  const auto& inname = d.gatepins.name(in);
  const size_t cut = inname.rfind('/');
  const std::string prefix = cut == std::string::npos ? std::string() : inname.substr(0, cut + 1);
  for (size_t p = 0; p < lc->pins.size(); ++p) {
    if (lc->pins[p].direction != LIBPIN_OUTPUT) continue;
    const std::string name = prefix + lc->pins[p].name;
    hashref out;
    if (!d.gatepins.find(name, out) && get_gatepinhash_indices_from_hierarchy_name(name, out, step) != 1) {
      warn_missing_gatepin("Output", name, "Floating Output?");
      continue;
    }
    double rise = 0.0, fall = 0.0, total = 0.0;
    const bool timed = tc && (tc->celltype == CELLTYPE_SEQUENTIAL || tc->celltype == CELLTYPE_COMBINATIONAL);
    if (timed) {
      if (get_receiver_successors_total_capacitance(table, out, corner, rise, fall, total, step) < 0) return;
      if (std::fabs(rise) <= DBL_THRSHLD && std::fabs(fall) <= DBL_THRSHLD) rise = fall = total;
    }
    f(out, int(p), timed, rise, fall, total);
    if (!table.exists()) return;
  }
}

}  // namespace

bool find_component_pin_gatepin(hashref component, int libpin, hashref& gatepin, int step) {
  gatepin = hashref{};
  return get_gatepin_from_component_pin(component, libpin, gatepin, step) == 1 && !gatepin.none();
}

int get_net_receivers_total_capacitance(TimingTable& table, const gatepinflatconns_record* fanout, uint8_t corner,
                                        int step, double& total, double& rise, double& fall) {
  if (!table.exists()) return 0;
  const DesignStep& d = design[step];
  double T = 0.0, R = 0.0, F = 0.0, P = 0.0;
  const size_t n = fanout ? fanout->gatepins.size() : 0;
  for (size_t i = 0; i < n; ++i) {
    const hashref e = fanout->gatepins[i];
    const int libpin = fanout->libpins[i];
    if (libpin < 0) {
      P += declared_load(table, e);
      continue;
    }
    // The component's record read once for its pin and its cell (a receiver per entry, every
    // driver of every analysis).
    const ComponentRec* crec = globalcrossreferencing == 1 ? d.components.find_record(e) : nullptr;
    hashref cell;
    if (crec) {
      if (crec->pingatepin(libpin).none()) return receiver_missing(table, e, libpin, step);
      cell = crec->libcell;
    } else {
      hashref receiver;
      if (!find_component_pin_gatepin(e, libpin, receiver, step)) return receiver_missing(table, e, libpin, step);
      cell = d.components[e].libcell;
    }
    const timinghash_pin_record* p = timing_pin(cell.bucket, cell.slot, corner, libpin);
    if (!p) continue;
    T += p->capacitance;
    R += receiver_pin_capacitance(table, *p, 1);
    F += receiver_pin_capacitance(table, *p, 0);
  }
  total = T + P, rise = R + P, fall = F + P;
  return 0;
}

double get_total_output_capacitance(TimingTable& table, hashref g, const gatepinflatconns_record* fanout,
                                    uint8_t corner, int step) {
  if (!usable(table, g, step)) return 0.0;
  double T = 0.0, R = 0.0, F = 0.0;
  if (get_net_receivers_total_capacitance(table, fanout, corner, step, T, R, F) < 0) return -1.0;
  driver_load_record& r = table.write_loads(g);
  const double W = RCmode == RCMODE_LUMPED ? bounding_box_wire(r.net_hpwl) : 0.0;
  const double S = declared_load(table, g);
  r.total_load = T + S + W;
  r.rise_load = R == 0.0 ? 0.0 : R + S + W;
  r.fall_load = F == 0.0 ? 0.0 : F + S + W;
  return r.total_load;
}

int get_receiver_successors_total_capacitance(TimingTable& table, hashref g, uint8_t corner, double& rise,
                                              double& fall, double& total, int step) {
  if (!usable(table, g, step)) return 0;
  if (gatepinhashv.exists())
    reinit_gatepinhashv(step);
  else
    init_gatepinhashv(step);
  const gatepinflatconns_record* fanout = nullptr;
  get_gatepin_successors(g.bucket, g.slot, fanout, step);
  if (placementstate[size_t(step)] > 1) table.write_loads(g).net_hpwl = get_total_net_BB_HPWL(g, fanout, step);
  driver_load_record& r = table.write_loads(g);
  const double savedtotal = r.total_load, savedrise = r.rise_load, savedfall = r.fall_load;
  if (get_total_output_capacitance(table, g, fanout, corner, step) < 0.0 && !table.exists()) return -1;
  rise = r.rise_load, fall = r.fall_load, total = r.total_load;
  r.total_load = savedtotal, r.rise_load = savedrise, r.fall_load = savedfall;
  return 0;
}

void get_gatepin_receiver_capacitance(TimingTable& table, hashref g, uint8_t corner, int step, double& rise1,
                                      double& fall1, double& rise2, double& fall2) {
  rise1 = fall1 = rise2 = fall2 = 0.0;
  if (!usable(table, g, step)) return;
  hashref cell;
  const int inpin = get_gatepin_libindices(g, cell, step);
  if (inpin < 0) return;
  const double inrise = table[g].rise_transition, infall = table[g].fall_transition;
  bool found = false;
  double m[4] = {0.0, 0.0, 0.0, 0.0};  // rise 1, fall 1, rise 2, fall 2
  for_each_cell_output(table, g, cell, corner, step,
                       [&](hashref, int outpin, bool timed, double riseload, double fallload, double) {
    const timinghash_pin_record* p = timing_pin(cell.bucket, cell.slot, corner, outpin);
    if (!p) return;
    for (int k = 0; k < p->containercount(); ++k) {
      const timinghash_arccontainer_record& c = p->containers[size_t(k)];
      if (c.relatedpin != inpin) continue;
      for (int a = 0; a < c.arccount() && a < int(c.arcnames.size()); ++a) {
        const std::string& name = c.arcnames[size_t(a)];
        if (!is_receiver_table(name)) continue;
        found = true;
        if (!timed || c.timingsense == TSENSE_NONE) continue;
        const bool riseout = name.compare(name.size() - 4, 4, "rise") == 0;
        const int slot = (name.compare(0, 21, "receiver_capacitance1") == 0 ? 0 : 2) + (riseout ? 0 : 1);
        double slew = 0.0;
        if (c.timingsense == TSENSE_POSITIVE) slew = riseout ? inrise : infall;
        if (c.timingsense == TSENSE_NEGATIVE) slew = riseout ? infall : inrise;
        const double v = get_LUT_delay(cell.bucket, cell.slot, corner, outpin, k, a, slew, riseout ? riseload : fallload);
        m[slot] = std::max(m[slot], v);
      }
    }
  });
  if (found) {
    rise1 = m[0], fall1 = m[1], rise2 = m[2], fall2 = m[3];
    return;
  }
  const timinghash_pin_record* ip = timing_pin(cell.bucket, cell.slot, corner, inpin);
  if (!ip) return;
  rise1 = rise2 = receiver_pin_capacitance(table, *ip, 1);
  fall1 = fall2 = receiver_pin_capacitance(table, *ip, 0);
}

void get_gatepin_CCS_receiver_capacitance_rise_or_fall(TimingTable& table, hashref g, uint8_t corner, int edge,
                                                       int step, double slew, double& c1, double& c2) {
  const bool longest = table.longest();
  c1 = c2 = longest ? 0.0 : DBL_MAX;
  if (!usable(table, g, step)) return;
  hashref cell;
  const int inpin = get_gatepin_libindices(g, cell, step);
  if (inpin < 0) return;
  const bool rise = edge == 1;
  const char* name1 = rise ? "receiver_capacitance1_rise" : "receiver_capacitance1_fall";
  const char* name2 = rise ? "receiver_capacitance2_rise" : "receiver_capacitance2_fall";
  bool found = false;
  double L = 0.0;
  for_each_cell_output(table, g, cell, corner, step,
                       [&](hashref, int outpin, bool timed, double riseload, double fallload, double totalload) {
    const timinghash_pin_record* p = timing_pin(cell.bucket, cell.slot, corner, outpin);
    if (!p) return;
    for (int k = 0; k < p->containercount(); ++k) {
      const timinghash_arccontainer_record& c = p->containers[size_t(k)];
      if (c.relatedpin != inpin) continue;
      if (ccsreceivercapconsiderunateness != 1) {
        L = totalload;
      } else if (c.timingsense == TSENSE_POSITIVE) {
        L = rise ? riseload : fallload;
      } else if (c.timingsense == TSENSE_NEGATIVE) {
        L = rise ? fallload : riseload;
      } else if (c.timingsense == TSENSE_NON_UNATE) {
        L = longest ? std::max(riseload, fallload) : std::min(riseload, fallload);
      }
      for (int a = 0; a < c.arccount() && a < int(c.arcnames.size()); ++a) {
        const std::string& name = c.arcnames[size_t(a)];
        const bool first = name == name1;
        if (!first && name != name2) continue;
        found = true;
        if (!timed) continue;
        const double v = get_LUT_delay(cell.bucket, cell.slot, corner, outpin, k, a, slew, L);
        double& out = first ? c1 : c2;
        out = longest ? std::max(out, v) : std::min(out, v);
      }
    }
  });
  if (!table.exists()) return;
  const timinghash_pin_record* ip = timing_pin(cell.bucket, cell.slot, corner, inpin);
  const double cpin = ip ? receiver_pin_capacitance(table, *ip, edge) : 0.0;
  if (!found) {
    c1 = c2 = cpin;
    return;
  }
  // A reading beyond twice the pin capacitance plus the load is not believed.
  const double bound = 2.0 * cpin + L;
  if (c1 > bound || c2 > bound) c1 = c2 = bound;
}

int get_CCS_total_output_net_capacitance(TimingTable& table, hashref g, const gatepinflatconns_record* fanout,
                                         uint8_t corner, uint8_t usenldmloads, double& rise1, double& fall1,
                                         double& rise2, double& fall2, int step) {
  rise1 = fall1 = rise2 = fall2 = 0.0;
  if (!usable(table, g, step)) return 0;
  if (usenldmloads == 1) {
    if (get_total_output_capacitance(table, g, fanout, corner, step) < 0.0 && !table.exists()) return -1;
    rise1 = rise2 = table.loads(g).rise_load;
    fall1 = fall2 = table.loads(g).fall_load;
    return 0;
  }
  const size_t n = fanout ? fanout->gatepins.size() : 0;
  for (size_t i = 0; i < n; ++i) {
    const hashref e = fanout->gatepins[i];
    const int libpin = fanout->libpins[i];
    if (libpin < 0) {
      if (!table.in_range(e)) continue;
      rise1 += table.loads(e).rise_load, rise2 += table.loads(e).rise_load;
      fall1 += table.loads(e).fall_load, fall2 += table.loads(e).fall_load;
      continue;
    }
    hashref receiver;
    if (!find_component_pin_gatepin(e, libpin, receiver, step)) return receiver_missing(table, e, libpin, step);
    double r1, f1, r2, f2;
    get_gatepin_receiver_capacitance(table, receiver, corner, step, r1, f1, r2, f2);
    if (!table.exists()) return -1;
    rise1 += r1, fall1 += f1, rise2 += r2, fall2 += f2;
  }
  if (RCmode == RCMODE_LUMPED) {
    const double w = bounding_box_wire(table.loads(g).net_hpwl);
    rise1 += w, fall1 += w, rise2 += w, fall2 += w;
  }
  return 0;
}

namespace {

int ccs_edge_load(TimingTable& table, hashref g, uint8_t corner, int edge, uint8_t usenldmloads, double slew1,
                  double slew2, double& c1, double& c2, int step) {
  c1 = c2 = 0.0;
  if (!usable(table, g, step)) return 0;
  const gatepinflatconns_record* fanout = nullptr;
  get_gatepin_successors(g.bucket, g.slot, fanout, step);
  if (usenldmloads == 1) {
    if (get_total_output_capacitance(table, g, fanout, corner, step) < 0.0 && !table.exists()) return -1;
    c1 = c2 = edge == 1 ? table.loads(g).rise_load : table.loads(g).fall_load;
    return 0;
  }
  const size_t n = fanout ? fanout->gatepins.size() : 0;
  for (size_t i = 0; i < n; ++i) {
    const hashref e = fanout->gatepins[i];
    const int libpin = fanout->libpins[i];
    if (libpin < 0) {
      const gatepin_sdc_record* sdc = table.in_range(e) ? table.sdc(e) : nullptr;
      if (sdc) c1 += sdc->pin_load, c2 += sdc->pin_load;
      continue;
    }
    hashref receiver;
    if (!find_component_pin_gatepin(e, libpin, receiver, step))
      return gatepin_error(table, step, "ERROR: Cannot Find Reachable Component Input Gatepin\n");
    double a1, a2, b1, b2;
    get_gatepin_CCS_receiver_capacitance_rise_or_fall(table, receiver, corner, edge, step, slew1, a1, a2);
    if (!table.exists()) return -1;
    if (slew2 == slew1) {
      b1 = a1, b2 = a2;
    } else {
      get_gatepin_CCS_receiver_capacitance_rise_or_fall(table, receiver, corner, edge, step, slew2, b1, b2);
      if (!table.exists()) return -1;
    }
    c1 += a1, c2 += b2;
  }
  if (RCmode == RCMODE_LUMPED) {
    const double w = bounding_box_wire(table.loads(g).net_hpwl);
    c1 += w, c2 += w;
  }
  return 0;
}

}  // namespace

int get_gatepin_total_output_net_CCS_receiver_capacitance(TimingTable& table, hashref g, uint8_t corner, int edge,
                                                          uint8_t usenldmloads, double slew, double& c1, double& c2,
                                                          int step) {
  return ccs_edge_load(table, g, corner, edge, usenldmloads, slew, slew, c1, c2, step);
}

int get_gatepin_total_output_net_CCS_receiver_capacitance_heuristic_method(TimingTable& table, hashref g,
                                                                           uint8_t corner, int edge, double& c1,
                                                                           double slew1, double slew2, double& c2,
                                                                           int step) {
  return ccs_edge_load(table, g, corner, edge, 0, slew1, slew2, c1, c2, step);
}

double get_total_net_BB_HPWL(hashref g, const gatepinflatconns_record* fanout, int step) {
  if (placementstate[size_t(step)] == PLACEMENT_NODATA) {
    print_error("ERROR: Placement Data Not Available, Cannot Compute Net HPWL!\n");
    return 0.0;
  }
  if (lowestmetalh == 0 && library.liblayerhash.built() && library.librarylayernum() > 0) get_lef_lowest_metal();
  const DesignStep& d = design[step];
  placement_position driver;
  hashref component;
  if (get_component_from_gatepin(g, component, step) == 1) {
    driver = component_location(component, step);
  } else if (!toplevel_port_location(get_topmoduleport_index_from_gatepin(g, step), step, driver)) {
    if (GPtimingdriven == 0)
      print_warning("WARNING: Net Driver Gatepin %s NOT Found, Unconnected Verilog Module Port?\n",
                    d.gatepins.name(g).c_str());
    return 0.0;
  }
  double xmin = driver.x, xmax = driver.x, ymin = driver.y, ymax = driver.y;
  const size_t n = fanout ? fanout->gatepins.size() : 0;
  for (size_t i = 0; i < n; ++i) {
    placement_position p;
    if (fanout->libpins[i] < 0) {
      if (!toplevel_port_location(get_topmoduleport_index_from_gatepin(fanout->gatepins[i], step), step, p)) continue;
    } else {
      p = component_location(fanout->gatepins[i], step);
    }
    xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
  }
  return (xmax - xmin) + (ymax - ymin);
}

double get_worst_pin_capacitance(uint64_t bucket, int slot, uint8_t corner, int pin) {
  const timinghash_pin_record* p = timing_pin(bucket, slot, corner, pin);
  if (!p) return 0.0;
  return std::max({p->capacitance, p->risecapacitance, p->fallcapacitance, p->maxcapacitance});
}

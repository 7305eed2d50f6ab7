#include "placement/floorplan/io_placement.h"

#include <cfloat>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <string>

#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_queries.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/core_sides.h"
#include "netlist/design/design_state.h"
#include "netlist/design/fptree.h"
#include "netlist/design/pin_layers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/toplevel_pins.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/module_table.h"
#include "shell/messages.h"

namespace {

struct side_limits {
  double low = 0, high = 0;
  uint64_t capacity = 0;
};

side_limits limits_of(int side, uint64_t ports, int step) {
  const int i = side_pair(side);
  const double p = pin_pitch(i), length = side_length(side, step);
  side_limits l;
  double margin;
  if (fptreesize() == 2) {
    // A single-module floorplan fills every side from its middle outwards.
    l.capacity = ports / 4;
    margin = length / 2;
  } else {
    l.capacity = uint64_t(std::floor(length / p));
    margin = (length - double(l.capacity) * p) / 2;
  }
  const double r = length - double(l.capacity) * p;
  if (r > pinsize[i]) {
    ++l.capacity;
    margin -= pinsize[i] / 2;
  }
  l.low = snap_to_pin_grid(margin, i);
  l.high = snap_to_pin_grid(length - l.low, i);
  return l;
}

// The free slot of a side nearest to its target t; false when the side has none. stop is set
// when a blocked corner shift ends the scan of the remaining sides.
bool candidate_slot(int s, uint64_t port, double& t, const side_limits& lim, int step, const std::string& name,
                    double& slot, bool& stop) {
  const int i = side_pair(s);
  const double H = dieareay[step], W = dieareax[step];
  const double p = pin_pitch(i);
  if (t < lim.low)
    t = lim.low;
  else if (t + pinsize[i] > lim.high)
    t = lim.high;
  int adjacent = -1, corner = -1;
  const bool fits = check_pin_insertion_to_coresides_for_overlaps(s, port, 0, step, t) == 1;
  const bool clear =
      check_pin_insertion_against_adjacent_coresides_for_overlaps(s, adjacent, corner, port, step, t, 0, H, W, 0) == 1;
  if (fits && clear) {
    slot = t;
    return true;
  }
  const std::vector<coresides_record>& pins = coresides[step][s];
  if (!clear && pins.empty()) {
    const double d = pinheight[s & 1] + minimumpinspacingincoreside[i];
    const double shifted = pinoffset[i] + p * std::ceil((t + (corner == 1 ? d : -d) - pinoffset[i]) / p);
    if (check_pin_insertion_to_coresides_for_overlaps(s, port, 0, step, shifted) != 1) {
      print_error("ERROR: Shifted Pin Location is Invalid for Pin %s\n", name.c_str());
      stop = true;
      return false;
    }
    t = shifted;
    if (check_pin_insertion_against_adjacent_coresides_for_overlaps(s, adjacent, corner, port, step, t, 0, H, W, 0) !=
        1) {
      print_error("ERROR: Shifted Pin Location is Invalid on Adjacent Side for Pin %s\n", name.c_str());
      stop = true;
      return false;
    }
    slot = t;
    return true;
  }
  // Nothing placed on the side to search from: no slot.
  if (pins.empty()) return false;
  const uint64_t n = pins.size();
  uint64_t j = get_nearest_coresides_element(s, 0, 0, step, t);
  if (j == n) j = n - 1;
  if (j > 0 && std::fabs(t - pins[j].offset) > std::fabs(t - pins[j - 1].offset)) --j;
  // A slot a pitch past pins[k] comes before pins[k + 1] in the side's order, one a pitch short of
  // it after pins[k - 1]: the fit test tries that place first (the side's packed pins are stepped
  // over one by one, a search of the side each would cost most of io_place).
  const side_fit fits_side(s, step);
  auto ok = [&](double c, uint64_t near) {
    int a = -1, k = -1;
    return fits_side(c, near) &&
           check_pin_insertion_against_adjacent_coresides_for_overlaps(s, a, k, port, step, c, 0, H, W, 0) == 1;
  };
  double best = 0, bestdistance = DBL_MAX;
  bool found = false;
  for (uint64_t k = j; k < n; ++k) {
    const double c = snap_to_pin_grid(pins[k].offset + pinsize[i] + minimumpinspacingincoreside[i], i);
    if (ok(c, k + 1)) {
      best = c;
      bestdistance = std::fabs(c - t);
      found = true;
      break;
    }
  }
  for (uint64_t k = j + 1; k-- > 0;) {
    const double c = snap_to_pin_grid(pins[k].offset - pinsize[i] - minimumpinspacingincoreside[i], i);
    if (c < 0) break;
    if (ok(c, k)) {
      if (std::fabs(c - t) < bestdistance) {
        best = c;
        found = true;
      }
      break;
    }
  }
  if (found) slot = best;
  return found;
}

// What the sides hold, a line a side: a log gets these instead of a line a pin (a terminal sees
// each pin as it is placed; list_placed_IOs lists them).
void print_side_summaries(int step) {
  static const char* const sidenames[4] = {"West/Left", "South/Bottom", "East/Right", "North/Top"};
  for (int s = 0; s < 4; ++s) {
    const std::vector<coresides_record>& pins = coresides[step][s];
    if (pins.empty()) {
      print_info("INFO: Side %s: No Top-Level Pins.\n", sidenames[s]);
      continue;
    }
    if (pins.size() == 1) {
      print_info("INFO: Side %s: 1 Top-Level Pin, Offset %.3f.\n", sidenames[s], pins[0].offset);
      continue;
    }
    double closest = DBL_MAX, widest = 0;
    for (size_t k = 1; k < pins.size(); ++k) {
      const double gap = pins[k].offset - pins[k - 1].offset;
      closest = std::min(closest, gap);
      widest = std::max(widest, gap);
    }
    const std::string spacing = formatted_text("%.3f", closest), upto = formatted_text("%.3f", widest);
    print_info("INFO: Side %s: %lu Top-Level Pins, Offsets %.3f to %.3f, Spacing %s%s%s.\n", sidenames[s],
               (unsigned long)pins.size(), pins.front().offset, pins.back().offset, spacing.c_str(),
               upto == spacing ? "" : " to ", upto == spacing ? "" : upto.c_str());
  }
}

}  // namespace

int coresides_pin_placement(int step) {
  const uint64_t n = get_moduleports_size(step);
  if (n == 0) {
    print_warning("WARNING: Design contains No Top-Level Pins.\n");
    return 0;
  }
  ensure_port_pin_arrays(step);
  print_info("INFO: Starting Top-Level Pin Placement for %lu Top-Level Pins.\n", (unsigned long)n);
  side_limits lim[4];
  uint64_t capacity = 0;
  for (int s = 0; s < 4; ++s) {
    lim[s] = limits_of(s, n, step);
    capacity += lim[s].capacity;
  }
  if (capacity < n)
    print_error("ERROR: Total Number of Top-Level I/O Pins: %lu, is greater than Die Parameter's Pin Capacity: %d!\n",
                (unsigned long)n, int(capacity));
  const DesignStep& d = design[step];
  const std::vector<ModulePortEntry>& ports = moduleports_of_record(step);
  const double H = dieareay[step], W = dieareax[step];
  const bool hascc = cccomponenthash_exists(step);
  for (uint64_t p = 0; p < n; ++p) {
    const std::string& name = p < ports.size() ? ports[p].name : std::string();
    const long order = p < ports.size() ? long(ports[p].order) : -1L;
    print_progress(false, "INFO: Placing Module Port %s (#%ld)", name.c_str(), order);
    double target[4] = {pinoffset[1], pinoffset[0], pinoffset[1], pinoffset[0]};
    double xc = 0, yc = 0;
    bool hascentre = false;
    if (moduleportscc[step] && p < moduleportscc[step]->size() && fptreesize() > 2) {
      double mx = 0, my = 0;
      uint64_t members = 0;
      auto add = [&](double x, double y) {
        mx = (mx * double(members) + x) / double(members + 1);
        my = (my * double(members) + y) / double(members + 1);
        ++members;
      };
      for (const ccport_entry& e : (*moduleportscc[step])[p].cc) {
        if (e.type == CC_ENTRY_COMPONENT) {
          if (hascc && (cc_component_state(step, e.ref) & 1)) add(d.components[e.ref].x, d.components[e.ref].y);
        } else if (e.type == CC_ENTRY_MODULEGATEPIN) {
          hashref module;
          if (check_gatepin_is_moduleport(step, e.ref, module) != 1) {
            print_error("ERROR: Module Port CC Gatepin %s, cannot be Verified as Module Gatepin.\n",
                        d.gatepins.name(e.ref).c_str());
            continue;
          }
          const plmodule_record& pm = plmodule(step, module);
          if (module == d.topmodule || pm.floorplanmodule == 0) continue;
          add(pm.x + pm.width / 2, pm.y + pm.height / 2);
        } else {
          print_error("ERROR: Invalid Module Port CC.\n");
        }
      }
      if (members > 0) {
        hascentre = true;
        xc = snap_to_pin_grid(mx, 0);
        yc = snap_to_pin_grid(my, 1);
        target[SIDE_WEST] = target[SIDE_EAST] = yc;
        target[SIDE_SOUTH] = target[SIDE_NORTH] = xc;
      }
    }
    bool has[4] = {false, false, false, false};
    double slot[4] = {0, 0, 0, 0};
    bool stop = false;
    for (int s = 0; s < 4 && !stop; ++s) has[s] = candidate_slot(s, p, target[s], lim[s], step, name, slot[s], stop);
    if (!hascentre) {
      const int fewest = get_coreside_minimum_pins(step);
      if (has[fewest])
        for (int s = 0; s < 4; ++s) has[s] = s == fewest;
    }
    int chosen = -1;
    double best = 0;
    for (int s = 0; s < 4; ++s) {
      if (!has[s]) continue;
      const double distance = s == SIDE_WEST    ? std::fabs(yc - slot[s]) + std::fabs(xc)
                              : s == SIDE_SOUTH ? std::fabs(xc - slot[s]) + std::fabs(H - yc)
                              : s == SIDE_EAST  ? std::fabs(yc - slot[s]) + std::fabs(W - xc)
                                                : std::fabs(xc - slot[s]) + std::fabs(yc);
      if (chosen < 0 || distance < best) {
        chosen = s;
        best = distance;
      }
    }
    if (chosen < 0) {
      print_error("ERROR: Unable to Place Pin %s. Unable to Complete Pin Placement.\n", name.c_str());
      print_error("ERROR: Top-Level Pin Placement Failed.\n");
      fflush(stdout);
      return -1;
    }
    insert_pin_to_coresides(chosen, p, step, slot[chosen]);
    static const char* const sidenames[4] = {"West/Left, ", "South/Bottom, ", "East/Right, ", "North/Top, "};
    print_progress(false, "INFO: Pin %s (#%ld) Successfully Placed on Side %sOffset: %.3f", name.c_str(), order,
                   sidenames[chosen], slot[chosen]);
    set_port_pin_record(p, chosen, slot[chosen], step);
  }
  print_side_summaries(step);
  print_info("INFO: Top-Level Pin Placement Complete.\n");
  fflush(stdout);
  return 0;
}

void drop_io_placement(int step) {
  clear_coresides_contents(step);
  init_coresides_contents(step);
  clear_moduleportscc(step);
  moduleportspmhash[step] = hashref{};
}

int place_toplevel_io_pins(int step) {
  extract_moduleports_connected_components(design[step].topmodule, step);
  check_pinlayers_in_liblayerhash();
  pinlayernames_get_parameters();
  if (coresides_hold_pins(step)) {
    clear_coresides_contents(step);
    init_coresides_contents(step);
  }
  if (coresides_pin_placement(step) != 0) {
    // A partial placement is no placement: the later placers must not start from it.
    drop_io_placement(step);
    return -1;
  }
  return 0;
}

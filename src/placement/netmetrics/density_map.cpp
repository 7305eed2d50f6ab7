#include "placement/netmetrics/density_map.h"

#include <algorithm>
#include <cmath>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/blockages.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "placement/global/spreading_state.h"
#include "placement/netmetrics/net_boxes.h"
#include "shell/messages.h"

int64_t densitybinsx = -1, densitybinsy = -1;
int64_t binnumx = -1, binnumy = -1;
double targetbinutilisation = 0.75;
int densitymapnotation = 0;
int congestionnetdirection = 0;

std::vector<netbins_record> netbins;
std::vector<uint64_t> sortednetbins;
uint64_t maxtotalnets = 0;

namespace {

constexpr double kSideTolerance = 0.0009765625;  // 2^-10

struct rect {
  double x, y, w, h;
};

// The cell rectangle of a component, relative to the core corner. The stored point is the
// cell's corner whatever point the net measures take, so the rectangle starts there.
rect component_rect(hashref c, int step) {
  const ComponentRec& r = design[step].components[c];
  const libcell_record* cell = r.libcell.none() ? nullptr : get_libcell(r.libcell.bucket, r.libcell.slot);
  return rect{r.x - corexoffset[step], r.y - coreyoffset[step], cell ? cell->width : 0, cell ? cell->height : 0};
}

}  // namespace

bool compute_placement_density(density_result& out, int mode, int startatmean, int step) {
  const DesignStep& d = design[step];
  const double corew = coreareax[step], coreh = coreareay[step];
  if (!(corew > 0) || !(coreh > 0)) {
    print_error("ERROR: Floorplan NOT Initialised! Cannot Compute Placement Density.\n");
    return false;
  }
  double A = 0;
  uint64_t n = 0;
  d.components.for_each([&](hashref c, const auto& s) {
    A += libcell_area(s.rec.libcell);
    ++n;
    (void)c;
  });
  for (const plblockages_record& b : plblockages[step]) A += b.width * b.height;
  const double U = A / (corew * coreh);
  int64_t nx = -1, ny = -1;
  if (densitybinsx != -1 && densitybinsy != -1)
    nx = densitybinsx, ny = densitybinsy;
  else if (binnumx != -1 && binnumy != -1)
    nx = binnumx, ny = binnumy;
  else if (kw2state->KW2binsx != -1 && kw2state->KW2binsy != -1)
    nx = kw2state->KW2binsx, ny = kw2state->KW2binsy;
  else if (n > 0 && A > 0) {
    // A bin holds about ten average cells: its side is the root of that area, not the area.
    const double s = std::sqrt(10 * A / double(n));
    nx = std::max<int64_t>(1, int64_t(std::llround(corew / s)));
    ny = std::max<int64_t>(1, int64_t(std::llround(coreh / s)));
  } else {
    // Nothing to derive a bin size from: one bin.
    nx = ny = 1;
  }
  if (nx <= 0 || ny <= 0) {
    print_error("ERROR: Invalid Number of Density Bins (%ld x %ld)!\n", long(nx), long(ny));
    return false;
  }
  const uint64_t bx = uint64_t(nx), by = uint64_t(ny);
  const double o = corew / double(bx), t = coreh / double(by), u = o * t;
  out.binsx = bx;
  out.binsy = by;
  out.map.assign(bx * by, startatmean ? -U : 0.0);
  std::vector<double> C(bx * by, 0.0);
  double placedarea = 0;
  auto add = [&](const rect& r) {
    placedarea += r.w * r.h;
    const uint64_t i0 = get_coordinate_KW2bin(bx, r.x, o), i1 = get_coordinate_KW2bin(bx, r.x + r.w, o);
    const uint64_t j0 = get_coordinate_KW2bin(by, r.y, t), j1 = get_coordinate_KW2bin(by, r.y + r.h, t);
    for (uint64_t j = j0; j <= j1; ++j) {
      // Overlap, never negative: a rectangle outside the core adds nothing to an edge bin.
      const double oy = std::max(0.0, std::min(r.y + r.h, double(j + 1) * t) - std::max(r.y, double(j) * t));
      if (oy <= 0) continue;
      for (uint64_t i = i0; i <= i1; ++i) {
        const double ox = std::max(0.0, std::min(r.x + r.w, double(i + 1) * o) - std::max(r.x, double(i) * o));
        C[i + j * bx] += ox * oy / u;
      }
    }
  };
  if (mode == 1) {
    d.components.for_each([&](hashref c, auto&) {
      if (cc_component_state(step, c) & CC_PLACED) add(component_rect(c, step));
    });
  } else {
    for (const rows_record& row : rows[step])
      for (const rows_element_record& e : row.elements)
        if (e.kind == ROWELEMENT_COMPONENT) add(component_rect(hashref{e.bucket, e.slot}, step));
  }
  for (const plblockages_record& b : plblockages[step])
    add(rect{b.x - corexoffset[step], b.y - coreyoffset[step], b.width, b.height});
  double covered = 0, maximum = 0, overflow = 0, excess = 0;
  uint64_t full = 0;
  for (size_t k = 0; k < C.size(); ++k) {
    const double c = C[k];
    out.map[k] = densitymapnotation == 1 ? (out.map[k] + c + (startatmean ? U : 0.0)) * u : out.map[k] + c;
    covered += std::min(c, 1.0) * u;
    maximum = std::max(maximum, c);
    if (c >= 1) {
      ++full;
      overflow += c - 1;
    }
    if (c > targetbinutilisation) excess += (c - targetbinutilisation) * u;
  }
  out.overlapmetric = A > 0 ? 1 - covered / A : 0;
  out.maxdensity = maximum;
  out.meanoverflow = overflow / double(bx * by);
  out.fullbins = full;
  print_info("INFO: targetutilisedarea = %.3lf\n", placedarea > 0 ? excess / placedarea : 0.0);
  return true;
}

void append_net_to_netbin(uint64_t key, int slot, int pin, int componentnet, int horizontal, uint64_t bin) {
  netbins_record& b = netbins[bin];
  b.entries.push_back(netbin_entry{key, componentnet ? slot : 0, componentnet ? pin : 0, componentnet, horizontal});
  if (horizontal == 1)
    ++b.horizontal;
  else
    ++b.vertical;
}

void append_net_to_netbins(uint64_t key, int slot, int pin, int componentnet, int mode, int step, double xmin,
                           double xmax, double ymin, double ymax) {
  const uint64_t nx = uint64_t(densitybinsx), ny = uint64_t(densitybinsy), stride = nx + 1;
  const double o = coreareax[step] / double(nx), t = coreareay[step] / double(ny);
  const double cx = corexoffset[step], cy = coreyoffset[step];
  const uint64_t x0 = get_coordinate_KW2bin(nx, xmin - cx, o), x1 = get_coordinate_KW2bin(nx, xmax - cx, o);
  const uint64_t y0 = get_coordinate_KW2bin(ny, ymin - cy, t), y1 = get_coordinate_KW2bin(ny, ymax - cy, t);
  if (mode == 0) {
    for (uint64_t i = x0; i <= x1; ++i) append_net_to_netbin(key, slot, pin, componentnet, 1, i + y0 * stride);
    for (uint64_t j = y0 + 1; j <= y1; ++j) append_net_to_netbin(key, slot, pin, componentnet, 0, x1 + j * stride);
  } else {
    for (uint64_t j = y0; j <= y1; ++j) append_net_to_netbin(key, slot, pin, componentnet, 0, x0 + j * stride);
    for (uint64_t i = x0 + 1; i <= x1; ++i) append_net_to_netbin(key, slot, pin, componentnet, 1, i + y1 * stride);
  }
}

bool compute_net_bins_congestion(int step) {
  if (densitybinsx <= 0 || densitybinsy <= 0 || !(coreareax[step] > 0) || !(coreareay[step] > 0)) {
    print_error("ERROR: Number of Net Congestion Density Bins are not initialised!\n");
    return false;
  }
  clear_netbins();
  netbins.resize(uint64_t(densitybinsx + 1) * uint64_t(densitybinsy + 1));
  print_info("INFO: Computing Net Bins Congestion...:\n");
  std::vector<pinnet_box> boxes;
  if (moduleportsccp[step]) {
    const uint64_t ports = std::min<uint64_t>(topmodulemoduleportssize(step), moduleportsccp[step]->size());
    for (uint64_t p = 0; p < ports; ++p) {
      boxes.clear();
      get_moduleportsccp_net_BB_and_size(p, boxes, 0, step);
      const pinnet_box& b = boxes[0];
      append_net_to_netbins(p, 0, 0, 0, congestionnetdirection, step, b.xmin, b.xmax, b.ymin, b.ymax);
    }
  }
  design[step].components.for_each([&](hashref c, auto&) {
    boxes.clear();
    get_unique_cccomponenthashp_nets_BB_and_size(c, boxes, 0, step);
    for (const pinnet_box& b : boxes)
      append_net_to_netbins(c.bucket, c.slot, b.libpin, 1, congestionnetdirection, step, b.xmin, b.xmax, b.ymin,
                            b.ymax);
  });
  sortednetbins.resize(netbins.size());
  for (size_t k = 0; k < sortednetbins.size(); ++k) sortednetbins[k] = k;
  // Equal counts keep the bin order, and a large grid sorts in O(n log n).
  std::stable_sort(sortednetbins.begin(), sortednetbins.end(), [](uint64_t a, uint64_t b) {
    return netbins[a].entries.size() < netbins[b].entries.size();
  });
  maxtotalnets = sortednetbins.empty() ? 0 : netbins[sortednetbins.back()].entries.size();
  print_info("INFO: Computing Net Bins Congestion Complete, Maximum Total Nets per Bin = %lu.\n",
             (unsigned long)maxtotalnets);
  return true;
}

void dump_netbin(uint64_t b, int step) {
  if (b >= netbins.size()) return;
  const DesignStep& d = design[step];
  const uint64_t stride = uint64_t(std::max<int64_t>(densitybinsx, 0) + 1);
  const netbins_record& r = netbins[b];
  print_plain("Bin: %lu (%d, %d), Total Nets = %lu, Horizontal Crossing Nets = %lu, Vertical Crossing Nets = %lu\n",
              (unsigned long)b, int(b % stride), int(b / stride), (unsigned long)r.entries.size(),
              (unsigned long)r.horizontal, (unsigned long)r.vertical);
  static const std::vector<ModulePortEntry> none;
  const auto& ports = d.modules.valid(d.topmodule) ? d.modules[d.topmodule].ports : none;
  for (size_t n = 0; n < r.entries.size(); ++n) {
    const netbin_entry& e = r.entries[n];
    if (e.componentnet) {
      const hashref c{e.key, e.slot};
      const hashref lc = d.components[c].libcell;
      const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
      print_plain("Component Net %lu: %s/%s, Direction ", (unsigned long)n, d.components.name(c).c_str(),
                  cell && size_t(e.pin) < cell->pins.size() ? cell->pins[size_t(e.pin)].name.c_str() : "");
    } else {
      print_plain("Top-Level I/O CC Net %lu: %s, Direction ", (unsigned long)n,
                  e.key < ports.size() ? ports[e.key].name.c_str() : "");
    }
    print_plain(e.horizontal == 1 ? "(H).\n" : "(V).\n");
  }
}

void dump_netbins(uint64_t bins, int step) {
  print_divider_line();
  for (uint64_t b = 0; b < bins && b < netbins.size(); ++b) {
    print_divider_line();
    dump_netbin(b, step);
  }
  print_divider_line();
}

void clear_netbins() {
  std::vector<netbins_record>().swap(netbins);
  std::vector<uint64_t>().swap(sortednetbins);
  maxtotalnets = 0;
}

int cw_threepoints(double ax, double ay, double bx, double by, double cx, double cy) {
  return (cx - ax) * (by - ay) - (cy - ay) * (bx - ax) > kSideTolerance ? 1 : 0;
}

int intersect(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  if (ax - bx >= kSideTolerance) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  auto positive = [&](double x, double y) { return (ax - bx) * (y - by) - (ay - by) * (x - bx) > kSideTolerance; };
  return positive(cx, cy) != positive(dx, dy) ? 1 : 0;
}

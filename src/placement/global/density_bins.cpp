#include "placement/global/density_bins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "netlist/design/blockages.h"
#include "netlist/design/design_state.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "placement/global/placement_fillers.h"
#include "placement/global/spreading_setup.h"
#include "placement/placement_threads.h"
#include "placement/quadratic/qp_index.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

int gradientsolver = 3;
int positiveDS = 1;
int overlapmetricinflation = 0;
int largemoduleadjustabledemand = 1;
double largemoduleavgareamultiplier = 50;
int64_t maximumbiniteration = 25;
thread_local double KW2utilisation = 0;

void report_coordinate_KW2bin_error() { print_error("ERROR: Cannot get coordinate KW2 Bin.\n"); }

uint64_t KW2_map_stride(int t) {
  return t == 2 || t == 3 ? uint64_t(kw2state->KW2binsx) : uint64_t(kw2state->KW2binsx) + 1;
}

namespace {

// The bins a rectangle covers, [i0, i1] x [j0, j1].
struct bin_span {
  uint64_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;
};

// Adds the rectangle's demand to rows [first, last] of its span: one body for the whole map
// and for a band of its rows, so that a bin gets the same terms either way.
void stamp_demand_rows(std::vector<double>& map, uint64_t stride, const bin_span& b, uint64_t first, uint64_t last,
                       int sign, double x, double y, double width, double height, double factor, double binwidth,
                       double binheight) {
  const double scale = double(sign) * factor / (binwidth * binheight);
  for (uint64_t j = std::max(b.j0, first); j <= b.j1 && j <= last; ++j) {
    const double oy = std::min(y + height, double(j + 1) * binheight) - std::max(y, double(j) * binheight);
    if (!(oy > 0)) continue;
    double* row = map.data() + j * stride;
    for (uint64_t i = b.i0; i <= b.i1; ++i) {
      const double ox = std::min(x + width, double(i + 1) * binwidth) - std::max(x, double(i) * binwidth);
      if (ox > 0) row[i] += ox * oy * scale;
    }
  }
}

// The span of a rectangle without the ERROR line; false where get_coordinate_KW2bin would print it.
bool find_bin_span(uint64_t binsx, uint64_t binsy, double x, double y, double width, double height, double binwidth,
                   double binheight, bin_span& b) {
  bool ok = find_coordinate_KW2bin(binsx, x, binwidth, b.i0);
  ok = find_coordinate_KW2bin(binsx, x + width, binwidth, b.i1) && ok;
  ok = find_coordinate_KW2bin(binsy, y, binheight, b.j0) && ok;
  return find_coordinate_KW2bin(binsy, y + height, binheight, b.j1) && ok;
}

}  // namespace

void update_density_demand(std::vector<double>& map, uint64_t stride, uint64_t binsx, uint64_t binsy, int sign,
                           double x, double y, double width, double height, double factor, double binwidth,
                           double binheight) {
  bin_span b;
  b.i0 = get_coordinate_KW2bin(binsx, x, binwidth);
  b.i1 = get_coordinate_KW2bin(binsx, x + width, binwidth);
  b.j0 = get_coordinate_KW2bin(binsy, y, binheight);
  b.j1 = get_coordinate_KW2bin(binsy, y + height, binheight);
  stamp_demand_rows(map, stride, b, 0, UINT64_MAX, sign, x, y, width, height, factor, binwidth, binheight);
}

namespace {

// Share of its own demand a group of area `area` is charged (large groups less).
double group_factor(double util, double area, double u) {
  const double big = largemoduleavgareamultiplier * kw2state->KW2avgcellarea;
  if (largemoduleadjustabledemand == 1 && area >= big && area > 0) return util * ((1 - u) * std::sqrt(big / area) + u);
  return util;
}

}  // namespace

void compute_density_demand_supply(kw2_density_arrays& a, int t, kw2_density_metrics& out, int step) {
  compute_density_demand_supply(a, t, out, core_spreading_frame(step), step);
}

void compute_density_demand_supply(kw2_density_arrays& a, int t, kw2_density_metrics& out, const spreading_frame& fr,
                                   int step) {
  const uint64_t bx = uint64_t(kw2state->KW2binsx), by = uint64_t(kw2state->KW2binsy);
  const uint64_t l = t == 2 || t == 3 ? bx : bx + 1, m = t == 2 || t == 3 ? by : by + 1;
  const double corew = fr.width, coreh = fr.height;
  const double ox = fr.x, oy = fr.y;
  const double w = corew / double(bx), h = coreh / double(by), area = w * h;
  const uint64_t n = fr.objects, c = fr.components;
  // Blockages and fillers of the step belong to a frame that is its core.
  static const std::vector<plblockages_record> noblockages;
  static const std::vector<fillers_record> nofillers;
  const std::vector<plblockages_record>& blockages = fr.obstacles ? plblockages[step] : noblockages;
  const std::vector<fillers_record>& stepfillers = fr.obstacles ? fillers : nofillers;
  const bool haveDu = (overlapmetricinflation == 0 && densitymapinflation == 1) ||
                      (placementobjectinflationstrategy == 1 && (densitymapinflation == 0 || densitymapinflation == 2));
  const bool inflatedDu = overlapmetricinflation == 0 && densitymapinflation == 1;
  // The demand maps are the thread's from map to map, cleared: no fresh pages to fault in.
  // (Named by references: the loop threads' bodies must reach this thread's maps.)
  static thread_local std::vector<double> keptD, keptDu, keptF;
  std::vector<double>& D = keptD;
  std::vector<double>& Du = keptDu;
  std::vector<double>& F = keptF;
  D.assign(l * m, 0.0);
  Du.assign(haveDu ? l * m : 0, 0.0);
  F.assign(densitymapinflation == 2 ? l * m : 0, 0.0);
  auto factor = [&](uint64_t k, double u) {
    if (k < c) return 1.0;
    const uint64_t g = k - c;
    const double util = g < kw2state->KW2clusterBButil.size() ? kw2state->KW2clusterBButil[g] : 1.0;
    return group_factor(util, kw2state->KW2wh[k] * kw2state->KW2wh[n + k], u);
  };
  double S = 0;
  for (uint64_t k = 0; k < n; ++k) S += kw2state->KW2wh[k] * kw2state->KW2wh[n + k] * factor(k, coreutilisation);
  for (const plblockages_record& b : blockages) S += b.width * b.height;
  const double U = S / (corew * coreh);
  KW2utilisation = U;
  const double supply = densitymapinflation == 0 ? double(positiveDS) * ((1 - U) * corew * coreh / (double(bx * by) * area) - 1)
                                                 : -double(positiveDS);
  if (t == 2) {
    for (auto& row : a.maprows) std::fill(row.begin(), row.end(), supply);
  } else if (!a.map.empty()) {
    std::fill(a.map.begin(), a.map.begin() + long(std::min<uint64_t>(a.map.size(), l * m)), supply);
  }
  const double inflate = densitymapinflation == 1 && U > 0 ? 1 / std::sqrt(U) : 1.0;
  const bool centre = placementlocationreference == 1;
  const bool original = kw2state->KW2whoriginal.size() == 2 * n;
  // Object k's rectangles: its true (or inflated) one for Du and its map one for D.
  struct demand_rect {
    double x, y, width, height;
  };
  auto rects = [&](uint64_t k, demand_rect& u, demand_rect& d) {
    const double x = kw2state->KW2xy[k] - ox, y = kw2state->KW2xy[n + k] - oy;
    const double W = kw2state->KW2wh[k], H = kw2state->KW2wh[n + k];
    const double Wo = original ? kw2state->KW2whoriginal[k] : W;
    const double Ho = original ? kw2state->KW2whoriginal[n + k] : H;
    if (inflatedDu) {
      u = {centre ? x - W / 2 : x, centre ? y - H / 2 : y, W, H};
    } else {
      // The true size, centred where the inflated object is centred.
      const double cx = centre ? x : x + W / 2, cy = centre ? y : y + H / 2;
      u = {cx - Wo / 2, cy - Ho / 2, Wo, Ho};
    }
    const double Wd = W * inflate, Hd = H * inflate;
    d = {centre ? x - Wd / 2 : x - (Wd - W) / 2, centre ? y - Hd / 2 : y - (Hd - H) / 2, Wd, Hd};
  };
  double T = 0;
  for (uint64_t k = 0; k < n; ++k) {
    const double W = kw2state->KW2wh[k], H = kw2state->KW2wh[n + k];
    T += (original ? kw2state->KW2whoriginal[k] : W) * (original ? kw2state->KW2whoriginal[n + k] : H);
  }
  // The objects' stamps. On the loop threads the bin rows are cut into bands (by the grid
  // alone), each band stamped by one thread with the objects that reach it in object order, so
  // every bin adds the same terms in the same order as the plain loop below. A rectangle whose
  // bins cannot be found (the plain loop's ERROR lines) sends the whole map to that loop.
  const uint64_t bands = std::min<uint64_t>(by, 64);
  bool stamped = false;
  if (bands > 1 && bx <= UINT32_MAX && by <= UINT32_MAX && placement_loop_threads(n) > 1) {
    const uint64_t bandrows = (by + bands - 1) / bands;
    constexpr uint64_t kObjectsPerSlice = 4096;
    const uint64_t slices = item_slices(n, kObjectsPerSlice);
    // Each object's rectangles, factor and bins, worked out once in object order and copied
    // into the lists of its bands: a band then reads its objects one after the other. The
    // arrays stay with the thread from map to map (two maps an iteration), their pages mapped.
    struct stamp_record {
      double x, y, width, height, factor;
      uint32_t i0, i1, j0, j1;
      bin_span span() const { return {i0, i1, j0, j1}; }
    };
    struct stamp_scratch {
      std::vector<uint32_t> firstband, lastband;
      std::vector<stamp_record> recordsD, recordsU, membersD, membersU;
    };
    static thread_local stamp_scratch scratch;
    std::vector<uint32_t>& firstband = scratch.firstband;
    std::vector<uint32_t>& lastband = scratch.lastband;
    std::vector<stamp_record>& recordsD = scratch.recordsD;
    std::vector<stamp_record>& recordsU = scratch.recordsU;
    firstband.resize(n);
    lastband.resize(n);
    recordsD.resize(n);
    recordsU.resize(haveDu ? n : 0);
    std::vector<char> found(slices, 1);
    // at[s * bands + b]: the objects of slice s in band b, then where the slice's next one goes.
    std::vector<uint64_t> at(slices * bands, 0);
    run_slices(slices, [&](uint64_t s) {
      uint64_t* counts = at.data() + s * bands;
      for (const uint64_t k : slice_items(s, kObjectsPerSlice, n)) {
        demand_rect u, d;
        rects(k, u, d);
        bin_span bu, bd;
        if (!find_bin_span(bx, by, d.x, d.y, d.width, d.height, w, h, bd) ||
            (haveDu && !find_bin_span(bx, by, u.x, u.y, u.width, u.height, w, h, bu))) {
          found[s] = 0;
          continue;
        }
        const double f = factor(k, U);
        recordsD[k] = {d.x, d.y, d.width, d.height, f, uint32_t(bd.i0), uint32_t(bd.i1), uint32_t(bd.j0),
                       uint32_t(bd.j1)};
        if (haveDu)
          recordsU[k] = {u.x, u.y, u.width, u.height, f, uint32_t(bu.i0), uint32_t(bu.i1), uint32_t(bu.j0),
                         uint32_t(bu.j1)};
        const uint64_t j0 = haveDu ? std::min(bu.j0, bd.j0) : bd.j0, j1 = haveDu ? std::max(bu.j1, bd.j1) : bd.j1;
        firstband[k] = uint32_t(j0 / bandrows);
        lastband[k] = uint32_t(std::max(j0, j1) / bandrows);
        for (uint64_t b = firstband[k]; b <= lastband[k]; ++b) ++counts[b];
      }
    }, n);
    stamped = std::all_of(found.begin(), found.end(), [](char c) { return c != 0; });
    if (stamped) {
      // The objects of each band in object order, as one array cut by the band offsets: within
      // a band slice after slice, each slice's objects in order.
      std::vector<uint64_t> start(bands + 1, 0);
      uint64_t total = 0;
      for (uint64_t b = 0; b < bands; ++b) {
        start[b] = total;
        for (uint64_t s = 0; s < slices; ++s) {
          const uint64_t count = at[s * bands + b];
          at[s * bands + b] = total;
          total += count;
        }
      }
      start[bands] = total;
      std::vector<stamp_record>& membersD = scratch.membersD;
      std::vector<stamp_record>& membersU = scratch.membersU;
      membersD.resize(total);
      membersU.resize(haveDu ? total : 0);
      run_slices(slices, [&](uint64_t s) {
        uint64_t* next = at.data() + s * bands;
        for (const uint64_t k : slice_items(s, kObjectsPerSlice, n))
          for (uint64_t b = firstband[k]; b <= lastband[k]; ++b) {
            if (haveDu) membersU[next[b]] = recordsU[k];
            membersD[next[b]++] = recordsD[k];
          }
      }, n);
      run_slices(bands, [&](uint64_t b) {
        const uint64_t first = b * bandrows, last = std::min(by, (b + 1) * bandrows) - 1;
        for (uint64_t e = start[b]; e < start[b + 1]; ++e) {
          if (haveDu) {
            const stamp_record& r = membersU[e];
            stamp_demand_rows(Du, l, r.span(), first, last, positiveDS, r.x, r.y, r.width, r.height, r.factor, w, h);
          }
          const stamp_record& r = membersD[e];
          stamp_demand_rows(D, l, r.span(), first, last, positiveDS, r.x, r.y, r.width, r.height, r.factor, w, h);
        }
      }, n);
    }
  }
  if (!stamped) {
    for (uint64_t k = 0; k < n; ++k) {
      demand_rect u, d;
      rects(k, u, d);
      const double f = factor(k, U);
      if (haveDu) update_density_demand(Du, l, bx, by, positiveDS, u.x, u.y, u.width, u.height, f, w, h);
      update_density_demand(D, l, bx, by, positiveDS, d.x, d.y, d.width, d.height, f, w, h);
    }
  }
  for (const plblockages_record& b : blockages) {
    const double x = b.x - ox, y = b.y - oy;
    if (haveDu) update_density_demand(Du, l, bx, by, positiveDS, x, y, b.width, b.height, 1, w, h);
    T += b.width * b.height;
    const double Wd = b.width * inflate, Hd = b.height * inflate;
    update_density_demand(D, l, bx, by, positiveDS, x - (Wd - b.width) / 2, y - (Hd - b.height) / 2, Wd, Hd, 1, w, h);
  }
  if (densitymapinflation == 2)
    for (const fillers_record& fl : stepfillers)
      update_density_demand(F, l, bx, by, positiveDS, fl.x - ox, fl.y - oy, fl.width, fl.height, 1, w, h);
  double V = 0, O = 0, M = 0, E = 0;
  uint64_t N = 0;
  for (uint64_t j = 0; j < by; ++j) {
    double* row = t == 2 ? a.maprows[j].data() : a.map.data() + j * l;
    for (uint64_t i = 0; i < bx; ++i) {
      const uint64_t e = i + j * l;
      double v = row[i] + D[e];
      if (densitymapinflation == 2) v += F[e];
      if (densitymapnotation == 1) v = (v + 1) * area;
      row[i] = v;
      const double cd = std::fabs(haveDu ? Du[e] : D[e]);
      V += std::min(cd, 1.0) * area;
      if (cd > targetbinutilisation) O += (cd - targetbinutilisation) * area;
      if (cd >= 1) {
        ++N;
        E += cd - 1;
      }
      M = std::max(M, cd);
    }
  }
  const double Sp = densitymapinflation == 1 && overlapmetricinflation == 1 ? S / U
                    : placementobjectinflationstrategy != 0                 ? T
                                                                            : S;
  out.overlap = 1 - V / Sp;
  out.targetoverlap = O / T;
  out.maximumdensity = M;
  out.totaldensity = E / double(bx * by);
  out.overflowingbins = N;
}

int init_density_demand_supply(kw2_density_arrays& a, int t) {
  return init_density_demand_supply(a, t, uint64_t(std::max<int64_t>(0, kw2state->KW2binsx)),
                                    uint64_t(std::max<int64_t>(0, kw2state->KW2binsy)));
}

int init_density_demand_supply(kw2_density_arrays& a, int t, uint64_t bx, uint64_t by) {
  clear_density_demand_supply(a);
  a.binsx = bx;
  a.binsy = by;
  const uint64_t padded = (bx + 1) * (by + 1);
  switch (t) {
    case 1:
      a.map.assign(padded + 1, 0.0);
      a.gx.assign(padded + 1, 0.0);
      a.gy.assign(padded + 1, 0.0);
      break;
    case 2:
      a.maprows.assign(by, std::vector<double>(bx, 0.0));
      a.gxrows.assign(by, std::vector<double>(bx, 0.0));
      a.gyrows.assign(by, std::vector<double>(bx, 0.0));
      break;
    case 3:
      a.map.assign(bx * by, 0.0);
      a.gx.assign(bx * by, 0.0);
      a.gy.assign(bx * by, 0.0);
      break;
    case 4:
    case 5:
    case 6:
      a.map.assign(padded, 0.0);
      a.gx.assign(padded, 0.0);
      a.gy.assign(padded, 0.0);
      break;
    default:
      break;
  }
  return 1;
}

void clear_density_demand_supply(kw2_density_arrays& a) { a = kw2_density_arrays{}; }

void adjust_KW2binsxy(kw2_density_arrays& a, int t, uint64_t u) {
  if (maximumbiniteration < 0 || uint64_t(maximumbiniteration) < u) return;
  clear_density_demand_supply(a);
  auto next = [&](int64_t initial, int64_t final) {
    const double step = maximumbiniteration > 0
                            ? std::round((double(final) - double(initial)) / double(maximumbiniteration))
                            : 0.0;
    // A step that drives the count to 0 or below would ask for an impossible grid.
    int64_t v = int64_t(double(initial) + double(u) * step);
    if (v < 1) v = 1;
    if (t == 2) v = int64_t(get_nearest_power_of_2(uint64_t(v), 0));
    return v;
  };
  kw2state->KW2binsx = next(dynamicbinsinitialbinnumx, kw2state->dynamicbinsfinalbinnumx);
  kw2state->KW2binsy = next(dynamicbinsinitialbinnumy, kw2state->dynamicbinsfinalbinnumy);
  init_density_demand_supply(a, t);
}

void dump_density_demand_supply(const kw2_density_arrays& a, int t, const std::string& path, int step) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    print_warning("WARNING: Unable to create file %s, to output the Placement Density Map.\n", path.c_str());
    return;
  }
  const DesignStep& d = design[step];
  const std::string top = d.modules.valid(d.topmodule) ? d.modules.name(d.topmodule).str() : "";
  bool ok = std::fprintf(f, "# Generated by %s (Version: %s) #\n# Design: %s\n# Format: Y X Z values\n\n",
                         PROGRAM_NAME, TALVO_VERSION, top.c_str()) > 0;
  if (t == 2) {
    for (size_t j = 0; j < a.maprows.size() && ok; ++j)
      for (size_t i = 0; i < a.maprows[j].size() && ok; ++i)
        ok = std::fprintf(f, "%lu %lu %.3f\n", (unsigned long)j, (unsigned long)i, a.maprows[j][i]) > 0;
  } else {
    const uint64_t stride = KW2_map_stride(t);
    for (size_t e = 0; e < a.map.size() && ok; ++e)
      ok = std::fprintf(f, "%lu %lu %.3f\n", (unsigned long)(e / stride), (unsigned long)(e % stride), a.map[e]) > 0;
  }
  if (std::fclose(f) != 0 || !ok)
    print_warning("WARNING: Unable to create file %s, to output the Placement Density Map.\n", path.c_str());
}

void compute_average_density_around_bin(const kw2_density_arrays& a, int t, uint64_t i, uint64_t j, double& sx,
                                        double& sy) {
  const uint64_t bx = uint64_t(kw2state->KW2binsx), by = uint64_t(kw2state->KW2binsy);
  sx = sy = 0;
  if (bx == 0 || by == 0) return;
  i = std::min(i, bx - 1);
  j = std::min(j, by - 1);
  const uint64_t left = i > 0 ? i - 1 : 0, right = std::min(i + 1, bx - 1);
  const uint64_t down = j > 0 ? j - 1 : 0, up = std::min(j + 1, by - 1);
  auto value = [&](uint64_t c, uint64_t r) {
    if (t == 2) return a.maprows[r][c];
    const uint64_t e = c + KW2_map_stride(t) * r;
    return e < a.map.size() ? a.map[e] : 0.0;
  };
  sx = (value(right, j) - value(left, j)) / 2;
  sy = (value(i, up) - value(i, down)) / 2;
}

#include "placement/detailed/dp_density_bins.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "netlist/design/design_state.h"
#include "netlist/design/placement_rows.h"
#include "placement/legalise/legalisation_density.h"
#include "shell/messages.h"

uint64_t dpdensitybinsx = 1, dpdensitybinsy = 1;
double dpdensitybinswidth = 0, dpdensitybinsheight = 0;
double targetdpbindensity = 1.0;
per_flow_step<std::vector<std::vector<dpdensitybins_record>>> dpdensitybins;

void set_dpdensitybins_dimensions(int step, double corewidth, double coreheight) {
  fit_density_bins_grid(dpdensitybinsx, dpdensitybinswidth, dpdensitybinsy, dpdensitybinsheight, step, corewidth,
                        coreheight);
}

void free_dpdensitybins(int step) { std::vector<std::vector<dpdensitybins_record>>().swap(dpdensitybins[step]); }

void init_dpdensitybins(int step, uint64_t firstrow, double corewidth, double coreheight) {
  const double sw = plsite.width, sh = plsite.height, d = targetdpbindensity;
  const double W = dpdensitybinswidth, H = dpdensitybinsheight;
  const uint64_t r = uint64_t(std::llround(H / sh));
  auto& bins = dpdensitybins[step];
  bins.assign(dpdensitybinsy, std::vector<dpdensitybins_record>(dpdensitybinsx));
  auto set = [&](dpdensitybins_record& b, double w, double h, uint64_t i) {
    b.width = w;
    b.height = h;
    b.freearea = w * h * d;
    b.firstrow = firstrow + i * r;
  };
  uint64_t X = dpdensitybinsx, Y = dpdensitybinsy;
  for (uint64_t i = 0; i + 1 < Y; ++i)
    for (uint64_t j = 0; j + 1 < X; ++j) set(bins[i][j], W, H, i);
  // Last column: a sliver narrower than a tenth of a site belongs to no bin.
  const double u = corewidth - double(X - 1) * W;
  if (u > sw / 10.0) {
    for (uint64_t i = 0; i + 1 < Y; ++i) set(bins[i][X - 1], u, H, i);
  } else if (X > 1) {
    --X;
    for (auto& row : bins) row.resize(X);
  }
  dpdensitybinsx = X;
  const double lastw = corewidth - double(X - 1) * W;
  const double t = coreheight - double(Y - 1) * H;
  if (t > sh / 10.0) {
    for (uint64_t j = 0; j < X; ++j) set(bins[Y - 1][j], j + 1 < X ? W : lastw, t, Y - 1);
  } else if (Y > 1) {
    bins.pop_back();
    --Y;
    set(bins[Y - 1][X - 1], lastw, coreheight - double(Y - 1) * H, Y - 1);
  }
  dpdensitybinsy = Y;
}

void create_dpdensitybins_for_row_contents(int step, uint64_t firstrow, uint64_t rowcount, double xorigin,
                                           double /*corewidth*/, double coreheight) {
  if (rows[step].empty()) {
    print_error("ERROR: Row Contents are Empty!\n");
    return;
  }
  auto& bins = dpdensitybins[step];
  if (bins.empty() || bins[0].empty()) return;
  const double sh = plsite.height, W = dpdensitybinswidth;
  const uint64_t X = bins[0].size(), Y = bins.size();
  dpdensitybinsheight = std::ceil(coreheight / double(Y) / sh - 1e-9) * sh;
  const uint64_t k = std::max<uint64_t>(1, uint64_t(std::llround(dpdensitybinsheight / sh)));
  for (uint64_t i = 0; i < rowcount; ++i) {
    const uint64_t row = firstrow + i;
    if (row >= rows[step].size()) break;
    std::vector<dpdensitybins_record>& binrow = bins[std::min(i / k, Y - 1)];
    // Each element charges the columns it meets with its overlap times the row height.
    for (const rows_element_record& e : rows[step][row].elements) {
      const double a = e.x, b = e.x + e.width;
      long c = long(std::floor((a - xorigin) / W));
      c = std::max(0L, c);
      for (; uint64_t(c) < X; ++c) {
        const double u = xorigin + double(c) * W, v = u + binrow[uint64_t(c)].width;
        if (a >= v) continue;
        if (b <= u) break;
        binrow[uint64_t(c)].freearea -= (std::min(b, v) - std::max(a, u)) * sh;
      }
    }
  }
}

uint64_t find_region_dpdensitybins(int step, double x1, double x2, double y1, double y2, uint64_t* c1, uint64_t* c2,
                                   uint64_t* r1, uint64_t* r2) {
  const double x0 = corexoffset[step], y0 = coreyoffset[step];
  const double W = dpdensitybinswidth, H = dpdensitybinsheight;
  if (W <= 0 || H <= 0) return 0;
  const double fc = std::floor((std::max(x0, x1) - x0) / W), fr = std::floor((std::max(y0, y1) - y0) / H);
  const double lc = std::ceil((std::min(x0 + coreareax[step], x2) - x0) / W) - 1;
  const double lr = std::ceil((std::min(y0 + coreareay[step], y2) - y0) / H) - 1;
  // A rectangle outside the core, or one reduced to a bin boundary, touches no bin.
  if (lc < fc || lr < fr) return 0;
  const double maxc = double(dpdensitybinsx) - 1, maxr = double(dpdensitybinsy) - 1;
  const uint64_t a = uint64_t(std::min(fc, maxc)), b = uint64_t(std::min(lc, maxc));
  const uint64_t p = uint64_t(std::min(fr, maxr)), q = uint64_t(std::min(lr, maxr));
  if (c1 && c2 && r1 && r2) *c1 = a, *c2 = b, *r1 = p, *r2 = q;
  return (q - p + 1) * (b - a + 1);
}

void dump_dpdensitybins(int step) {
  print_info("INFO: Dumping Legalisation Density Bins\n");
  const auto& bins = dpdensitybins[step];
  const double d = targetdpbindensity;
  double y = coreyoffset[step];
  for (uint64_t i = 0; i < bins.size(); ++i) {
    double x = corexoffset[step];
    for (uint64_t j = 0; j < bins[i].size(); ++j) {
      const dpdensitybins_record& b = bins[i][j];
      const double area = b.width * b.height;
      printf("Bin %lu %lu : Density = %.3lf%%, (x, y) = (%.3lf, %.3lf), (w, h) = (%.3lf, %.3lf)\n", (unsigned long)i,
             (unsigned long)j, area > 0 ? (d * area - b.freearea) / area : 0.0, x, y, b.width, b.height);
      x += b.width;
    }
    if (!bins[i].empty()) y += bins[i].back().height;
  }
}

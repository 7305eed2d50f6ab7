// The placement-density overlay: the last region of a full rebuild. The core is cut into bins
// (with the placer's bin counts when set), every placed cell and blockage adds its overlap to
// the bins it covers, and each bin becomes a labelled entry whose weight picks its colour band.
#include <cmath>
#include <cstdio>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/blockages.h"
#include "netlist/design/design_state.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/displaylist/drawbuffer_builders.h"
#include "placement/displaylist/drawbuffer_internal.h"
#include "placement/global/spreading_state.h"
#include "placement/netmetrics/density_map.h"
#include "shell/messages.h"

using namespace drawbuffer_detail;

double densitymapdrawthreshold = -1.0;

namespace {

// Adds the rectangle (core-relative lower corner x0, y0, size w, h) to the bins it covers.
void add_rectangle(std::vector<double>& u, uint64_t nx, uint64_t ny, double bw, double bh, double x0, double y0,
                   double w, double h) {
  const double ba = bw * bh;
  const uint64_t c0 = get_coordinate_KW2bin(nx, x0, bw), c1 = get_coordinate_KW2bin(nx, x0 + w, bw);
  const uint64_t r0 = get_coordinate_KW2bin(ny, y0, bh), r1 = get_coordinate_KW2bin(ny, y0 + h, bh);
  for (uint64_t r = r0; r <= r1; ++r)
    for (uint64_t c = c0; c <= c1; ++c) {
      const double ox = std::fabs(std::max(x0, double(c) * bw) - std::min(x0 + w, double(c + 1) * bw));
      const double oy = std::fabs(std::max(y0, double(r) * bh) - std::min(y0 + h, double(r + 1) * bh));
      u[r * nx + c] += ox * oy / ba;
    }
}

}  // namespace

void append_placement_density_bins_to_drawbuffer(int fs) {
  if (!drawbuffer_exists("Detailed Placement Density Bins")) return;
  uint64_t nx = 0, ny = 0;
  std::vector<double> v;
  if (drawdensitybins == 1) {
    if (!cccomponenthash[currentflowstep]) {
      print_error("ERROR: Placement Connectivity is NOT Established. Cannot Compute Centre of Mass!\n");
    } else {
      const DesignStep& d = design[fs];
      uint64_t n = 0;
      double S = 0;
      d.components.for_each([&](hashref c, auto&) {
        ++n;
        if (const libcell_record* cell = libcell_of(fs, c)) S += cell->width * cell->height;
      });
      for (const plblockages_record& b : plblockages[fs]) S += b.width * b.height;
      const double corearea = coreareax[fs] * coreareay[fs];
      if (densitybinsx != -1 && densitybinsy != -1) {
        nx = uint64_t(std::max<int64_t>(densitybinsx, 0));
        ny = uint64_t(std::max<int64_t>(densitybinsy, 0));
      } else if (binnumx != -1 && binnumy != -1) {
        nx = uint64_t(std::max<int64_t>(binnumx, 0));
        ny = uint64_t(std::max<int64_t>(binnumy, 0));
      } else if (kw2state->KW2binsx != -1 && kw2state->KW2binsy != -1) {
        nx = uint64_t(std::max<int64_t>(kw2state->KW2binsx, 0));
        ny = uint64_t(std::max<int64_t>(kw2state->KW2binsy, 0));
      } else if (n > 0 && S > 0) {
        const double side = 10.0 * S / double(n);
        nx = uint64_t(std::max(1.0, std::round(coreareax[fs] / side)));
        ny = uint64_t(std::max(1.0, std::round(coreareay[fs] / side)));
      }
      // An empty core (or no cells to size the bins by) has no bins: nothing to divide by.
      if (!(corearea > 0)) nx = ny = 0;
      if (nx > 0 && ny > 0) {
        const double U = S / corearea;
        const double bw = coreareax[fs] / double(nx), bh = coreareay[fs] / double(ny), ba = bw * bh;
        std::vector<double> u(nx * ny, 0.0);
        double Z = 0;
        d.components.for_each([&](hashref c, auto& slot) {
          if (!placed(fs, c)) return;
          const libcell_record* cell = libcell_of(fs, c);
          if (!cell) return;
          const double w = cell->width, h = cell->height;
          double x0 = slot.rec.x - corexoffset[fs], y0 = slot.rec.y - coreyoffset[fs];
          if (placementlocationreference == 1) {
            x0 -= w / 2;
            y0 -= h / 2;
          }
          add_rectangle(u, nx, ny, bw, bh, x0, y0, w, h);
          Z += w * h;
        });
        for (const plblockages_record& b : plblockages[fs]) {
          add_rectangle(u, nx, ny, bw, bh, b.x - corexoffset[fs], b.y - coreyoffset[fs], b.width, b.height);
          Z += b.width * b.height;
        }
        double E = 0;
        v.resize(u.size());
        for (size_t i = 0; i < u.size(); ++i) {
          v[i] = densitymapnotation == 1 ? (u[i] + U) * ba : u[i];
          if (u[i] > targetbinutilisation) E += (u[i] - targetbinutilisation) * ba;
        }
        print_info("INFO: targetutilisedarea = %.3lf\n", Z > 0 ? E / Z : 0.0);
      } else {
        nx = ny = 0;
      }
    }
  }
  const drawbuffer_layout l = drawbuffer_layout_2D(fs);
  const uint64_t start = l.densitybins_start();
  resize_region(start, nx * ny, false, false, empty_policy::region_when_shrunk);
  if (nx * ny == 0) return;
  std::vector<drawbuffer_record>& list = *drawbuffer;
  const double bw = coreareax[fs] / double(nx), bh = coreareay[fs] / double(ny);
  char label[96];
  for (uint64_t r = 0; r < ny; ++r)
    for (uint64_t c = 0; c < nx; ++c) {
      const double value = v[r * nx + c];
      drawbuffer_record& e = list[start + r * nx + c];
      e = drawbuffer_record{};
      if (densitymapnotation == 0) {
        const int p = int(std::lround(100.0 * value));
        if (!(densitymapdrawthreshold > p)) {
          std::snprintf(label, sizeof label, "(%lu, %lu) %d%%", (unsigned long)r, (unsigned long)c, p);
          e.name = label;
        }
        e.weight = p;
      } else {
        if (!(value < -densitymapdrawthreshold / 100.0)) {
          std::snprintf(label, sizeof label, "(%lu, %lu) %.2lf", (unsigned long)r, (unsigned long)c, value);
          e.name = label;
        }
        e.weight = int(value);
      }
      e.kind = DRAW_DENSITYBIN;
      e.x = corexoffset[fs] + double(c) * bw;
      e.y = coreyoffset[fs] + double(r) * bh;
      e.width = bw;
      e.height = bh;
    }
}

#include "placement/global/placement_fillers.h"

#include <cmath>
#include <cstdio>

#include "netlist/design/design_state.h"
#include "placement/global/spreading_setup.h"
#include "placement/netmetrics/density_map.h"
#include "placement/quadratic/qp_index.h"
#include "netlist/design/placeable_modules.h"
#include "placement/cellgroups/cluster_move_selection.h"
#include "shell/messages.h"

std::vector<fillers_record> fillers;
double fillerwidth = 0, fillerheight = 0;

void clear_placement_fillers() { std::vector<fillers_record>().swap(fillers); }

namespace {

constexpr double kSqrt2 = 1.4142135623730951;

// Mean of [first, end), rounded up to hundredths.
double trimmed_size(const std::vector<double>& v, uint64_t first, uint64_t end) {
  if (end <= first || end > v.size()) return 0;
  double s = 0;
  for (uint64_t i = first; i < end; ++i) s += v[i];
  return std::ceil(s / double(end - first) * 100) / 100;
}

}  // namespace

int KW2_setup_placement_fillers(const std::vector<double>& sortedwidths, const std::vector<double>& sortedheights,
                                int mode, int step) {
  const double corew = coreareax[step], coreh = coreareay[step];
  if (mode == 1) {
    clear_placement_fillers();
    const uint64_t n = KW2_object_count();
    uint64_t first = uint64_t(0.05 * double(n)), end = uint64_t(0.95 * double(n));
    if (first == end) {
      first = 0;
      end = totalindexedcomponents;
    }
    fillerwidth = trimmed_size(sortedwidths, first, end);
    fillerheight = trimmed_size(sortedheights, first, end);
    print_plain("DEBUG: fillerwidth = %.3f, fillerheight = %.3f\n", fillerwidth, fillerheight);
    const double d = targetbinutilisation - coreutilisation;
    if (d <= 0.01) {
      print_error("ERROR: targetbinutilisation is less than or equal to Core Utilisation!\n");
      return 0;
    }
  }
  // Laying out again uses the size the fillers were made with; a size of 0 has no pitch.
  if (!(fillerwidth > 0) || !(fillerheight > 0)) {
    print_error("ERROR: Placement Filler Cells have Zero Width or Height!\n");
    if (mode == 1) clear_placement_fillers();
    return 0;
  }
  const double fw = fillerwidth, fh = fillerheight;
  if (mode == 1) {
    const double area = (targetbinutilisation - coreutilisation) * corew * coreh;
    const double count = area / (fw * fh);
    fillers.resize(count > 0 ? size_t(count) : 0);
  }
  const size_t num = fillers.size();
  if (num == 0) return 1;
  const double k = std::ceil(std::sqrt(double(num)));
  const double px = (corew - fw * k) / k + fw, py = (coreh - fh * k) / k + fh;
  for (size_t i = 0; i < num; ++i) {
    int sx = 0, sy = 0;
    spiral(uint64_t(i) + 1, sx, sy);
    fillers_record& f = fillers[i];
    if (mode == 1) {
      if (placementobjectinflationstrategy == 1 && kw2state->KW2binsx > 0 && kw2state->KW2binsy > 0) {
        f.width = std::max(fw, corew / double(kw2state->KW2binsx) * kSqrt2);
        f.height = std::max(fh, coreh / double(kw2state->KW2binsy) * kSqrt2);
      } else {
        f.width = fw;
        f.height = fh;
      }
      f.name = std::to_string(i);
    }
    f.x = corew * 0.5 + corexoffset[step] + double(sx) * px - fw * 0.5;
    f.y = coreh * 0.5 + coreyoffset[step] + double(sy) * py - fh * 0.5;
  }
  return 1;
}

void move_placement_fillers_in_corearea(int step) {
  const double left = corexoffset[step], right = left + coreareax[step];
  const double bottom = coreyoffset[step], top = bottom + coreareay[step];
  for (fillers_record& f : fillers) {
    const double x0 = f.x, y0 = f.y;
    if (x0 < left) f.x = left;
    if (x0 + f.width > right) f.x = right - f.width;
    if (y0 < bottom) f.y = bottom;
    if (y0 + f.height > top) f.y = top - f.height;
  }
}

void dump_placement_fillers(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    print_warning("WARNING: Unable to create file %s, to output the fillers coordinates file.\n", path.c_str());
    return;
  }
  bool ok = std::fprintf(f, "# FILLERS COORDINATES #\n\n") > 0;
  for (size_t i = 0; i < fillers.size() && ok; ++i)
    ok = std::fprintf(f, "DEBUG: Placement Filler %d, coordinates: (%lf, %lf)\n", int(i), fillers[i].x,
                      fillers[i].y) > 0;
  if (std::fclose(f) != 0 || !ok)
    print_warning("WARNING: Unable to create file %s, to output the fillers coordinates file.\n", path.c_str());
}

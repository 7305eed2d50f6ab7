#include "placement/legalise/legalisation_density.h"

#include <cmath>

#include "netlist/design/design_state.h"
#include "netlist/design/placement_rows.h"
#include "placement/legalise/hyperrows.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/legalise/tolerant_compare.h"
#include "shell/messages.h"

double lgdensitybinswidth = 0, lgdensitybinsheight = 0;
std::vector<std::vector<lgdensitybins_record>> lgdensitybins[6];

namespace {

// One dimension of the grid: the count and size of full bins over a length, whole units.
void fit(uint64_t& count, double& size, double length, double unit, double corelength, const char* what,
         const char* wide, const char* narrow, const char* bb) {
  const uint64_t n = count;
  size = std::ceil(length / double(std::max<uint64_t>(n, 1)) / unit - 1e-9) * unit;
  if (size > corelength + 1e-9) {
    print_info("INFO: Density bins %s is greater than %s %s. Readjust density bins %s to %.3lf from %.3lf\n", what,
               bb, what, what, corelength, size);
    size = corelength;
    count = 1;
    print_info("INFO: Readjust density bins %s number to %lu from %lu\n", wide, 1ul, (unsigned long)n);
  } else if (size < unit) {
    print_info("INFO: Density bins %s is smaller than %s. Readjust density bins %s to %.3lf from %.3lf\n", what,
               narrow, what, unit, size);
    size = unit;
    count = uint64_t(std::ceil(length / unit - 1e-9));
    print_info("INFO: Readjust density bins %s number to %lu from %lu\n", wide, (unsigned long)count, (unsigned long)n);
  } else {
    count = uint64_t(std::ceil(length / size - 1e-9));
    if (count == n)
      print_info("INFO: Density bins %s number %lu, with %.3lf %s (%.0lf %s sites)\n", wide, (unsigned long)count, size,
                 what, size / unit, wide);
    else
      print_info("INFO: Readjust density bins %s number to %lu from %lu, with %.3lf %s (%.0lf %s sites)\n", wide,
                 (unsigned long)count, (unsigned long)n, size, what, size / unit, wide);
  }
}

uint64_t column_of(double x, double xorigin) {
  const double sw = plsite.width;
  long c = long(std::floor((std::round((x - xorigin) / sw) * sw + 1e-9) / lgdensitybinswidth));
  if (c < 0 || uint64_t(c) >= lgdensitybinsx) c = long(lgdensitybinsx) - 1;
  return uint64_t(c);
}

uint64_t binrow_of(uint64_t row, uint64_t firstrow) {
  const double sh = plsite.height;
  long b = row < firstrow ? -1 : long(std::floor((double(row - firstrow) * sh + 1e-9) / lgdensitybinsheight));
  if (b < 0 || uint64_t(b) >= lgdensitybinsy) b = long(lgdensitybinsy) - 1;
  return uint64_t(b);
}

}  // namespace

void fit_density_bins_grid(uint64_t& countx, double& width, uint64_t& county, double& height, int slot,
                           double regionwidth, double regionheight) {
  fit(countx, width, regionwidth, plsite.width, coreareax[slot], "width", "horizontal", "core site width", "BB");
  fit(county, height, regionheight, plsite.height, coreareay[slot], "height", "vertical", "BB height", "BB");
}

void set_lgdensitybins_dimensions(int slot, double regionwidth, double regionheight) {
  fit_density_bins_grid(lgdensitybinsx, lgdensitybinswidth, lgdensitybinsy, lgdensitybinsheight, slot, regionwidth,
                        regionheight);
}

void free_lgdensitybins(int slot) { std::vector<std::vector<lgdensitybins_record>>().swap(lgdensitybins[slot]); }

void init_lgdensitybins(int slot, uint64_t firstrow, uint64_t rowcount, double xorigin, double regionwidth) {
  const double sh = plsite.height;
  const double regionheight = double(rowcount) * sh;
  const uint64_t perbin = uint64_t(std::llround(lgdensitybinsheight / sh));
  auto& bins = lgdensitybins[slot];
  bins.assign(lgdensitybinsy, std::vector<lgdensitybins_record>(lgdensitybinsx));
  for (uint64_t i = 0; i < lgdensitybinsy; ++i)
    for (uint64_t j = 0; j < lgdensitybinsx; ++j) {
      lgdensitybins_record& b = bins[i][j];
      b.width = j + 1 < lgdensitybinsx ? lgdensitybinswidth : regionwidth - double(j) * lgdensitybinswidth;
      b.height = i + 1 < lgdensitybinsy ? lgdensitybinsheight : regionheight - double(i) * lgdensitybinsheight;
      b.firstrow = firstrow + i * perbin;
      b.freearea = b.width * b.height * targetlgbindensity;
    }
  // Split the subrows at the column edges; what they leave of a bin is blocked.
  std::vector<std::vector<double>> covered(lgdensitybinsy, std::vector<double>(lgdensitybinsx, 0.0));
  for (uint64_t r = firstrow; r < firstrow + rowcount && r < hyperrows[slot].size(); ++r) {
    auto& subs = hyperrows[slot][r].subrows;
    std::vector<hyperrows_subrow_record> out;
    for (hyperrows_subrow_record& s : subs) {
      double a = s.x;
      const double end = s.x + s.width;
      while (end - a > plsite.width / 2.0) {
        const uint64_t col = column_of(a + plsite.width / 2.0, xorigin);
        const double edge = col + 1 < lgdensitybinsx ? xorigin + double(col + 1) * lgdensitybinswidth : end;
        const double b = std::min(end, std::max(edge, a + plsite.width));
        hyperrows_subrow_record n;
        n.x = a;
        n.width = b - a;
        covered[binrow_of(r, firstrow)][col] += n.width * plsite.height;
        out.push_back(std::move(n));
        a = b;
      }
    }
    subs.swap(out);
  }
  for (uint64_t i = 0; i < lgdensitybinsy; ++i)
    for (uint64_t j = 0; j < lgdensitybinsx; ++j) {
      lgdensitybins_record& b = bins[i][j];
      b.freearea -= b.width * b.height - covered[i][j];
      if (b.freearea < 0)
        print_warning("WARNING: Density Bin (%lu, %lu) Overpasses Target Density Due To Blockages Existence\n",
                      (unsigned long)i, (unsigned long)j);
    }
}

lgdensitybins_record& lgdensitybin_at(int slot, uint64_t row, uint64_t firstrow, double x, double xorigin) {
  return lgdensitybins[slot][binrow_of(row, firstrow)][column_of(x + plsite.width / 2.0, xorigin)];
}

bool density_bin_has_room(int slot, uint64_t row, uint64_t firstrow, double x, double xorigin, double width) {
  if (lgdensitybins[slot].empty()) return true;
  return fgte(lgdensitybin_at(slot, row, firstrow, x, xorigin).freearea - plsite.height * width, 0, 0.001);
}

void update_densitybins_density(int slot, uint64_t count, uint64_t row, uint64_t firstrow, double width, double x,
                                double xorigin) {
  if (lgdensitybins[slot].empty()) return;
  for (uint64_t r = row; r < row + count; ++r)
    lgdensitybin_at(slot, r, firstrow, x, xorigin).freearea -= width * plsite.height;
}

std::vector<double> save_lgdensitybins(int slot) {
  std::vector<double> out;
  for (const auto& row : lgdensitybins[slot])
    for (const auto& b : row) out.push_back(b.freearea);
  return out;
}

void reset_lgdensitybins(int slot, const std::vector<double>& saved) {
  size_t k = 0;
  for (auto& row : lgdensitybins[slot])
    for (auto& b : row)
      if (k < saved.size()) b.freearea = saved[k++];
}

std::vector<double> save_lgdensitybins_row(int slot, uint64_t row, uint64_t firstrow) {
  std::vector<double> out;
  if (lgdensitybins[slot].empty()) return out;
  for (const auto& b : lgdensitybins[slot][binrow_of(row, firstrow)]) out.push_back(b.freearea);
  return out;
}

void reset_lgdensitybins_row(int slot, uint64_t row, uint64_t firstrow, const std::vector<double>& saved) {
  if (lgdensitybins[slot].empty()) return;
  auto& bins = lgdensitybins[slot][binrow_of(row, firstrow)];
  for (size_t k = 0; k < bins.size() && k < saved.size(); ++k) bins[k].freearea = saved[k];
}

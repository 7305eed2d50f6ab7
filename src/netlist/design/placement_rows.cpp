#include "netlist/design/placement_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/tiers.h"
#include "shell/messages.h"

lefsites_record plsite;
per_flow_step<std::vector<rows_record>> rows{};
double minimumcellspacinginrow = 0.0;

namespace {

const char* const orientationnames[8] = {"N", "S", "FN", "FS", "W", "E", "FW", "FE"};

// Row orientations alternate from FS at row 0.
int row_orientation(uint64_t r) { return r % 2 == 0 ? 3 : 0; }

// Mirroring a component into a row: per row parity, the new code of each of the eight.
const int orientationfix[2][8] = {
    {0, 2, 2, 0, 4, 6, 6, 4},  // N, FN, W or FW rows (even codes)
    {3, 1, 1, 3, 7, 5, 5, 7},  // S, FS, E or FE rows (odd codes)
};

// The rows of every die tier hold components of the first tier's table.
const KeyName& component_name(uint64_t bucket, int slot, int step) {
  const int table = currentvintegrationmode != VINTEGRATION_2D ? initialtierindex : step;
  return design[table].components.name(hashref{bucket, slot});
}

}  // namespace

void set_placement_site() {
  // A flow without LEF sites (a netlist timed with its Liberty library alone) has nothing to
  // place on and needs nothing: the steps that need a site say so when they are asked for.
  if (library.lefsites.empty()) {
    plsite = lefsites_record{};
    return;
  }
  double w = 0, h = 0;
  if (lefsite_getsite(plsitename.c_str(), &w, &h)) {
    plsite = {plsitename, w, h};
  } else {
    print_warning("WARNING: Unable to find Site %s in Declared LEF Sites!\n", plsitename.c_str());
    const lefsites_record* core = lefsite_coresite();
    if (!core) {
      // A timing-only flow needs no rows; the placement steps refuse later.
      plsite = lefsites_record{};
      print_warning("WARNING: No Site of CLASS CORE Declared. Cannot Set Placement Site!\n");
      return;
    }
    plsite = *core;
    print_warning("WARNING: Using Default Declared LEF Site %s\n", plsite.name.c_str());
  }
  print_info("INFO: Placement Site Successfully Set to %s (%.3f x %.3f)\n", plsite.name.c_str(), plsite.width,
             plsite.height);
}

bool check_placement_site(int /*step*/) {
  double w = 0, h = 0;
  if (lefsite_getsite(plsitename.c_str(), &w, &h)) return true;
  print_warning("WARNING: Site %s is not present in LEF File.\n", plsitename.c_str());
  if (library.lefsites.empty()) {
    print_error("ERROR: No Sites Declared. Cannot Identify Valid Placement Site!\n");
    return false;
  }
  const lefsites_record* core = lefsite_coresite();
  if (!core) {
    print_error("ERROR: No Site of CLASS CORE Declared. Cannot Identify Valid Placement Site! Name the Rows' Site "
                "with set_lefsitename.\n");
    return false;
  }
  plsitename = core->name;
  print_warning("WARNING: Resetting Site to %s\n", plsitename.c_str());
  return true;
}

void init_row_contents(int step, uint64_t count) {
  rows[step].assign(count, rows_record{});
  for (uint64_t r = 0; r < count; ++r) rows[step][r].orientation = row_orientation(r);
}

bool row_counts_fit(double rows, double sites, const std::string& site) {
  const double limit = 2147483647.0;
  if (rows <= limit && sites <= limit) return true;
  print_error("ERROR: Site %s gives %.0f Rows of %.0f Sites: more than the Row Tables hold. Please appropriately "
              "Re-Initialise Floorplan.\n",
              site.c_str(), rows, sites);
  return false;
}

double rows_covering_core(double length, double offset, double die, double unit) {
  if (unit <= 0.0) return 0.0;
  // Halves round away from zero.
  const double n = std::round(length / unit);
  // A core given exactly, not a whole number of rows, is covered by the rows up to its nearest
  // row boundary; where that lies past the die, a row there would take cells outside the die,
  // so the rows stop at the last one the die holds.
  const double tolerance = 1e-6 * std::max(1.0, die);
  if (die <= 0.0 || offset + n * unit <= die + tolerance) return n;
  return std::max(0.0, std::floor((die - offset + tolerance) / unit));
}

int create_placement_rows(int step) { return create_placement_rows_3D(step, step); }

int create_placement_rows_3D(int source, int step) {
  const DesignStep& d = design[source];
  const bool hastop = plmodules_built(source) && d.modules.valid(d.topmodule);
  if (!hastop || (plmodule(source, d.topmodule).width == 0.0 && plmodule(source, d.topmodule).height == 0.0)) {
    print_error("ERROR: Top-level Module Floorplan Area Invalid - Cannot Create Placement Rows - Please Initialise "
                "the Floorplan.\n");
    return -1;
  }
  if (rownum(step) != 0) {
    print_error("ERROR: Placement Rows already Exist.\n");
    return -1;
  }
  print_info("INFO: Generating Placement Rows:\n");
  double w = 0, h = 0;
  if (!lefsite_getsite(plsitename.c_str(), &w, &h)) {
    print_error("ERROR: Site %s is not Defined!\n", plsitename.c_str());
    return -1;
  }
  plsite = {plsitename, w, h};
  // A site of zero size covers nothing.
  const double sitesf = rows_covering_core(coreareax[source], corexoffset[source], dieareax[source], w);
  const double rowsf = rows_covering_core(coreareay[source], coreyoffset[source], dieareay[source], h);
  if (!row_counts_fit(rowsf, sitesf, plsitename)) return -1;
  const uint64_t sites = sitesf > 0.0 ? uint64_t(sitesf) : 0;
  const uint64_t count = rowsf > 0.0 ? uint64_t(rowsf) : 0;
  print_info("INFO: LEF Placement Selected Site: %s (%.3f x %.3f)\n", plsitename.c_str(), w, h);
  print_info("INFO: Core Area Width = %.3f, Height = %.3f. Covered by %lu Vertical Rows, %lu Horizontal Sites\n",
             coreareax[source], coreareay[source], (unsigned long)count, (unsigned long)sites);
  if (count == 0) {
    print_error("ERROR: Core Area cannot be Covered Vertically by Site %s Rows. Please appropriately Re-Initialise "
                "Floorplan.\n",
                plsitename.c_str());
    return -1;
  }
  if (sites == 0) {
    print_error("ERROR: Core Area cannot be Covered Horizontally by Site %s. Please appropriately Re-Initialise "
                "Floorplan.\n",
                plsitename.c_str());
    return -1;
  }
  init_defrows(step, count);
  for (uint64_t i = 0; i < count; ++i) {
    defrows_record& r = design[step].rows[i];
    r.name = "COREROW_" + std::to_string(i);
    r.site = plsitename;
    r.x = corexoffset[source];
    r.y = coreyoffset[source] + double(i) * h;
    r.width = double(sites) * w;
    r.height = h;
  }
  init_row_contents(step, count);
  return 0;
}

uint64_t get_nearest_row_element(uint64_t row, uint64_t lo, uint64_t hi, int step, double x) {
  const row_elements& e = rows[step][row].elements;
  if (e.empty()) {
    print_plain("ERROR: Row Contents are Empty!\n");
    return 0;
  }
  if (lo == 0 && hi == 0) hi = e.size() - 1;
  for (;;) {
    if (hi == lo) return x > e[lo].x ? lo + 1 : lo;
    if (hi == lo + 1) {
      if (x > e[hi].x) return hi + 1;
      return x > e[lo].x ? hi : lo;
    }
    const uint64_t mid = lo + (hi - lo) / 2;
    if (e[mid - 1].x < x && x < e[mid].x) return mid;
    if (x > e[mid].x)
      lo = mid;
    else
      hi = mid;
  }
}

void update_component_orientation_from_row(uint64_t bucket, int slot, uint64_t row, int componentstep, int rowsstep) {
  update_component_orientation_from_row(design[componentstep].components[hashref{bucket, slot}], row, rowsstep);
}

void update_component_orientation_from_row(ComponentRec& c, uint64_t row, int rowsstep) {
  const int ro = rows[rowsstep][row].orientation;
  if (ro < 0 || ro > 7) return;
  if (c.orientation < 0 || c.orientation > 7) return;
  c.orientation = orientationfix[ro % 2][c.orientation];
}

void insert_component_to_row(uint64_t row, uint64_t bucket, int slot, int kind, int step, double x, double width,
                             int componentstep) {
  if (row >= rownum(step) || row >= rows[step].size()) {
    print_error("ERROR: Row %lu exceeds number of Core Boundary Rows (%lu) - Cannot Insert Component to Row.\n",
                (unsigned long)row, (unsigned long)rownum(step));
    return;
  }
  row_elements& e = rows[step][row].elements;
  const rows_element_record element{kind, bucket, slot, x, width};
  if (e.empty())
    e.push_back(element);
  else if (e.size() == 1)
    e.insert(x > e[0].x ? e.end() : e.begin(), element);
  else
    e.insert(e.begin() + long(get_nearest_row_element(row, 0, 0, step, x)), element);
  if (kind == ROWELEMENT_COMPONENT)
    update_component_orientation_from_row(bucket, slot, row, componentstep < 0 ? step : componentstep, step);
}

void remove_component_from_row(uint64_t row, uint64_t bucket, int slot, int step, double x) {
  row_elements* e = row < rows[step].size() ? &rows[step][row].elements : nullptr;
  if (e && !e->empty()) {
    // Among the elements that start at x, the component's own: no other element is lost.
    for (uint64_t p = get_nearest_row_element(row, 0, 0, step, x); p < e->size() && (*e)[p].x == x; ++p) {
      const rows_element_record& r = (*e)[p];
      if (r.kind == ROWELEMENT_COMPONENT && r.bucket == bucket && r.slot == slot) {
        e->erase(e->begin() + long(p));
        if (e->empty()) row_elements().swap(*e);
        return;
      }
    }
  }
  print_error("ERROR: Component %s is not placed in Row %lu - Cannot Remove.\n", component_name(bucket, slot, step).c_str(),
              (unsigned long)row);
}

int check_component_is_placed_in_row(uint64_t row, uint64_t bucket, int slot, double& outx, int step, double x) {
  if (row >= rownum(step) || row >= rows[step].size()) return 0;
  const row_elements& e = rows[step][row].elements;
  if (e.empty()) return 0;
  const uint64_t p = get_nearest_row_element(row, 0, 0, step, x);
  if (p >= e.size()) return 0;
  if (e[p].kind != ROWELEMENT_COMPONENT || e[p].bucket != bucket || e[p].slot != slot) return 0;
  outx = e[p].x;
  return 1;
}

void remove_non_fixed_components_from_row(int step, uint64_t row, int componentstep) {
  if (row >= rows[step].size()) return;
  row_elements& e = rows[step][row].elements;
  for (size_t i = e.size(); i-- > 0;) {
    if (e[i].kind != ROWELEMENT_COMPONENT) continue;
    const int state = cc_component_state(componentstep < 0 ? step : componentstep, hashref{e[i].bucket, e[i].slot});
    if (state == CC_FIXED || state == CC_TEMPORARILYFIXED) continue;
    e.erase(e.begin() + long(i));
  }
  if (e.empty()) row_elements().swap(e);
}

void remove_non_fixed_components_from_rows(int step, int componentstep) {
  for (uint64_t r = 0; r < rows[step].size(); ++r) remove_non_fixed_components_from_row(step, r, componentstep);
}

int check_component_insertion_to_row_for_overlaps(uint64_t row, uint64_t bucket, int slot, int step, double x,
                                                  double width, double xlimit) {
  auto info = [](const char* fmt, auto... args) {
    print_one_attr(7, COLOUR_INFO);
    printf(fmt, args...);
    print_one_attr(0, COLOUR_RESET);
  };
  if (row >= rownum(step) || row >= rows[step].size()) {
    info("INFO: Row is Out of Row Bounds (Row = %lu, Number of Rows = %lu)\n", (unsigned long)row,
         (unsigned long)rownum(step));
    return 0;
  }
  const char* cell = component_name(bucket, slot, step).c_str();
  const double tol = plsite.width / 2.0;
  const defrows_record& dr = design[step].rows[row];
  if (x < dr.x || x + width > dr.x + dr.width + tol) {
    info("INFO: Cell %s is Out of Row Bounds (x = %.3f, Row = %lu)\n", cell, x, (unsigned long)row);
    return 0;
  }
  if (x + width > xlimit + tol) {
    info("INFO: Cell %s is Out of BB (x = %.3f, Row = %lu)\n", cell, x, (unsigned long)row);
    return 0;
  }
  const row_elements& e = rows[step][row].elements;
  if (e.empty()) return 1;
  const double s = minimumcellspacinginrow;
  auto fits_after = [&](double a, double b) { return a > b || a == b || std::fabs(a - b) < tol; };
  auto end = [&](const rows_element_record& r) { return r.x + r.width + s; };
  auto overlap = [&](const char* type, const rows_element_record& r) {
    const std::string placed = r.kind == ROWELEMENT_COMPONENT ? component_name(r.bucket, r.slot, step) : std::string();
    info("INFO: Overlap Detected (type %s) for Cell %s, with Placed Cell %s (x = %.3f, Row %lu).\n", type, cell,
         placed.c_str(), x, (unsigned long)row);
    return 0;
  };
  if (e.size() == 1) {
    if (x > e[0].x) return fits_after(x, end(e[0])) ? 1 : overlap("1a", e[0]);
    return fits_after(e[0].x, x + width + s) ? 1 : overlap("1b", e[0]);
  }
  const uint64_t p = get_nearest_row_element(row, 0, 0, step, x);
  if (p == 0) return fits_after(e.front().x, x + width + s) ? 1 : overlap("2", e.front());
  if (p >= e.size()) return fits_after(x, end(e.back())) ? 1 : overlap("3", e.back());
  const rows_element_record& e1 = e[p - 1];
  const rows_element_record& e2 = e[p];
  if (!fits_after(x, end(e1))) return overlap("4a", e1);
  return fits_after(e2.x, x + width + s) ? 1 : overlap("4b", e2);
}

void dump_row_contents(int step) {
  if (rows[step].empty()) {
    print_plain("ERROR: Row Contents are Empty!\n");
    return;
  }
  print_divider_line();
  printf("Dumping Row Contents:\n");
  for (uint64_t r = 0; r < rows[step].size(); ++r) {
    const rows_record& row = rows[step][r];
    const int o = row.orientation;
    printf("Row #%lu, Orientation:%s\n", (unsigned long)r, o >= 0 && o < 8 ? orientationnames[o] : "");
    if (r < rownum(step)) {
      const defrows_record& dr = design[step].rows[r];
      printf("Row Name: %s, Type: %s, Layout Location: (%.3f, %.3f), Width and Height: (%.3f, %.3f)\n",
             dr.name.c_str(), dr.site.c_str(), dr.x, dr.y, dr.width, dr.height);
    }
    for (const rows_element_record& e : row.elements) {
      if (e.kind == ROWELEMENT_COMPONENT)
        printf("COMPONENT: %s, X-offset: %.3f, Width: %.3f\n", component_name(e.bucket, e.slot, step).c_str(), e.x,
               e.width);
      else
        printf("PLACEMENT BLOCKAGE, X-offset: %.3f, Width: %.3f\n", e.x, e.width);
    }
  }
  print_divider_line();
}

void clear_row_contents(int step) {
  std::vector<rows_record>().swap(rows[step]);
  plsite = lefsites_record{};
}

void clear_placement_rows(int step) {
  clear_row_contents(step);
  clear_defrows(step);
}

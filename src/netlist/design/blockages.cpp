#include "netlist/design/blockages.h"

#include <cmath>
#include <cstdio>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_state.h"
#include "netlist/design/fptree.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"

per_flow_step<std::vector<plblockages_record>> plblockages{};
per_flow_step<std::vector<plfixedcomponents_record>> plfixedcomponents{};
per_flow_step<std::vector<hashref>> pldontclustercomponents{};

namespace {

// Halves round away from zero.
double nearest(double v) { return std::round(v); }

const KeyName& component_name(hashref c, int step) { return design[step].components.name(c); }

bool site_size(double& w, double& h) { return lefsite_getsite(plsitename.c_str(), &w, &h) != 0; }

uint64_t row_of(double y, int step) {
  const double r = nearest((y - coreyoffset[step]) / plsite.height);
  return r > 0 ? uint64_t(r) : 0;
}

// Blockage elements of index i leave the rows; those of later blockages move down one index.
void remove_blockage_from_rows(uint64_t index, int step) {
  for (rows_record& r : rows[step]) {
    row_elements& e = r.elements;
    size_t k = 0;
    for (const rows_element_record& x : e) {
      if (x.kind == ROWELEMENT_BLOCKAGE && x.bucket == index) continue;
      e[k] = x;
      if (x.kind == ROWELEMENT_BLOCKAGE && x.bucket > index) --e[k].bucket;
      ++k;
    }
    e.resize(k);
  }
}

void insert_fixed_to_rows(uint64_t index, int step) {
  const plfixedcomponents_record& f = plfixedcomponents[step][index];
  const libcell_record& cell = library.libhash[design[step].components[f.component].libcell];
  const uint64_t first = row_of(f.y, step), end = row_of(f.y + cell.height, step);
  if (first < rownum(step)) {
    for (const rows_element_record& e : rows[step][first].elements)
      if (e.kind == ROWELEMENT_COMPONENT && e.bucket == f.component.bucket && e.slot == f.component.slot) return;
  }
  for (uint64_t r = first; r < end; ++r) {
    if (r >= rownum(step)) {
      print_error("ERROR: Row %lu exceeds number of Core Boundary Rows (%lu) - Cannot Insert Component to Row.\n",
                  (unsigned long)r, (unsigned long)rownum(step));
      continue;
    }
    insert_component_to_row(r, f.component.bucket, f.component.slot, ROWELEMENT_COMPONENT, step, f.x, cell.width);
  }
}

}  // namespace

int insert_plblockage(const std::string* name, int step, double x, double y, double w, double h) {
  return insert_plblockage_from(step, name, step, x, y, w, h);
}

int insert_plblockage_3D(const std::string* name, int step, double x, double y, double w, double h) {
  return insert_plblockage_from(initialtierindex, name, step, x, y, w, h);
}

int insert_plblockage_from(int core, const std::string* name, int step, double x, double y, double w, double h) {
  return insert_plblockage_gridded(core, name, step, x, y, w, h, false);
}

int insert_plblockage_on_rows(const std::string* name, int step, double x, double y, double w, double h) {
  return insert_plblockage_gridded(step, name, step, x, y, w, h, true);
}

int insert_plblockage_gridded(int core, const std::string* name, int step, double x, double y, double w, double h,
                              bool coregrid) {
  if (!floorplan_exists(core)) {
    print_error("ERROR: Floorplan NOT Initialised! Cannot Insert Placement Blockage.\n");
    return 0;
  }
  if (name && find_plblockage(*name, step) >= 0) {
    print_error("ERROR: Blockage %s already exists!\n", name->c_str());
    return 0;
  }
  double sw = 0, sh = 0;
  if (!site_size(sw, sh)) {
    print_error("ERROR: Site %s is not Defined! Unable to Insert Placement Blockage\n", plsitename.c_str());
    return 0;
  }
  const double cx = corexoffset[core], cw = coreareax[core], cy = coreyoffset[core], ch = coreareay[core];
  // The command's grid starts at 0, not at the core corner; the rows' grid starts there.
  const double gx = coregrid ? cx : 0, gy = coregrid ? cy : 0;
  double bx = gx + nearest((x - gx) / sw) * sw, by = gy + nearest((y - gy) / sh) * sh;
  const double x1 = gx + nearest((x + w - gx) / sw) * sw, y1 = gy + nearest((y + h - gy) / sh) * sh;
  const double nw = nearest(w / sw), nh = nearest(h / sh);
  double bw = nw * sw, bh = nh * sh;
  if (bx < cx) {
    bx = cx;
    bw = x1 - cx;
  }
  if (bx + bw > cx + cw) bw = cx + cw - bx;
  if (by < cy) {
    by = cy;
    bh = y1 - cy;
  }
  if (by + bh > cy + ch) bh = cy + ch - by;
  if (bw < sw) {
    print_error("ERROR: Blockage BB Width too small!\n");
    return 0;
  }
  if (bh < sh) {
    print_error("ERROR: Blockage BB Height too small!\n");
    return 0;
  }
  print_info("INFO: Adjusting Blockage Dimensions to Site, Row Multiples, as (%.3f, %.3f)-(%.3f, %.3f)\n", bx, by, bw,
             bh);
  print_info("INFO: Blockage Coordinates (xmin, ymin), (xmax, ymax): (%.3f, %.3f), (%.3f, %.3f)\n", bx, by, bx + bw,
             by + bh);
  std::string given;
  if (name) {
    given = *name;
  } else {
    // A removal leaves a gap in the numbers: the first free one is taken, never a used one.
    for (uint64_t k = 0;; ++k) {
      given = "BLOCKAGE" + std::to_string(k);
      if (find_plblockage(given, step) < 0) break;
    }
  }
  plblockages[step].push_back({given, bx, by, bw, bh});
  return 1;
}

int64_t find_plblockage(const std::string& name, int step) {
  const std::vector<plblockages_record>& b = plblockages[step];
  for (size_t i = 0; i < b.size(); ++i)
    if (b[i].name == name) return int64_t(i);
  return -1;
}

int remove_plblockage(const std::string& name, int step) {
  const int64_t i = find_plblockage(name, step);
  if (i < 0) return 0;
  // The rows would otherwise still block the removed area and point at the wrong blockages.
  remove_blockage_from_rows(uint64_t(i), step);
  plblockages[step].erase(plblockages[step].begin() + i);
  if (plblockages[step].empty()) std::vector<plblockages_record>().swap(plblockages[step]);
  return 1;
}

void dump_plblockages(int step) {
  print_divider_line();
  printf("Dumping Placement Blockages:\n");
  for (const plblockages_record& b : plblockages[step]) {
    print_divider_line();
    printf("Blockage: %s\n", b.name.c_str());
    printf("Blockage Floorplan Rectangle: (%.3f, %.3f)-(%.3f, %.3f)\n", b.x, b.y, b.width, b.height);
  }
  print_divider_line();
}

void clear_plblockages(int step) {
  for (rows_record& r : rows[step]) {
    row_elements& e = r.elements;
    size_t k = 0;
    for (const rows_element_record& x : e)
      if (x.kind != ROWELEMENT_BLOCKAGE) e[k++] = x;
    e.resize(k);
  }
  std::vector<plblockages_record>().swap(plblockages[step]);
}

int64_t find_plfixedcomponent(hashref c, int step) {
  if (cccomponenthash_exists(step)) return (cc_component_state(step, c) & 3) == 3 ? 1 : -1;
  const std::vector<plfixedcomponents_record>& f = plfixedcomponents[step];
  for (size_t i = 0; i < f.size(); ++i)
    if (f[i].component == c) return int64_t(i);
  return -1;
}

int insert_plfixedcomponent(hashref c, double& x, double& y, int step) {
  if (find_plfixedcomponent(c, step) >= 0) {
    print_error("ERROR: Component %s is already Fixed!\n", component_name(c, step).c_str());
    return 0;
  }
  double sw = 0, sh = 0;
  if (!site_size(sw, sh)) {
    print_error("ERROR: Site %s is not Defined! Unable to Insert Fixed Component, Hard Macro\n", plsitename.c_str());
    return 0;
  }
  const libcell_record& cell = library.libhash[design[step].components[c].libcell];
  const double cx = corexoffset[step], cw = coreareax[step], cy = coreyoffset[step], ch = coreareay[step];
  double qx = cx + nearest((x - cx) / sw) * sw, qy = cy + nearest((y - cy) / sh) * sh;
  if (qx < cx) qx = cx;
  if (qx + cell.width > cx + cw) qx = cx + cw - cell.width;
  if (qy < cy) qy = cy;
  if (qy + cell.height > cy + ch) qy = cy + ch - cell.height;
  print_info("INFO: Fixed Component, Hard Macro Location Quantised to Site, Row Multiples, as (%.3f, %.3f)\n", qx, qy);
  plfixedcomponents[step].push_back({c, qx, qy, 0});
  x = qx;
  y = qy;
  if (cccomponenthash_exists(step)) (*cccomponenthash[step])[c].state = CC_FIXED;
  return 1;
}

int remove_plfixedcomponent(hashref c, int step) {
  if (cccomponenthash_exists(step) && (cc_component_state(step, c) & 3) != 3) return 0;
  std::vector<plfixedcomponents_record>& f = plfixedcomponents[step];
  for (size_t i = 0; i < f.size(); ++i)
    if (f[i].component == c) {
      f.erase(f.begin() + long(i));
      if (f.empty()) std::vector<plfixedcomponents_record>().swap(f);
      if (cccomponenthash_exists(step)) (*cccomponenthash[step])[c].state = CC_PLACED;
      return 1;
    }
  return 0;
}

void dump_plfixedcomponents(int step) {
  print_divider_line();
  printf("Dumping Fixed Components/Hard Macros:\n");
  for (const plfixedcomponents_record& f : plfixedcomponents[step]) {
    print_divider_line();
    printf("Fixed Component/Macro Name: %s\n", component_name(f.component, step).c_str());
    printf("Fixed Component/Macro Location: (%.3f, %.3f)\n", f.x, f.y);
    printf("Is Unconnected: %d\n", int(f.unconnected));
  }
  print_divider_line();
}

void clear_plfixedcomponents(int step) { std::vector<plfixedcomponents_record>().swap(plfixedcomponents[step]); }

int insert_pldontclustercomponent(hashref c, int step) {
  if (find_pldontclustercomponent(c, step) >= 0) {
    print_error("ERROR: Component %s is already specified as Don't Cluster!\n", component_name(c, step).c_str());
    return 0;
  }
  pldontclustercomponents[step].push_back(c);
  return 1;
}

int64_t find_pldontclustercomponent(hashref c, int step) {
  const std::vector<hashref>& l = pldontclustercomponents[step];
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i] == c) return int64_t(i);
  return -1;
}

int remove_pldontclustercomponent(hashref c, int step) {
  const int64_t i = find_pldontclustercomponent(c, step);
  if (i < 0) return 0;
  pldontclustercomponents[step].erase(pldontclustercomponents[step].begin() + i);
  if (pldontclustercomponents[step].empty()) std::vector<hashref>().swap(pldontclustercomponents[step]);
  return 1;
}

void dump_pldontclustercomponents(int step) {
  print_divider_line();
  printf("Dumping Don't Cluster Components/Hard Macros:\n");
  for (hashref c : pldontclustercomponents[step]) {
    print_divider_line();
    printf("Don't Cluster Component/Macro Name: %s\n", component_name(c, step).c_str());
  }
  print_divider_line();
}

void clear_pldontclustercomponents(int step) { std::vector<hashref>().swap(pldontclustercomponents[step]); }

void insert_plblockages_to_rows(int step) {
  if (rownum(step) == 0 || rows[step].empty()) {
    print_error("ERROR: No Rows Exist! Rows must exist before Establishing Placement Blockages!\n");
    return;
  }
  const std::vector<plblockages_record>& b = plblockages[step];
  for (uint64_t i = 0; i < b.size(); ++i) {
    const uint64_t first = row_of(b[i].y, step), end = row_of(b[i].y + b[i].height, step);
    bool present = false;
    if (first < rownum(step))
      for (const rows_element_record& e : rows[step][first].elements)
        if (e.kind == ROWELEMENT_BLOCKAGE && e.bucket == i) present = true;
    if (present) continue;
    for (uint64_t r = first; r < end; ++r) {
      if (r >= rownum(step)) {
        print_error("ERROR: Row %lu exceeds number of Core Boundary Rows (%lu) - Cannot Insert Component to Row.\n",
                    (unsigned long)r, (unsigned long)rownum(step));
        continue;
      }
      // A blockage changes no orientation: inserted directly rather than as a component.
      row_elements& e = rows[step][r].elements;
      const rows_element_record x{ROWELEMENT_BLOCKAGE, i, 0, b[i].x, b[i].width};
      const uint64_t p = e.empty() ? 0 : e.size() == 1 ? (b[i].x > e[0].x ? 1 : 0)
                                                       : get_nearest_row_element(r, 0, 0, step, b[i].x);
      e.insert(e.begin() + long(p), x);
    }
  }
}

void insert_plfixedcomponents_to_rows(int step) {
  if (rownum(step) == 0 || rows[step].empty()) {
    print_error("ERROR: No Rows Exist! Rows must exist before Inserting Fixed Components, Hard Macros!\n");
    return;
  }
  for (uint64_t i = 0; i < plfixedcomponents[step].size(); ++i) insert_fixed_to_rows(i, step);
}

void ensure_placement_rows(int step) {
  if (!design[step].rows.empty()) return;
  check_placement_site(step);
  create_placement_rows(step);
  insert_plblockages_to_rows(step);
  insert_plfixedcomponents_to_rows(step);
}

void insert_plfixedcomponent_to_rows(uint64_t index, int step) {
  if (rownum(step) == 0 || rows[step].empty()) {
    print_error("ERROR: No Rows Exist! Rows must exist before Inserting Fixed Components, Hard Macros!\n");
    return;
  }
  if (index < plfixedcomponents[step].size()) insert_fixed_to_rows(index, step);
}

void clear_placement_constraints(int step) {
  std::vector<plblockages_record>().swap(plblockages[step]);
  clear_plfixedcomponents(step);
  clear_pldontclustercomponents(step);
}

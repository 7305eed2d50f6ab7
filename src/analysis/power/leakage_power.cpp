#include "analysis/power/leakage_power.h"

#include <cmath>
#include <cstdlib>

#include "analysis/power/power_tables.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "shell/messages.h"
#include "timing/library/timing_library.h"

int leakagepowerunit = 0;

void insert_leakage_power_unit(const std::string& text) {
  static const struct {
    char letter;
    int exponent;
  } prefixes[] = {{'m', -3}, {'u', -6}, {'n', -9}, {'p', -12}, {'f', -15}, {'a', -18}};
  // The first letter of the list that occurs decides, at its last occurrence.
  size_t at = std::string::npos;
  int exponent = 0;
  for (const auto& p : prefixes) {
    at = text.rfind(p.letter);
    if (at != std::string::npos) {
      exponent = p.exponent;
      break;
    }
  }
  const size_t one = at == std::string::npos ? std::string::npos : text.substr(0, at).find('1');
  if (one == std::string::npos) {
    print_error("ERROR: Leakage Power Unit %s not supported.\n", text.c_str());
    return;
  }
  const long n = std::strtol(text.c_str() + one, nullptr, 10);
  if (n > 0) exponent += int(std::floor(std::log10(double(n)) + 1e-9));
  leakagepowerunit = exponent;
}

static timinghash_cellcorner_record* loading_corner(uint64_t bucket, int slot) {
  return libcornerscount ? timing_cellcorner(bucket, slot, libcornerscount - 1) : nullptr;
}

void insert_default_cell_leakage_power(uint64_t bucket, int slot, double value) {
  if (auto* cc = loading_corner(bucket, slot)) cc->cellleakagepower = value;
}

void allocate_leakage_power_array(uint64_t bucket, int slot) {
  if (auto* cc = loading_corner(bucket, slot)) cc->leakage.emplace_back();
}

void insert_leakage_power_when(uint64_t bucket, int slot, const std::string& text) {
  auto* cc = loading_corner(bucket, slot);
  if (cc && !cc->leakage.empty()) cc->leakage.back().when = text;
}

void insert_leakage_power_value(uint64_t bucket, int slot, double value) {
  auto* cc = loading_corner(bucket, slot);
  if (cc && !cc->leakage.empty()) cc->leakage.back().value = value;
}

void dump_leakage_power_unit(FILE* out) { fprintf(out, "%s\n", power_unit_text(leakagepowerunit).c_str()); }

double adjust_leakage_power(double value) { return value * std::pow(10.0, leakagepowerunit + 12); }

double calculate_total_leakage_power(int corner, int step, uint64_t* missing) {
  if (missing) *missing = 0;
  if (!power_tables_exist(step)) {
    print_error("ERROR: Power Data Structures have not been intialized!\n");
    return -1.0;
  }
  PowerStep& p = *powertables[size_t(step)];
  reset_powermodulehash_leakage_info(step);
  reset_powercomponenthash_leakage_info(step);
  const DesignStep& d = design[size_t(step)];
  double total = 0.0;
  d.components.for_each([&](hashref r, const auto& sl) {
    const hashref cell = sl.rec.libcell;
    if (cell.none()) return;  // an I/O pin stand-in
    const timinghash_cellcorner_record* cc = timing_cellcorner(cell.bucket, cell.slot, corner);
    const double leakage = cc ? cc->cellleakagepower : -1.0;
    if (leakage == -1.0) {
      print_error("ERROR: Leakage Power Inforamtion not present for component %s\n", sl.name.c_str());
      if (missing) ++*missing;
      return;
    }
    p.components[r].leakage = leakage;
    total += leakage;
    hashref module;
    if (find_component_module(step, r, module) == 1) p.modules[module].leakage += leakage;
  });
  return total;
}

int update_module_leakage_power(hashref module, int step) {
  if (!power_tables_exist(step)) {
    print_error("ERROR: Power Data Structures have not been intialized!\n");
    return -1;
  }
  const DesignStep& d = design[size_t(step)];
  if (!d.modules.valid(module)) {
    print_error("ERROR: VERILOG Moudule does not exist!\n");
    return -1;
  }
  PowerStep& p = *powertables[size_t(step)];
  double sum = 0.0;
  for (const hashref c : d.modules[module].components)
    if (d.components.valid(c)) sum += p.components[c].leakage;
  p.modules[module].leakage = sum;
  return 1;
}

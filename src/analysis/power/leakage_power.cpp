#include "analysis/power/leakage_power.h"

#include <cmath>

#include "analysis/power/power_tables.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "shell/messages.h"
#include "timing/library/leakage_library.h"
#include "timing/library/timing_library.h"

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

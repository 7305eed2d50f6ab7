#include "analysis/power/power_reports.h"

#include <cmath>
#include <cstdio>

#include "analysis/power/leakage_power.h"
#include "analysis/power/power_tables.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/library/leakage_library.h"

namespace {

// The stream setting that persists: general format until the first power row.
bool scientific = false;

void divider(int dashes) { printf(" |%s|\n", std::string(size_t(dashes), '-').c_str()); }

void text_cell(const std::string& s, int width) { printf(" |%*s", width, s.c_str()); }

void number_cell(double v, int digits, int width) {
  if (scientific)
    printf(" |%*.*e", width, digits, v);
  else
    printf(" |%*.*g", width, digits, v);
}

void header(const std::vector<const char*>& titles, int width, int dashes) {
  divider(dashes);
  for (const char* t : titles) text_cell(t, width);
  printf(" |\n");
  divider(dashes);
}

void power_cells(int digits, double leakage, double switching, double internal) {
  const double l = leakage * std::pow(10.0, leakagepowerunit);
  const double s = switching * std::pow(10.0, switchingpowerunit);
  scientific = true;
  number_cell(l, digits, 20);
  number_cell(s, digits, 20);
  number_cell(internal, digits, 20);
  number_cell(l + s + internal, digits, 20);
  printf(" |\n");
}

}  // namespace

void column_format_report_powermodulehash_header() {
  header({"Module Name", "Leakage Power (W)", "Switching Power (W)", "Internal Power (W)", "Total Power (W)"}, 20, 109);
}
void column_format_report_powermodulehash(const std::string& module, int digits, double leakage, double switching,
                                          double internal) {
  text_cell(module, 20);
  power_cells(digits, leakage, switching, internal);
}
void column_format_report_powermodulehash_tail() { divider(109); }

void column_format_report_powercomponenthash_header() {
  header({"Component Name", "Library Cell Name", "Leakage Power (W)", "Switching Power (W)", "Internal Power (W)",
          "Total Power (W)"},
         20, 131);
}
void column_format_report_powercomponenthash(const std::string& component, const std::string& libcell, int digits,
                                             double leakage, double switching, double internal) {
  text_cell(component, 20);
  text_cell(libcell, 20);
  power_cells(digits, leakage, switching, internal);
}
void column_format_report_powercomponenthash_tail() { divider(131); }

void column_format_report_probabilities_header() {
  header({"Gatepin Name", "Logic One Probability", "Logic Zero Probability"}, 25, 80);
}
void column_format_report_probabilities(const std::string& component, const std::string& libpin, int digits,
                                        double p1, double p0) {
  text_cell(component + "/" + libpin, 25);
  number_cell(p1, digits, 25);
  number_cell(p0, digits, 25);
  printf(" |\n");
}
void column_format_report_probabilities_tail() { divider(80); }

int dump_powermodulehash(int step, int digits) {
  if (!power_tables_exist(step)) {
    print_error("ERROR: Power Data Structures have not been intialized!\n");
    return -1;
  }
  const PowerStep& p = *powertables[size_t(step)];
  printf("Dumping Power Info for VERILOG Modules:\n\n");
  printf("Lekage Power Unit (extracted from library): ");
  dump_leakage_power_unit();
  printf("Switching Power Unit (extracted from V, C and T library units): ");
  dump_switching_power_unit();
  printf("\n significant digits: %d\n", digits);
  column_format_report_powermodulehash_header();
  design[size_t(step)].modules.for_each([&](hashref r, const auto& sl) {
    if (sl.rec.hierarchyname.empty()) return;
    const powermodule_record& m = p.modules[r];
    column_format_report_powermodulehash(sl.rec.hierarchyname, digits, m.leakage, m.switching, 0.0);
  });
  column_format_report_powermodulehash_tail();
  return 1;
}

int dump_powercomponenthash(int step, int digits) {
  if (!power_tables_exist(step)) {
    print_error("ERROR: Power Data Structures have not been intialized!\n");
    return -1;
  }
  const PowerStep& p = *powertables[size_t(step)];
  printf("Dumping Components Power Info:\n\n");
  column_format_report_powercomponenthash_header();
  design[size_t(step)].components.for_each([&](hashref r, const auto& sl) {
    const hashref cell = sl.rec.libcell;
    const std::string cellname = !cell.none() && library.libhash.valid(cell) ? library.libhash.name(cell).str() : std::string();
    const powercomponent_record& c = p.components[r];
    column_format_report_powercomponenthash(sl.name, cellname, digits, c.leakage, c.switching, 0.0);
  });
  column_format_report_powercomponenthash_tail();
  return 1;
}

void dump_powercomponenthash_probabilities(int step, int digits) {
  if (!power_tables_exist(step)) return;
  const PowerStep& p = *powertables[size_t(step)];
  column_format_report_probabilities_header();
  design[size_t(step)].components.for_each([&](hashref r, const auto& sl) {
    const hashref cell = sl.rec.libcell;
    if (cell.none() || !library.libhash.valid(cell)) return;
    const auto& libpins = library.libhash[cell].pins;
    int count = 0;
    const powercomponenthash_pin_record* pins = find_component_power_pins(p, r, &count);
    for (size_t j = 0; j < libpins.size(); ++j) {
      if (libpins[j].direction != LIBPIN_INPUT && libpins[j].direction != LIBPIN_OUTPUT) continue;
      const powercomponenthash_pin_record pin = pins && int(j) < count ? pins[j] : powercomponenthash_pin_record{};
      column_format_report_probabilities(sl.name, libpins[j].name, digits, pin.p1, pin.p0);
    }
  });
  column_format_report_probabilities_tail();
}

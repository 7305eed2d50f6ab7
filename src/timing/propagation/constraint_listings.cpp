#include "timing/propagation/constraint_listings.h"

#include <cstdio>
#include <vector>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "shell/messages.h"
#include "timing/graph/case_analysis.h"
#include "timing/graph/timing_tables.h"

int insert_constant_PI_to_case_analysis(const std::string& name, char value, int step) {
  const DesignStep& d = design[step];
  if (name.empty() || !d.modules.valid(d.topmodule)) return -1;
  if (value != '0' && value != '1' && value != 'x' && value != 'z') return -1;
  // Full only with the top module's name in front: a port may contain that name elsewhere.
  const std::string prefix = d.modules.name(d.topmodule) + "/";
  std::string full = name;
  if (name.compare(0, prefix.size(), prefix) != 0) {
    if (name.find('/') != std::string::npos) {
      print_error("ERROR: Gatepin %s is NOT a Top Module Primary Input (PI)!\n", name.c_str());
      return -1;
    }
    full = prefix + name;
  }
  hashref g;
  if (get_gatepinhash_indices(full.c_str(), g, step) != 1) {
    print_error("ERROR: Gatepin %s NOT Found!\n", full.c_str());
    return -1;
  }
  for (case_analysis_constant& k : constantPIs) {
    if (k.step != step || !(k.gatepin == g)) continue;
    print_info("INFO: Replaced PI %s Constant Value of %c with %c.\n", name.c_str(), k.value, value);
    k.value = value;
    return 0;
  }
  insert_constant_PI_to_case_analysis(step, g, value);
  print_info("INFO: Set PI %s Constant Value as %c.\n", name.c_str(), value);
  return 0;
}

void dump_case_analysis_constants(int step) {
  print_divider_line();
  printf("Specified Case Analysis Constants:\n");
  unsigned long i = 0;
  for (const case_analysis_constant& k : constantPIs) {
    if (k.step != step) continue;
    const auto& gatepins = design[step].gatepins;
    printf("%lu : Gatepin %s, Constant Value %c.\n", i++,
           gatepins.valid(k.gatepin) ? gatepins.name(k.gatepin).c_str() : "none", k.value);
  }
  print_divider_line();
}

void dump_gatepins_sdcinfo(const TimingTable& table, int step) {
  if (!table.at_step(step)) return;
  std::vector<hashref> constrained;
  design[step].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>&) {
    if (table.sdc(g)) constrained.push_back(g);
  });
  print_divider_line();
  printf("Dumping user-constrained gatepins: (isannotated value)\n");
  print_divider_line();
  const auto& gatepins = design[step].gatepins;
  for (size_t i = 0; i < constrained.size(); ++i)
    printf(i + 1 < constrained.size() ? "%s (%d), " : "%s (%d).\n", gatepins.name(constrained[i]).c_str(),
           int(table.sdc(constrained[i])->annotated));
}

void dump_gatepin_sdcinfo(const TimingTable& table, hashref g, int step) {
  if (!table.at_step(step) || !table.in_range(g)) return;
  const gatepin_sdc_record* s = table.sdc(g);
  if (!s) return;
  print_divider_line();
  printf("Gatepin: %s (%ld, %d)\n", design[step].gatepins.name(g).c_str(), long(g.bucket), g.slot);
  printf("Wire Load: %.19lf\n", s->wire_load);
  printf("Pin Load: %.19lf\n", s->pin_load);
  printf("Constraining Rise Clock Index: %d\n", s->rise_clock_index);
  printf("Constraining Fall Clock Index: %d\n", s->fall_clock_index);
  printf("Constraining Rise Clock Falling Index: %d\n", s->rise_clock_falling_index);
  printf("Constraining Fall Clock Falling Index: %d\n", s->fall_clock_falling_index);
  printf("Level Sensitive Flag: %d\n", s->level_sensitive);
  printf("Incremental Delay Queue Index: %d\n", s->delay_queue_index);
  printf("Incremental RAT Queue Index: %d\n", s->RAT_queue_index);
  printf("Is Annotated Flag: %d\n", int(s->annotated));
  printf("Rise Uncertainty: %.19lf\n", s->rise_uncertainty);
  printf("Fall Uncertainty: %.19lf\n", s->fall_uncertainty);
  printf("Rise Output Delay: %.19lf\n", s->rise_output_delay);
  printf("Fall Output Delay: %.19lf\n", s->fall_output_delay);
  print_divider_line();
}

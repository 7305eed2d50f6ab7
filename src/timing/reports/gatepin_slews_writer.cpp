#include "timing/reports/gatepin_slews_writer.h"

#include <cstdio>

#include "io/file_banner.h"
#include "io/output_file.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "shell/messages.h"
#include "timing/graph/timing_tables.h"

int savegatepinslewstcl(const std::string& file, const TimingTable& table, int step) {
  OutputFile out;
  if (!out.open(file)) {
    print_error("ERROR: Cannot Open File %s for Writing!\n", file.c_str());
    return -1;
  }
  FILE* f = out.get();
  savetclheader(f, step);
  int status = 0;
  std::string name;
  design[step].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& slot) {
    if (status != 0 || slot.name.find("1'b") != std::string::npos) return;
    if (get_gatepin_hierarchy_name(name, g, step) != 1) {
      print_error("ERROR: Unable to find Module of Gatepin %s\n", slot.name.c_str());
      status = -1;
      return;
    }
    const delaygatepinhash_record& r = table[g];
    fprintf(f, "set_annotated_transition -rise %.7lf %s\n", r.rise_transition, name.c_str());
    fprintf(f, "set_annotated_transition -fall %.7lf %s\n", r.fall_transition, name.c_str());
  });
  if (status != 0) return -1;
  return out.commit("slews script") ? 0 : -1;
}

#include "io/practical_writer.h"

#include <cstdio>
#include <vector>

#include "io/file_banner.h"
#include "io/output_file.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/visit_marks.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_queries.h"
#include "netlist/design/core_sides.h"
#include "netlist/design/placeable_modules.h"
#include "shell/messages.h"
#include "timing/library/timing_library.h"

namespace {

const char kRule[] = "###############################################################";

const char* side_comment(int side) {
  switch (side) {
    case SIDE_WEST: return "# WEST SIDE";
    case SIDE_SOUTH: return "# SOUTH SIDE";
    case SIDE_EAST: return "# EAST SIDE";
    case SIDE_NORTH: return "# NORTH SIDE";
    default: return nullptr;
  }
}

}  // namespace

int savepracticalformat(const std::string& path, int step) {
  OutputFile file;
  if (!file.open(path)) {
    print_error("ERROR: Unable to create file %s, to Save the design in Practical Format.\n", path.c_str());
    return -1;
  }
  FILE* f = file.get();
  const DesignStep& d = design[step];
  savetclheader(f, step);
  savecoresummaryheader(f, step);

  fprintf(f, "# Rows:\n");
  for (uint64_t r = 0; r < rownum(step); ++r) {
    const defrows_record& row = d.rows[r];
    fprintf(f, "Row: %s Type: %s Location: %.3f %.3f Width/Height: %.3f %.3f\n", row.name.c_str(), row.site.c_str(),
            row.x, row.y, row.width, row.height);
  }

  fprintf(f, "%s\n# Top-Level I/O Ports:\n", kRule);
  const std::vector<ModulePortEntry>& ports = moduleports_of_record(step);
  const plmodule_record* pm = plmodules_built(step) && !moduleportspmhash[step].none()
                                  ? &plmodule(step, moduleportspmhash[step])
                                  : nullptr;
  for (size_t p = 0; p < ports.size(); ++p) {
    const bool has = pm && p < pm->portpinx.size() && p < pm->portpiny.size();
    fprintf(f, "IO: %s Location: %.3f %.3f\n", ports[p].name.c_str(), has ? pm->portpinx[p] : 0.0,
            has ? pm->portpiny[p] : 0.0);
    const char* comment = pm && p < pm->portpinside.size() ? side_comment(pm->portpinside[p]) : nullptr;
    if (comment) fprintf(f, "%s\n", comment);
  }
  fprintf(f, "%s\n# Top-Level I/O CCs:\n", kRule);
  for (size_t p = 0; p < ports.size(); ++p) {
    fprintf(f, "IO: %s CCs: ", ports[p].name.c_str());
    if (moduleportsccp[step] && p < moduleportsccp[step]->size())
      for (const ccportp_entry& e : (*moduleportsccp[step])[p].cc) {
        if (e.type != CC_ENTRY_COMPONENT) continue;
        const libcell_record& cell = library.libhash[d.components[e.ref].libcell];
        const char* pin =
            e.libpin >= 0 && size_t(e.libpin) < cell.pins.size() ? cell.pins[size_t(e.libpin)].name.c_str() : "";
        fprintf(f, "%s (/%s) ", d.components.name(e.ref).c_str(), pin);
      }
    fprintf(f, "\n");
  }

  fprintf(f, "%s\n# Components CCs:\n", kRule);
  const bool timing = timinghash_exists();
  const bool model = cccomponenthash_exists(step);
  hashref_list successors;
  std::vector<int> pins;
  init_gatepinhashv(step);
  d.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
    const auto& key = d.components.name(c);
    const hashref lc = sl.rec.libcell;
    const libcell_record& cell = library.libhash[lc];
    successors.clear();
    pins.clear();
    get_component_connected_successors_or_predecessors_pins(c.bucket, c.slot, 1, 0, 0, successors, pins, step);
    reinit_gatepinhashv(step);
    const timinghash_slot* tcell = timing ? timing_cell(lc.bucket, lc.slot) : nullptr;
    if (timing) {
      fprintf(f, "Component: %s Cell_Type: %s Cell_Timing_Type: %s Width: %.3lf Height: %.3lf CCs: ", key.c_str(),
              library.libhash.name(lc).c_str(),
              tcell && tcell->celltype == CELLTYPE_SEQUENTIAL ? "Sequential" : "Combinational", cell.width,
              cell.height);
    } else {
      print_warning("WARNING: Timing Info is missing.\n");
      fprintf(f, "Component: %s Cell_Type: %s Width: %.3lf Height: %.3lf CCs: ", key.c_str(),
              library.libhash.name(lc).c_str(), cell.width, cell.height);
    }
    // Entries separated by blanks; the line ends after the last valid one.
    bool open = false;
    for (size_t i = 0; i < successors.size(); ++i) {
      const hashref s = successors[i];
      const libcell_record& scell = library.libhash[d.components[s].libcell];
      const int pin = i < pins.size() ? pins[i] : -1;
      if (pin < 0 || size_t(pin) >= scell.pins.size()) {
        print_error("ERROR: Invalid Library Pin stored for CC %s!\n", key.c_str());
        continue;
      }
      if (open) fputc(' ', f);
      fprintf(f, "%s (/%s)", d.components.name(s).c_str(), scell.pins[size_t(pin)].name.c_str());
      open = true;
    }
    fputc('\n', f);
    if (model) {
      if (cc_component_state(step, c) & CC_PLACED)
        fprintf(f, "Component: %s Location: %.3f %.3f\n", key.c_str(), sl.rec.x, sl.rec.y);
      else
        fprintf(f, "Component: %s Location: UNPLACED\n", key.c_str());
    }
    if (timing)
      for (size_t p = 0; p < cell.pins.size(); ++p) {
        if (cell.pins[p].direction != LIBPIN_OUTPUT) continue;
        const timinghash_pin_record* tp = timing_pin(lc.bucket, lc.slot, 0, int(p));
        if (tp && tp->function)
          fprintf(f, "Component: %s, Output Pin: %s, Boolean Function: %s\n", key.c_str(), cell.pins[p].name.c_str(),
                  tp->function->c_str());
      }
  });
  clear_gatepinhashv();
  return file.commit("Practical Format") ? 0 : -1;
}

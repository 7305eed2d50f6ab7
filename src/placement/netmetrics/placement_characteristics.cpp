#include "placement/netmetrics/placement_characteristics.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <vector>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/side_table.h"
#include "placement/global/spreading_state.h"
#include "placement/netmetrics/density_map.h"
#include "placement/netmetrics/largest_nets.h"
#include "shell/evaluation.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "timing/library/timing_library.h"

namespace {

constexpr const char* kDashes = "# -------------------------------------\n";

bool sequential(const ComponentRec& r) {
  const hashref lc = r.libcell;
  if (lc.none() || lc.bucket >= timinghash.size() || size_t(lc.slot) >= timinghash[lc.bucket].size()) return false;
  return timinghash[lc.bucket][size_t(lc.slot)].celltype == CELLTYPE_SEQUENTIAL;
}

// A ratio whose denominator may be 0 (no component, no area): 0 rather than inf or NaN.
double ratio(double a, double b) { return b != 0 ? a / b : 0.0; }

}  // namespace

void dump_placement_characteristics(FILE* out, int step) {
  DesignStep& d = design[step];
  std::fputs(kDashes, out);
  std::fputs("# Design Characteristics\n", out);
  std::fputs(kDashes, out);
  std::fprintf(out, "# Total Modules: %lu\n", (unsigned long)modulenum(step));
  std::fprintf(out, "# Total Gatepins: %lu\n", (unsigned long)d.allgatepinnum);

  if (!cccomponenthash[step] || CCstate[step] != CC_GATEOUT)
    extract_componenthash_connected_components(CC_GATEOUT, 0, step);

  // Connected: a component with a CC list, a member of one, or an entry of a port's list.
  SideTable<uint8_t> connected(SideTableKind::Component, 0);
  connected.build_like(d.components);
  const CCComponentTable& t = *cccomponenthash[step];
  d.components.for_each([&](hashref c, auto&) {
    if (t[c].cc.empty()) return;
    connected[c] = 1;
    for (const hashref m : t[c].cc) connected[m] = 1;
  });
  uint64_t unconnectedports = 0;
  const uint64_t ports = topmodulemoduleportssize(step);
  const auto& portlists = moduleportscc[step];
  for (uint64_t p = 0; p < ports; ++p) {
    if (!portlists || p >= portlists->size() || (*portlists)[p].cc.empty()) {
      ++unconnectedports;
      continue;
    }
    for (const ccport_entry& e : (*portlists)[p].cc)
      if (e.type == CC_ENTRY_COMPONENT) connected[e.ref] = 1;
  }
  uint64_t marked = 0, unmarked = 0, seq = 0, comb = 0;
  uint64_t summed = 0;
  double minarea = DBL_MAX, maxarea = -1.0, sumarea = 0;
  d.components.for_each([&](hashref c, auto& slot) {
    const ComponentRec& r = slot.rec;
    (connected[c] ? marked : unmarked) += 1;
    if (libcornerscount != 0) (sequential(r) ? seq : comb) += 1;
    // Cells only: an I/O pin component has no library cell and no area.
    const libcell_record* cell = r.libcell.none() ? nullptr : get_libcell(r.libcell.bucket, r.libcell.slot);
    if (!cell) return;
    const double area = cell->width * cell->height;
    minarea = std::min(minarea, area);
    maxarea = std::max(maxarea, area);
    sumarea += area;
    ++summed;
  });
  // The mean of the areas summed, over as many as were summed.
  const double avgarea = summed ? sumarea / double(summed) : 0.0;
  if (!summed) minarea = maxarea = 0;
  std::fprintf(out, "# Total Components: %lu\n", (unsigned long)(marked + unmarked));
  std::fprintf(out, "# Sequential Components: %lu\n", (unsigned long)seq);
  std::fprintf(out, "# Combinational Components: %lu\n", (unsigned long)comb);
  std::fprintf(out, "# Unconnected Components: %lu\n", (unsigned long)unmarked);
  std::fprintf(out, "# Total Top-Level I/O Ports: %lu\n", (unsigned long)ports);
  std::fprintf(out, "# Unconnected Top-Level I/O Ports: %lu\n", (unsigned long)unconnectedports);
  std::fprintf(out, "# Components (Min, Average, Max) Area: (%.3lf, %.3lf, %.3lf)\n", minarea, avgarea, maxarea);
  std::fprintf(out, "# Exporting Components Area Distribution to file: %s\n", "NOT SUPPORTED");

  extract_componenthashp_connected_components(CC_GATEOUT, step);
  const bool borrowed = moduleportspmhash[step].none();
  if (borrowed) moduleportspmhash[step] = d.topmodule;
  const bool made = !moduleportsccp[step];
  if (made) extract_moduleportsp_connected_components(d.topmodule, step);
  std::vector<net_entry> nets;
  get_largest_size_nets(nets, step);
  uint64_t portnets = 0, sumsize = 0;
  int64_t minsize = nets.empty() ? 0 : INT64_MAX, maxsize = 0;
  for (const net_entry& n : nets) {
    portnets += n.kind == 0;
    sumsize += n.size;
    minsize = std::min(minsize, int64_t(n.size));
    maxsize = std::max(maxsize, int64_t(n.size));
  }
  const int64_t avgsize = nets.empty() ? 0 : int64_t(sumsize / nets.size());
  if (borrowed) {
    if (made) clear_moduleportsccp(step);
    moduleportspmhash[step] = hashref{};
  }
  std::fprintf(out, "# Total Nets: %lu\n", (unsigned long)nets.size());
  std::fprintf(out, "# Nets (Min, Average, Max) Fanout: (%ld, %ld, %ld)\n", long(minsize), long(avgsize),
               long(maxsize));
  std::fprintf(out, "# Exporting Nets Fanout Distribution to file: %s\n", "NOT SUPPORTED");
  std::fprintf(out, "# Component to Component Nets: %lu\n", (unsigned long)(nets.size() - portnets));
  std::fprintf(out, "# Top-Level I/O Port to Component Nets: %lu\n", (unsigned long)portnets);
  std::fputs("# Top-Level I/O Port to Top-Level I/O Port (Top-Level Feedthrough) Nets: NOT SUPPORTED\n", out);

  std::fputs(kDashes, out);
  std::fputs(kDashes, out);
  std::fputs("# Placement Characteristics\n", out);
  std::fputs(kDashes, out);
  // Its lines go to the console, not into the file.
  if (tclinterp) tclwrapeval("default_site_info");
  const double w = coreareax[step], h = coreareay[step];
  std::fprintf(out, "# Core Utilisation: %.0f%%\n", shown_percent(100 * coreutilisation, 0));
  std::fprintf(out, "# Core Width, Height: %.3f, %.3f, Aspect Ratio: %.3f\n", w, h, ratio(w, h));
  std::fprintf(out, "# Site Width, Height: %.3f, %.3f\n", plsite.width, plsite.height);
  // Bins not yet chosen (-1) count as none.
  const uint64_t bx = uint64_t(std::max<int64_t>(kw2state->KW2binsx, 0)),
                 by = uint64_t(std::max<int64_t>(kw2state->KW2binsy, 0));
  std::fprintf(out, "# Placement Bins Number: %lu (%lu x %lu)\n", (unsigned long)(bx * by), (unsigned long)bx,
               (unsigned long)by);
  const double binw = ratio(w, double(bx)), binh = ratio(h, double(by)), bin = binw * binh;
  std::fprintf(out, "# Placement Bins Dimensions (Width, Height): (%.3lf, %.3lf)\n", binw, binh);
  std::fprintf(out, "# Placement Bin-Components Area Aspect Ratio (Min, Average, Max): (%.3lf, %.3lf, %.3lf)\n",
               ratio(bin, maxarea), ratio(bin, avgarea), ratio(bin, minarea));
  std::fputs(kDashes, out);
}

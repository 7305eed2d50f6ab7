#include "placement/quadratic/unconnected_components.h"

#include <cstdio>

#include "netlist/ccnets/cc_model.h"
#include "netlist/tables/design_tables.h"
#include "placement/quadratic/qp_setup.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_setup_internal.h"
#include "shell/messages.h"

using namespace qp_internal;

namespace {

// The flat report, or with cell groups (`grouped`): a grouped component is never marked (its
// cluster stands for it), counted apart and not named.
void dump_unconnected(int step, bool grouped) {
  const char* what = grouped ? "Dump Unconnected Components for Cell Groups!" : nullptr;
  if (!moduleportscc[step]) {
    if (grouped)
      print_plain("ERROR: Module Ports CCs are Empty - Cannot %s\n", what);
    else
      print_plain("ERROR: Module Ports CCs are Empty - Cannot Setup QP without Top-Level I/O Pins Placed!\n");
    return;
  }
  if (CCstate[step] != 4) {
    if (grouped)
      print_plain("ERROR: CCstate is not componentCCsgateout - Cannot %s\n", what);
    else
      print_plain("ERROR: CCstate is not componentCCsgateout - Cannot Setup QP CLIQUE!\n");
    return;
  }
  if (grouped && !componentclusterindexhash) {
    print_plain("ERROR: Cluster Index is Empty  - Cannot %s\n", what);
    return;
  }
  auto in_group = [&](hashref c) { return grouped && get_componentclusterindex(c) != -1; };
  SideTable<char> marks(SideTableKind::Component, 0, step);
  marks.build_like(design[step].components, step);
  auto mark = [&](hashref c) {
    if (c.bucket < marks.bucketcount() && c.slot >= 0 && c.slot < marks.depth(c.bucket) && !in_group(c)) marks[c] = 1;
  };
  design[step].components.for_each([&](hashref c, auto&) {
    const hashref_list* list = cc_list(c, step);
    if (!list) return;
    mark(c);
    for (size_t i = 0; i < list->size(); ++i) mark((*list)[i]);
  });
  const unsigned long ports = QP_port_count(step);
  for (unsigned long p = 0; p < ports; ++p)
    if (const auto* list = port_list(p, step))
      for (const ccport_entry& e : *list)
        if (e.type == CC_ENTRY_COMPONENT) mark(e.ref);
  print_divider_line();
  print_plain("Dumping Unconnected Components:\n");
  print_divider_line();
  unsigned long unconnected = 0, connected = 0, groupedcells = 0;
  design[step].components.for_each([&](hashref c, auto&) {
    if (marks[c]) {
      ++connected;
      return;
    }
    if (in_group(c)) {
      ++groupedcells;
      return;
    }
    print_plain("%s\n", component_name(c, step).c_str());
    ++unconnected;
  });
  print_divider_line();
  if (grouped)
    print_info("INFO: %lu Unconnected Components, %lu Connected Components, %lu Groups, %lu Grouped Components, %lu "
               "Total.\n",
               unconnected, connected, (unsigned long)totalindexedgroups, groupedcells,
               unconnected + connected + groupedcells);
  else
    print_info("INFO: %lu Unconnected Components, %lu Connected Components, %lu Total.\n", unconnected, connected,
               unconnected + connected);
}

}  // namespace

void dump_unconnected_components(int step) { dump_unconnected(step, false); }
void dump_unconnected_components_cellgroups(int step) { dump_unconnected(step, true); }

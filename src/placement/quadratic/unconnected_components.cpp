#include "placement/quadratic/unconnected_components.h"

#include <cstdio>

#include "netlist/ccnets/cc_model.h"
#include "netlist/tables/design_tables.h"
#include "placement/quadratic/qp_setup.h"
#include "placement/quadratic/qp_setup_internal.h"
#include "shell/messages.h"

using namespace qp_internal;

void dump_unconnected_components(int step) {
  if (!moduleportscc[step]) {
    print_plain("ERROR: Module Ports CCs are Empty - Cannot Setup QP without Top-Level I/O Pins Placed!\n");
    return;
  }
  if (CCstate[step] != 4) {
    print_plain("ERROR: CCstate is not componentCCsgateout - Cannot Setup QP CLIQUE!\n");
    return;
  }
  SideTable<char> marks(SideTableKind::Component, 0, step);
  marks.build_like(design[step].components, step);
  auto mark = [&](hashref c) {
    if (c.bucket < marks.bucketcount() && c.slot >= 0 && c.slot < marks.depth(c.bucket)) marks[c] = 1;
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
  unsigned long unconnected = 0, connected = 0;
  design[step].components.for_each([&](hashref c, auto&) {
    if (marks[c]) {
      ++connected;
      return;
    }
    print_plain("%s\n", component_name(c, step).c_str());
    ++unconnected;
  });
  print_divider_line();
  print_info("INFO: %lu Unconnected Components, %lu Connected Components, %lu Total.\n", unconnected, connected,
             unconnected + connected);
}

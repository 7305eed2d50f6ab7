#include "placement/legalise/container_modules.h"

#include "netlist/tables/design_tables.h"
#include "placement/floorplan/physical_containers.h"

namespace {

bool belongs(int step, hashref module, const ModuleRec& m, hashref container) {
  if (m.components.empty()) return false;
  hashref c = module;
  if (get_physicalcontainer(module, c, step) != 1) c = module;
  return c == container;
}

}  // namespace

int check_verilog_modules_existence_as_BB(int step, hashref container) {
  int found = 0;
  design[step].modules.for_each([&](hashref m, auto& s) {
    if (!found && belongs(step, m, s.rec, container)) found = 1;
  });
  return found;
}

physicalcontainerverilogmodules_record get_physicalcontainer_verilog_modules(int step, hashref container) {
  physicalcontainerverilogmodules_record out;
  design[step].modules.for_each([&](hashref m, auto& s) {
    if (!belongs(step, m, s.rec, container)) return;
    out.modules.push_back(m);
    out.totalcomponents += s.rec.owncomponents;
  });
  return out;
}

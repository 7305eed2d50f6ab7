#include "placement/legalise/container_modules.h"

#include "netlist/design/physical_containers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"

namespace {

// The physical container of a module, found without complaint: a module without one (a leaf
// netlist module, a container itself) stands for itself.
hashref container_of(int step, hashref module, int depth = 0) {
  const DesignStep& d = design[step];
  const plmodule_record& p = plmodule(step, module);
  if (p.globalhierarchyname.empty() || depth > 64) return module;
  if (p.floorplanmodule != 1) {
    const hashref m = deepest_floorplan_module_containing(d.topmodule, module, step);
    if (m != module && plmodule(step, m).floorplanmodule == 1) {
      const hashref c = container_of(step, m, depth + 1);
      return c == m ? module : c;
    }
  }
  for (hashref s : d.modules[module].submodules)
    if (d.modules.valid(s) && d.modules.name(s) == p.globalhierarchyname) return s;
  return module;
}

bool belongs(int step, hashref module, const ModuleRec& m, hashref container) {
  if (m.components.empty()) return false;
  return container_of(step, module) == container;
}

}  // namespace

hashref legalisation_container(int step, hashref module) { return container_of(step, module); }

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

#include "placement/placement_positions.h"

#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/floorplan/placeable_modules.h"

int GPtimingdriven = 0;
per_flow_step<std::unique_ptr<SideTable<placement_position>>> legalcomponenthash;

placement_position component_location(hashref component, int step) {
  const ComponentRec& c = design[step].components[component];
  placement_position p{c.x, c.y};
  const auto& legal = legalcomponenthash[size_t(step)];
  if (legal && legal->exists() && component.slot >= 0 && component.slot < legal->depth(component.bucket))
    p = (*legal)[component];
  if (placementlocationreference == 1) {
    const libcell_record* cell = get_libcell(c.libcell.bucket, c.libcell.slot);
    if (cell) {
      const bool turned = c.orientation > 3;
      p.x += (turned ? cell->height : cell->width) / 2.0;
      p.y += (turned ? cell->width : cell->height) / 2.0;
    }
  }
  return p;
}

bool toplevel_port_location(long port, int step, placement_position& out) {
  if (!plmodules_built(step)) return false;
  const plmodule_record& top = plmodule(step, design[step].topmodule);
  if (port < 0 || size_t(port) >= top.portpinx.size() || size_t(port) >= top.portpiny.size()) return false;
  out = placement_position{top.portpinx[size_t(port)], top.portpiny[size_t(port)]};
  return true;
}

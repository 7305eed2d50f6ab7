#include "placement/placement_positions.h"

#include "netlist/design_tables.h"
#include "netlist/library_tables.h"

int placementlocationreference = 1;
int GPtimingdriven = 0;
per_flow_step<std::unique_ptr<SideTable<placement_position>>> legalcomponenthash;
per_flow_step<std::vector<placement_position>> plmodulehash;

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
  const std::vector<placement_position>& ports = plmodulehash[size_t(step)];
  if (port < 0 || size_t(port) >= ports.size()) return false;
  out = ports[size_t(port)];
  return true;
}

#include "netlist/design/placement_positions.h"

#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"

int GPtimingdriven = 0;
per_flow_step_private<std::unique_ptr<SideTable<placement_position>>> legalcomponenthash;

thread_local const anchor_view* anchorview = nullptr;

bool anchored_component_corner(hashref c, double& x, double& y) {
  const anchor_view* v = anchorview;
  if (!v || !v->snapshot || !v->snapshot->components || v->owncomponents.count(anchor_view::anchor_key(c))) return false;
  const placement_position& p = (*v->snapshot->components)[c];
  x = p.x;
  y = p.y;
  return true;
}

bool anchored_mlcluster_origin(uint64_t index, double& x, double& y) {
  const anchor_view* v = anchorview;
  if (!v || !v->snapshot || index >= v->snapshot->mlclusters.size() ||
      (index < v->ownmlclusters.size() && v->ownmlclusters[index]))
    return false;
  x = v->snapshot->mlclusters[index].x;
  y = v->snapshot->mlclusters[index].y;
  return true;
}

bool anchored_group_origin(uint64_t k, double& originx, int64_t& originy) {
  const anchor_view* v = anchorview;
  if (!v || !v->snapshot || k >= v->snapshot->groups.size() || (k < v->owngroups.size() && v->owngroups[k]))
    return false;
  originx = v->snapshot->groups[k].x;
  originy = int64_t(v->snapshot->groups[k].y);
  return true;
}

namespace {

// The corner p of component c moved to the point that counts as its location.
placement_position reference_point(placement_position p, const ComponentRec& c) {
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

}  // namespace

placement_position component_location(hashref component, int step) {
  const ComponentRec& c = design[step].components[component];
  placement_position p;
  if (!anchored_component_corner(component, p.x, p.y)) p = placement_position{c.x, c.y};
  const auto& legal = legalcomponenthash[size_t(step)];
  if (legal && legal->exists() && component.slot >= 0 && component.slot < legal->depth(component.bucket))
    p = (*legal)[component];
  return reference_point(p, c);
}

component_locator::component_locator(int step) {
  const auto& legal = legalcomponenthash[size_t(step)];
  if (legal && legal->exists()) {
    legal_ = legal.get();
    legalbynumber_ = legal->follows(design[step].components);
  }
  anchored_ = anchorview != nullptr;
}

placement_position component_locator::at(uint32_t number, hashref c, const ComponentRec& r) const {
  placement_position p{r.x, r.y};
  if (anchored_) anchored_component_corner(c, p.x, p.y);
  if (legalbynumber_)
    p = legal_->by_number(number);
  else if (legal_ && c.slot >= 0 && c.slot < legal_->depth(c.bucket))
    p = (*legal_)[c];
  return reference_point(p, r);
}

bool toplevel_port_location(long port, int step, placement_position& out) {
  if (!plmodules_built(step)) return false;
  const plmodule_record& top = plmodule(step, design[step].topmodule);
  if (port < 0 || size_t(port) >= top.portpinx.size() || size_t(port) >= top.portpiny.size()) return false;
  out = placement_position{top.portpinx[size_t(port)], top.portpiny[size_t(port)]};
  return true;
}

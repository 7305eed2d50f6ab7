#include "placement/legalise/legal_positions.h"

#include "netlist/design/placement_positions.h"
#include "netlist/tables/design_tables.h"

void init_legalcomponenthash(int slot) {
  auto& t = legalcomponenthash[size_t(slot)];
  if (!t) t = std::make_unique<SideTable<placement_position>>(SideTableKind::Component);
  t->build_like(design[slot].components, slot);
  restore_legalcomponenthash(slot);
}

void restore_legalcomponenthash(int slot) {
  auto& t = legalcomponenthash[size_t(slot)];
  if (!t || !t->exists()) return;
  design[slot].components.for_each([&](hashref c, auto& s) { (*t)[c] = placement_position{s.rec.x, s.rec.y}; });
}

void clear_legalcomponenthash(int slot) { legalcomponenthash[size_t(slot)].reset(); }

void set_legal_position(int slot, hashref c, double x, double y) {
  auto& t = legalcomponenthash[size_t(slot)];
  if (t && t->exists() && c.slot >= 0 && c.slot < t->depth(c.bucket)) (*t)[c] = placement_position{x, y};
}

void update_legalcomponenthash(int slot, const modifiedcomponents_list& list) {
  for (size_t i = 0; i < list.count(); ++i) set_legal_position(slot, list.components[i], list.x[i], list.y[i]);
}

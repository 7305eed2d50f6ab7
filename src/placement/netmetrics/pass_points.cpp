#include "placement/netmetrics/pass_points.h"

#include <algorithm>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/placement_threads.h"

pass_points::pass_points(int step) : step_(step), components_(&design[step].components) {
  // The pins as placed_port_pin_point reads them.
  const hashref m = moduleportspmhash[step];
  if (!m.none() && plmodules_built(step)) {
    const plmodule_record& r = plmodule(step, m);
    pinsplaced_ = true;
    pins_.resize(std::min(r.portpinx.size(), r.portpiny.size()));
    for (size_t p = 0; p < pins_.size(); ++p) pins_[p] = placement_position{r.portpinx[p], r.portpiny[p]};
  }
  if (anchorview != nullptr) return;
  auto& components = design[step].components;
  const component_locator locate(step);
  points_.assign(components.record_numbers(), placement_position{std::nan(""), 0.0});
  // Each record's point is its own, so the table's slices gather side by side: the spreading
  // loop gathers once or twice an iteration, and on one thread that was a serial stretch of
  // about a millisecond between its threaded passes on sqrt (16,760 cells).
  for_each_sliced(components, table_slices(components), [&](uint64_t, hashref c, const auto& slot) {
    const uint32_t k = components.record_number(c);
    if (k < points_.size()) points_[k] = locate.at(k, c, slot.rec);
  });
}

bool pass_points::placed_pin(uint64_t port, double& x, double& y) const {
  if (!pinsplaced_ || port >= pins_.size()) {
    x = y = 0;
    return false;
  }
  x = pins_[port].x;
  y = pins_[port].y;
  return true;
}

void pass_points::pin(uint64_t port, double& x, double& y) const {
  if (!placed_pin(port, x, y)) moduleport_point(port, step_, x, y);
}

namespace {

// This thread's stretch: open, holding, and the gathering held.
struct points_hold {
  bool open = false;
  bool holding = false;
  std::shared_ptr<const pass_points> held;
  const anchor_view* view = nullptr;
};
thread_local points_hold hold;

}  // namespace

std::shared_ptr<const pass_points> points_for(int step) {
  if (hold.holding && hold.held && hold.held->step() == step && hold.view == anchorview) return hold.held;
  std::shared_ptr<const pass_points> p = std::make_shared<const pass_points>(step);
  if (hold.holding) {
    hold.held = p;
    hold.view = anchorview;
  }
  return p;
}

points_stretch::points_stretch() : outer_(hold.open) {
  hold.open = true;
  hold.holding = false;
  hold.held.reset();
}

points_stretch::~points_stretch() {
  hold.open = outer_;
  hold.holding = false;
  hold.held.reset();
}

void hold_points_until_moved() {
  hold.held.reset();
  hold.holding = hold.open;
}

void points_moving() {
  hold.holding = false;
  hold.held.reset();
}

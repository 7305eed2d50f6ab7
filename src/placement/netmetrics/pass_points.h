// The points of the components (component_location) and of the placed top-level pins gathered
// once for a pass that only reads them: a measure of the nets, a refresh of their boxes, a B2B
// rebuild. The pass then reads a gathered point by record number (by port index) instead of the
// component's record, its cell and the legal table (the pin table of the top module) each time.
// Nothing may move, resize or retype a component, nor place or move a pin, while a pass reads
// them; the next pass gathers afresh. Gathered on a thread with an anchor view (a multi-level
// worker), and for components the gathering did not see, at() is component_location itself.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "netlist/design/placement_positions.h"

class pass_points {
 public:
  explicit pass_points(int step);
  // component_location(c, step) as it was when gathered.
  placement_position at(hashref c) const {
    const uint32_t k = components_->record_number(c);
    if (k < points_.size() && !std::isnan(points_[k].x)) return points_[k];
    return component_location(c, step_);
  }
  // placed_port_pin_point(port, step, x, y) as it was when gathered.
  bool placed_pin(uint64_t port, double& x, double& y) const;
  // moduleport_point(port, step, x, y): an unplaced pin gets the origin and its warning.
  void pin(uint64_t port, double& x, double& y) const;
  int step() const { return step_; }

 private:
  int step_;
  const KeyedIndex* components_;            // the step's component table
  std::vector<placement_position> points_;  // by record number; x NaN for a record not gathered
  bool pinsplaced_ = false;
  std::vector<placement_position> pins_;  // by port, when placed
};

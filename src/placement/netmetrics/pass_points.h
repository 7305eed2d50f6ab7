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
#include <memory>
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

// The gathering for a pass on this thread: a fresh one, or, while a held stretch is open, the one
// the first pass of the stretch made (for the same step and anchor view).
std::shared_ptr<const pass_points> points_for(int step);

// A stretch of a run in which the passes may share one gathering. The run opens it for the
// lifetime of the object but holds nothing until hold_points_until_moved() says that the
// components stand still; points_moving() drops the gathering before anything moves again.
// Outside such a stretch, and on any other thread, every pass gathers for itself.
class points_stretch {
 public:
  points_stretch();
  ~points_stretch();
  points_stretch(const points_stretch&) = delete;
  points_stretch& operator=(const points_stretch&) = delete;

 private:
  bool outer_;
};
// Within a stretch: nothing moves from here until points_moving(); without one it does nothing.
void hold_points_until_moved();
// Within a stretch: the components are about to move; the gathering held is dropped.
void points_moving();

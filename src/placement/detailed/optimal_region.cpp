#include "placement/detailed/optimal_region.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/reachability.h"
#include "netlist/tables/visit_marks.h"
#include "placement/floorplan/tiers.h"
#include "placement/placement_positions.h"
#include "shell/messages.h"

namespace {

// A placed pin, or the origin while the pins are not placed.
placement_position port_point(long port, int step) {
  placement_position p;
  toplevel_port_location(port, step, p);
  return p;
}

void widen(net_box& b, const placement_position& p) {
  b.xmin = std::min(b.xmin, p.x);
  b.xmax = std::max(b.xmax, p.x);
  b.ymin = std::min(b.ymin, p.y);
  b.ymax = std::max(b.ymax, p.y);
}

net_box point_box(const placement_position& p, int tier) {
  net_box b;
  b.xmin = b.xmax = p.x;
  b.ymin = b.ymax = p.y;
  b.zmin = b.zmax = tier;
  return b;
}

net_box empty_box() {
  net_box b;
  b.xmin = b.ymin = DBL_MAX;
  b.xmax = b.ymax = 0;
  b.zmin = INT_MAX;
  b.zmax = 0;
  return b;
}

uint64_t net_box_without(hashref driver, hashref ignored, const hashref_list& sinks, const std::vector<int>& pins,
                         net_box& box, bool tiers, int step) {
  hashref owner;
  if (get_component_from_gatepin(driver, owner, step) == 1) {
    box = owner == ignored ? empty_box() : point_box(component_location(owner, step), tiers ? component_tier(owner) : 0);
  } else {
    const long port = get_topmoduleport_index_from_gatepin(driver, step);
    if (port < 0) {
      print_error("ERROR: Net Driver Gatepin %s NOT Found!\n", design[step].gatepins.name(driver).c_str());
      return 0;
    }
    box = point_box(port_point(port, step), 0);
  }
  for (size_t i = 0; i < sinks.size(); ++i) {
    if (i < pins.size() && pins[i] == -1) {
      widen(box, port_point(get_topmoduleport_index_from_gatepin(sinks[i], step), step));
      if (tiers) box.zmin = 0;
    } else if (sinks[i] != ignored) {
      widen(box, component_location(sinks[i], step));
      if (tiers) {
        const int t = component_tier(sinks[i]);
        box.zmin = std::min(box.zmin, t);
        box.zmax = std::max(box.zmax, t);
      }
    }
  }
  return sinks.size() + 1;
}

// Which of the consecutive sorted values enclose c (equal within tol counts as enclosing on
// its own). Rounding can leave a mean a hair outside the values it came from: the nearest
// end then.
template <class T>
void enclosing(const std::vector<T>& v, double c, double tol, T& lo, T& hi) {
  lo = hi = double(v.front()) >= c ? v.front() : v.back();
  for (size_t k = 0; k + 1 < v.size(); ++k) {
    const double a = double(v[k]), b = double(v[k + 1]);
    if (a < c && c < b) lo = v[k], hi = v[k + 1];
    if (std::fabs(a - c) <= tol) lo = hi = v[k];
  }
}

class RegionCollector {
 public:
  RegionCollector(hashref cell, optimal_region& out, int ownx, int owny, int owntier, bool tiers, int step)
      : cell_(cell), out_(out), ownx_(ownx), owny_(owny), owntier_(owntier), tiers_(tiers), step_(step),
        own_(component_location(cell, step)), tier_(tiers ? component_tier(cell) : 0) {}

  void run() {
    out_ = optimal_region{};
    const bool ownmarks = !gatepinhashv.exists();
    if (ownmarks) init_gatepinhashv(step_);
    const hashref lc = design[step_].components[cell_].libcell;
    const libcell_record* lib = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
    if (lib)
      for (size_t i = 0; i < lib->pins.size(); ++i) {
        hashref g;
        if (get_gatepin_from_component_pin(cell_, int(i), g, step_) != 1 || g.none()) continue;
        if (lib->pins[i].direction == LIBPIN_OUTPUT) record_net_from(g);
        if (lib->pins[i].direction == LIBPIN_INPUT) record_nets_driving(g);
      }
    if (ownmarks) clear_gatepinhashv();
    finish();
  }

 private:
  void walk(hashref g, int direction, hashref_list& entries, std::vector<int>& pins) {
    gatepin_reachable_components_topmodulemoduleports_gatepins(g.bucket, g.slot, direction, 1, entries, pins, step_);
    reinit_gatepinhashv(step_);
  }

  // The net that `driver` drives, when its walk reaches anything.
  void record_net_from(hashref driver) {
    // A net met again (through a second input pin on it, or from the cell's own output) is one
    // net: counted twice it would weigh double in the medians and the wirelength gains.
    for (hashref d : drivers_)
      if (d == driver) return;
    drivers_.push_back(driver);
    hashref_list sinks;
    std::vector<int> pins;
    walk(driver, REACH_FANOUT, sinks, pins);
    if (sinks.empty()) return;
    net_box b;
    if (net_box_without(driver, cell_, sinks, pins, b, tiers_, step_) == 0) return;
    record(b);
  }

  void record_nets_driving(hashref input) {
    hashref_list drivers;
    std::vector<int> pins;
    walk(input, REACH_FANIN, drivers, pins);
    const DesignStep& d = design[step_];
    for (size_t k = 0; k < drivers.size(); ++k) {
      if (k < pins.size() && pins[k] == -1) {
        // A top-level output port reached backwards is a sink of the net, not its driver.
        const long port = get_topmoduleport_index_from_gatepin(drivers[k], step_);
        const auto& ports = d.modules[d.topmodule].ports;
        if (port >= 0 && size_t(port) < ports.size() && ports[size_t(port)].direction == PORT_OUTPUT) continue;
        record_net_from(drivers[k]);
      } else {
        hashref g;
        if (k >= pins.size() || get_gatepin_from_component_pin(drivers[k], pins[k], g, step_) != 1 || g.none())
          continue;
        record_net_from(g);
      }
    }
  }

  void record(net_box b) {
    if (ownx_ == 1) b.xmin = std::min(b.xmin, own_.x), b.xmax = std::max(b.xmax, own_.x);
    if (owny_ == 1) b.ymin = std::min(b.ymin, own_.y), b.ymax = std::max(b.ymax, own_.y);
    if (tiers_ && owntier_ == 1) b.zmin = std::min(b.zmin, tier_), b.zmax = std::max(b.zmax, tier_);
    // A net whose only other pin is the cell itself has no box: its sentinel edges would
    // otherwise enter the medians.
    if (b.xmin > b.xmax) return;
    out_.boxes.push_back(b);
    xs_.push_back(b.xmin), xs_.push_back(b.xmax);
    ys_.push_back(b.ymin), ys_.push_back(b.ymax);
    zs_.push_back(b.zmin), zs_.push_back(b.zmax);
    sumx_ += b.xmin + b.xmax;
    sumy_ += b.ymin + b.ymax;
    sumz_ += double(b.zmin) + double(b.zmax);
  }

  void finish() {
    optimal_region& o = out_;
    const size_t n = xs_.size();
    if (n == 0) {
      o.xlo = o.xhi = o.medianx = o.centrexlo = o.centrexhi = o.centrex = own_.x;
      o.ylo = o.yhi = o.mediany = o.centreylo = o.centreyhi = o.centrey = own_.y;
      o.zlo = o.zhi = o.centrezlo = o.centrezhi = tier_;
      o.medianz = o.centrez = tier_;
      return;
    }
    std::sort(xs_.begin(), xs_.end());
    std::sort(ys_.begin(), ys_.end());
    std::sort(zs_.begin(), zs_.end());
    o.centrex = sumx_ / double(n);
    o.centrey = sumy_ / double(n);
    o.centrez = sumz_ / double(n);
    // The tiered measure compares with a tolerance, the plane one exactly.
    const double tol = tiers_ ? 1e-7 : 0.0;
    enclosing(xs_, o.centrex, tol, o.centrexlo, o.centrexhi);
    enclosing(ys_, o.centrey, tol, o.centreylo, o.centreyhi);
    enclosing(zs_, o.centrez, 1e-7, o.centrezlo, o.centrezhi);
    const size_t m = n / 2;
    o.xlo = xs_[m - 1], o.xhi = xs_[m];
    o.ylo = ys_[m - 1], o.yhi = ys_[m];
    o.zlo = zs_[m - 1], o.zhi = zs_[m];
    o.medianx = (o.xlo + o.xhi) * 0.5;
    o.mediany = (o.ylo + o.yhi) * 0.5;
    o.medianz = (double(o.zlo) + double(o.zhi)) * 0.5;
    if (!tiers_) o.zlo = o.zhi = o.centrezlo = o.centrezhi = 0, o.medianz = o.centrez = 0;
  }

  hashref cell_;
  optimal_region& out_;
  int ownx_, owny_, owntier_;
  bool tiers_;
  int step_;
  placement_position own_;
  int tier_;
  std::vector<hashref> drivers_;
  std::vector<double> xs_, ys_;
  std::vector<int> zs_;
  double sumx_ = 0, sumy_ = 0, sumz_ = 0;
};

}  // namespace

uint64_t compute_net_BB_ignoring_specified_component(hashref driver, hashref ignored, const hashref_list& sinks,
                                                     const std::vector<int>& pins, net_box& box, int step) {
  return net_box_without(driver, ignored, sinks, pins, box, false, step);
}

uint64_t compute_net_BB_ignoring_specified_component_3D(hashref driver, hashref ignored, const hashref_list& sinks,
                                                        const std::vector<int>& pins, net_box& box, int step) {
  return net_box_without(driver, ignored, sinks, pins, box, true, step);
}

void find_component_nets_BB_center_of_mass_ignoring_current_component(hashref component, optimal_region& out,
                                                                      int includeownx, int includeowny, int step) {
  RegionCollector(component, out, includeownx, includeowny, 0, false, step).run();
}

void find_component_nets_BB_center_of_mass_ignoring_current_component_3D(hashref component, optimal_region& out,
                                                                         int includeownx, int includeowny,
                                                                         int includeowntier, int step) {
  RegionCollector(component, out, includeownx, includeowny, includeowntier, true, step).run();
}

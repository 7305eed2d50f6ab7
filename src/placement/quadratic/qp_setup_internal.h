// Helpers shared by the system builders of this directory (not an interface of the subsystem).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/quadratic/qp_setup.h"
#include "shell/messages.h"

namespace qp_internal {
// The CC-mode refusal of the B2B rebuilds.
inline constexpr const char* kB2BModeError =
    "ERROR: CCstate is not componentCCsgateout - Cannot Re-Setup QP B2B!";
// The component's CC list, or null when it has none (an empty list counts as none).
const hashref_list* cc_list(hashref c, int step);
// The port's CC entries, or null when it has none.
const std::vector<ccport_entry>* port_list(uint64_t port, int step);
const KeyName& component_name(hashref c, int step);
const std::string& port_name(uint64_t port, int step);
// The component's row; -1 with "ERROR: Component Index of Component %s is -1.".
int64_t row_of(hashref c, int step);
// The three preconditions of every builder: port table, component table (the set-ups of the
// globals only go without), CC mode.
bool check_inputs(int step, int mode, const char* modeerror, bool needscomponents = true);
// Marks every component with a CC list (and, with markmembers, every member of one) and every
// component entry of a port, then numbers the marked ones in bucket and slot order.
void number_connected_components(int step, bool markmembers);
// The clustered numbering: the level-0 clusters (componentclusterindexhash, totalindexedgroups,
// sclusterWH while enableccBBs is 1), then the ungrouped components marked as
// number_connected_components marks them, into totalindexedcomponents.
void number_cellgroup_rows(int step, bool markmembers);
// The systems of the type and the index table.
void release_run_tables(int type);

// Every port of the step in list order with its CC entries and its pin's point: f(k, list, px,
// py) returns false to stop the walk (then false here too). A port without entries gets its
// warning and no call.
template <class F>
bool for_each_port_list(int step, F&& f) {
  const unsigned long ports = QP_port_count(step);
  for (unsigned long k = 0; k < ports; ++k) {
    const std::vector<ccport_entry>* list = port_list(k, step);
    if (!list) {
      print_warning("WARNING: No Connected Components stored for Module Port %s.\n", port_name(k, step).c_str());
      continue;
    }
    double px = 0, py = 0;
    moduleport_point(k, step, px, py);
    if (!f(k, *list, px, py)) return false;
  }
  return true;
}
}  // namespace qp_internal

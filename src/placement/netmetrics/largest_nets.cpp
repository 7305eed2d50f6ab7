#include "placement/netmetrics/largest_nets.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/netmetrics/cluster_net_boxes.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/quadratic/qp_index.h"
#include "placement/netmetrics/wirelength.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/shell_state.h"

namespace {

bool larger(const net_entry& a, const net_entry& b) { return a.size > b.size; }

// Visits every component with its CC box, after extracting the component table (successors,
// placement states kept) and, borrowed when needed, the port table of the kind given.
template <class F>
void with_tables(bool pinlevel, bool components, int step, F&& f) {
  if (components) {
    extract_componenthash_connected_components(CC_GATEOUT, 1, step);
    if (pinlevel) extract_componenthashp_connected_components(CC_GATEOUT, step);
  }
  BorrowedPortTable ports(step, pinlevel);
  ports.extract(maxthreads > 1);
  f();
}

uint64_t port_count(bool pinlevel, int step) {
  const uint64_t n = topmodulemoduleportssize(step);
  if (pinlevel) return moduleportsccp[step] ? std::min<uint64_t>(n, moduleportsccp[step]->size()) : 0;
  return moduleportscc[step] ? std::min<uint64_t>(n, moduleportscc[step]->size()) : 0;
}

}  // namespace

void sort_largest_size_nets(std::vector<net_entry>& entries) {
  const size_t n = entries.size();
  if (n <= 10000) {
    std::stable_sort(entries.begin(), entries.end(), larger);
    return;
  }
  size_t bounds[9];
  for (int k = 0; k < 8; ++k) bounds[k] = n / 8 * size_t(k);
  bounds[8] = n;
  // Eight fixed runs whatever the thread count, so the order never depends on it.
  const int threads = std::max(1, std::min(8, maxthreads));
#pragma omp parallel for num_threads(threads) schedule(static, 1)
  for (int k = 0; k < 8; ++k)
    std::stable_sort(entries.begin() + long(bounds[k]), entries.begin() + long(bounds[k + 1]), larger);
  // Pairwise merges: 8 runs, then 4, then 2. On equal sizes the later run's entry comes first.
  std::vector<net_entry> scratch(n);
  for (int width = 1; width < 8; width *= 2) {
#pragma omp parallel for num_threads(std::max(1, std::min(8 / (2 * width), threads))) schedule(static, 1)
    for (int k = 0; k < 8; k += 2 * width) {
      const size_t a = bounds[k], m = bounds[k + width], e = bounds[k + 2 * width];
      std::merge(entries.begin() + long(m), entries.begin() + long(e), entries.begin() + long(a),
                 entries.begin() + long(m), scratch.begin() + long(a), larger);
      std::copy(scratch.begin() + long(a), scratch.begin() + long(e), entries.begin() + long(a));
    }
  }
}

bool get_largest_size_nets(std::vector<net_entry>& out, int step) {
  if (!out.empty()) {
    print_error("ERROR: Nets Sorted List is not empty - Cannot Sort Largest Size Nets.\n");
    return false;
  }
  std::vector<pinnet_box> boxes;
  const uint64_t ports = port_count(true, step);
  for (uint64_t p = 0; p < ports; ++p) {
    boxes.clear();
    out.push_back(net_entry{p, 0, -1, 0, get_moduleportsccp_net_BB_and_size(p, boxes, 0, step)});
  }
  design[step].components.for_each([&](hashref c, auto&) {
    boxes.clear();
    get_unique_cccomponenthashp_nets_BB_and_size(c, boxes, 0, step);
    for (const pinnet_box& b : boxes) out.push_back(net_entry{c.bucket, c.slot, b.libpin, 1, b.size});
  });
  sort_largest_size_nets(out);
  return true;
}

void topn_list::offer(const net_entry& e, double value) {
  // The values run from the largest down: most offers lose to the last one at once (a NaN to
  // every one), and the place of a winner is found by halving, before the first smaller value.
  if (values.empty() || !(values.back() < value)) return;
  const size_t k = size_t(std::upper_bound(values.begin(), values.end(), value, std::greater<double>()) - values.begin());
  std::move_backward(values.begin() + long(k), values.end() - 1, values.end());
  std::move_backward(entries.begin() + long(k), entries.end() - 1, entries.end());
  values[k] = value;
  entries[k] = e;
}

void get_largest_size_cccomponenthash_nets(topn_list& list, int step) {
  with_tables(false, true, step, [&] {
    netBB_record bb;
    design[step].components.for_each([&](hashref c, auto&) {
      const uint64_t size = get_unique_cccomponenthash_net_BB_and_size(c, bb, 0, step);
      list.offer(net_entry{c.bucket, c.slot, 0, 1, size}, double(size));
    });
  });
}

void get_largest_size_moduleportscc_nets(topn_list& list, int step) {
  with_tables(false, false, step, [&] {
    netBB_record bb;
    const uint64_t ports = port_count(false, step);
    for (uint64_t p = 0; p < ports; ++p) {
      const uint64_t size = get_moduleportscc_net_BB_and_size(p, bb, 0, step);
      list.offer(net_entry{p, 0, 0, 0, size}, double(size));
    }
  });
}

void get_largest_CCs_HPWL_cccomponenthash_nets(topn_list& list, int step) {
  THPWL = IOHPWL = 0;
  with_tables(false, true, step, [&] {
    netBB_record bb;
    const uint64_t ports = port_count(false, step);
    for (uint64_t p = 0; p < ports; ++p) {
      get_moduleportscc_net_BB_and_size(p, bb, 0, step);
      const double w = (bb.xmax - bb.xmin) + (bb.ymax - bb.ymin);
      IOHPWL += w;
      THPWL += w;
      list.offer(net_entry{p, 0, 0, 0, bb.size}, w);
    }
    design[step].components.for_each([&](hashref c, auto&) {
      get_unique_cccomponenthash_net_BB_and_size(c, bb, 0, step);
      if (bb.ionet == 1) return;
      const double w = (bb.xmax - bb.xmin) + (bb.ymax - bb.ymin);
      THPWL += w;
      list.offer(net_entry{c.bucket, c.slot, 0, 1, bb.size}, w);
    });
  });
}

void get_largest_size_cccomponenthashp_nets(topn_list& list, int step) {
  with_tables(true, true, step, [&] {
    std::vector<pinnet_box> boxes;
    design[step].components.for_each([&](hashref c, auto&) {
      boxes.clear();
      get_unique_cccomponenthashp_nets_BB_and_size(c, boxes, 0, step);
      for (const pinnet_box& b : boxes) list.offer(net_entry{c.bucket, c.slot, b.libpin, 1, b.size}, double(b.size));
    });
  });
}

void get_largest_size_moduleportsccp_nets(topn_list& list, int step) {
  with_tables(true, false, step, [&] {
    std::vector<pinnet_box> boxes;
    const uint64_t ports = port_count(true, step);
    for (uint64_t p = 0; p < ports; ++p) {
      boxes.clear();
      const uint64_t size = get_moduleportsccp_net_BB_and_size(p, boxes, 0, step);
      list.offer(net_entry{p, 0, 0, 0, size}, double(size));
    }
  });
}

void get_largest_HPWL_cccomponenthashp_nets(topn_list& list, int step) {
  THPWL = IOHPWL = 0;
  with_tables(true, true, step, [&] {
    std::vector<pinnet_box> boxes;
    const uint64_t ports = port_count(true, step);
    for (uint64_t p = 0; p < ports; ++p) {
      boxes.clear();
      get_moduleportsccp_net_BB_and_size(p, boxes, 0, step);
      IOHPWL += boxes[0].hpwl();
      THPWL += boxes[0].hpwl();
      list.offer(net_entry{p, 0, 0, 0, boxes[0].size}, boxes[0].hpwl());
    }
    design[step].components.for_each([&](hashref c, auto&) {
      boxes.clear();
      get_unique_cccomponenthashp_nets_BB_and_size(c, boxes, 0, step);
      for (const pinnet_box& b : boxes) {
        if (b.ionet == 1) continue;
        THPWL += b.hpwl();
        list.offer(net_entry{c.bucket, c.slot, b.libpin, 1, b.size}, b.hpwl());
      }
    });
  });
}

namespace {

// The CC nets of the ports and components as the clustered placer sees them, over a cluster
// numbering made for one cell-group list and dropped with it.
struct cluster_cc_nets {
  explicit cluster_cc_nets(int step) : numbering(step), step(step) {}
  uint64_t port(uint64_t p) {
    lists.clear();
    return get_moduleportscc_net_BB_and_size_cellgroups(p, bb, numbering.sizes, lists, 0, step);
  }
  uint64_t component(hashref c) {
    lists.clear();
    return get_unique_cccomponenthash_net_BB_and_size_cellgroups(c, bb, numbering.sizes, lists, 0, step);
  }
  cellgroup_cluster_numbering numbering;
  int step;
  netBB_record bb;  // the box of the last net measured
  cluster_net_lists lists;
};

}  // namespace

void get_largest_size_moduleportscc_nets_cellgroups(topn_list& list, int step) {
  with_tables(false, false, step, [&] {
    cluster_cc_nets nets(step);
    const uint64_t ports = port_count(false, step);
    for (uint64_t p = 0; p < ports; ++p) {
      const uint64_t size = nets.port(p);
      list.offer(net_entry{p, 0, 0, 0, size}, double(size));
    }
  });
}

void get_largest_size_cccomponenthash_nets_cellgroups(topn_list& list, int step) {
  with_tables(false, true, step, [&] {
    cluster_cc_nets nets(step);
    design[step].components.for_each([&](hashref c, auto&) {
      const uint64_t size = nets.component(c);
      list.offer(net_entry{c.bucket, c.slot, 0, 1, size}, double(size));
    });
  });
}

void get_largest_CCs_HPWL_cccomponenthash_nets_cellgroups(topn_list& list, int step) {
  THPWL = IOHPWL = 0;
  with_tables(false, true, step, [&] {
    cluster_cc_nets nets(step);
    const netBB_record& bb = nets.bb;
    const uint64_t ports = port_count(false, step);
    for (uint64_t p = 0; p < ports; ++p) {
      const uint64_t size = nets.port(p);
      const double w = (bb.xmax - bb.xmin) + (bb.ymax - bb.ymin);
      IOHPWL += w;
      THPWL += w;
      list.offer(net_entry{p, 0, 0, 0, size}, w);
    }
    design[step].components.for_each([&](hashref c, auto&) {
      const uint64_t size = nets.component(c);
      if (bb.ionet == 1) return;
      const double w = (bb.xmax - bb.xmin) + (bb.ymax - bb.ymin);
      THPWL += w;
      list.offer(net_entry{c.bucket, c.slot, 0, 1, size}, w);
    });
  });
}

void get_largest_HPWL_cccomponenthashp_nets_cellgroups(topn_list& list, int step) {
  THPWL = IOHPWL = 0;
  with_tables(true, true, step, [&] {
    cellgroup_cluster_numbering cn(step);
    std::vector<pinnet_box> boxes;
    cluster_net_lists lists;
    const uint64_t ports = port_count(true, step);
    for (uint64_t p = 0; p < ports; ++p) {
      boxes.clear();
      lists.clear();
      get_moduleportsccp_net_BB_and_size_cellgroups(p, 0, boxes, cn.sizes, lists, 0, step);
      if (boxes.empty()) continue;
      IOHPWL += boxes[0].hpwl();
      THPWL += boxes[0].hpwl();
      list.offer(net_entry{p, 0, 0, 0, boxes[0].size}, boxes[0].hpwl());
    }
    design[step].components.for_each([&](hashref c, auto&) {
      boxes.clear();
      lists.clear();
      get_unique_cccomponenthashp_nets_BB_and_size_cellgroups(c, boxes, cn.sizes, lists, 0, step);
      for (const pinnet_box& b : boxes) {
        if (b.ionet == 1) continue;
        THPWL += b.hpwl();
        list.offer(net_entry{c.bucket, c.slot, b.libpin, 1, b.size}, b.hpwl());
      }
    });
  });
}

uint64_t get_largest_HPWL_cccomponenthashp_nets_grouped_cells(topn_list& list, int step) {
  uint64_t n = 0;
  std::vector<pinnet_box> boxes;
  design[step].components.for_each([&](hashref c, auto&) {
    if (get_componentclusterindex(c) == -1) return;
    boxes.clear();
    get_unique_cccomponenthashp_nets_BB_and_size(c, boxes, 0, step);
    for (const pinnet_box& b : boxes) {
      const double w = b.hpwl();
      if (b.ionet == 1 || w == 0) continue;  // a NaN length is not 0: it counts
      ++n;
      list.offer(net_entry{c.bucket, c.slot, b.libpin, 1, b.size}, w);
    }
  });
  return n;
}

void grouped_net_lengths::build(int step) {
  const auto& table = design[step].components;
  step_ = step;
  table_ = cccomponenthashp[step].get();
  ports_ = moduleportsccp[step].get();
  count_ = table.count();
  records_ = table.record_numbers();
  drivers_ = std::make_unique<PortDrivers>(step);
  components_.clear();
  position_.assign(records_, UINT32_MAX);
  table.for_each([&](hashref c, auto&) {
    if (get_componentclusterindex(c) == -1) return;
    position_[table.record_number(c)] = uint32_t(components_.size());
    components_.push_back(c);
  });
  nets_.assign(components_.size(), {});
  dirty_.assign(components_.size(), 1);
  // The readers of each component from one walk over the grouped cells' lists (the lists lie
  // all over memory: the pairs are sorted out by counting); a cell listed twice in one list is
  // one reader.
  readersfirst_.assign(records_ + 1, 0);
  readers_.clear();
  const auto& t = cccomponenthashp[step];
  if (!t) return;
  std::vector<uint32_t> last(records_, UINT32_MAX);
  std::vector<std::pair<uint32_t, uint32_t>> pairs;  // (record, reader) by increasing reader
  for (uint32_t i = 0; i < components_.size(); ++i) {
    const hashref c = components_[i];
    if (c.bucket >= t->bucketcount() || c.slot >= t->depth(c.bucket)) continue;
    for (const ccpin_entry& e : (*t)[c].cc) {
      const uint32_t r = table.record_number(e.component);
      if (e.component == c || r >= records_ || last[r] == i) continue;
      last[r] = i;
      pairs.emplace_back(r, i);
      ++readersfirst_[r + 1];
    }
  }
  for (size_t r = 0; r < records_; ++r) readersfirst_[r + 1] += readersfirst_[r];
  readers_.resize(readersfirst_[records_]);
  std::vector<uint32_t>& fill = last;
  fill.assign(readersfirst_.begin(), readersfirst_.end() - 1);
  for (const auto& [r, i] : pairs) readers_[fill[r]++] = i;
}

void grouped_net_lengths::measure(size_t i, int step) {
  std::vector<pinnet_box>& boxes = boxes_;
  boxes.clear();
  get_unique_cccomponenthashp_nets_BB_and_size(components_[i], boxes, *drivers_, step);
  std::vector<kept>& out = nets_[i];
  out.clear();
  for (const pinnet_box& b : boxes) {
    const double w = b.hpwl();
    if (b.ionet == 1 || w == 0) continue;
    out.push_back(kept{b.libpin, b.size, w});
  }
}

uint64_t grouped_net_lengths::list(topn_list& list, int step) {
  if (step_ != step || table_ != cccomponenthashp[step].get() || ports_ != moduleportsccp[step].get() ||
      count_ != design[step].components.count())
    build(step);
  uint64_t n = 0;
  for (size_t i = 0; i < components_.size(); ++i) {
    if (dirty_[i]) measure(i, step);
    dirty_[i] = 0;
    const hashref c = components_[i];
    for (const kept& k : nets_[i]) {
      ++n;
      list.offer(net_entry{c.bucket, c.slot, k.libpin, 1, k.size}, k.hpwl);
    }
  }
  return n;
}

void grouped_net_lengths::moved(const std::vector<hashref>& components) {
  if (step_ < 0) return;  // nothing kept yet: the first list measures every net
  const auto& table = design[step_].components;
  for (const hashref c : components) {
    const uint32_t r = table.valid(c) ? table.record_number(c) : UINT32_MAX;
    if (r >= records_) continue;
    if (position_[r] != UINT32_MAX) dirty_[position_[r]] = 1;
    for (uint32_t k = readersfirst_[r]; k < readersfirst_[r + 1]; ++k) dirty_[readers_[k]] = 1;
  }
}

uint64_t get_totalccstarmoduleports_cellgroups(uint64_t threshold, int step) {
  const auto& table = moduleportscc[step];
  if (!table) return 0;
  uint64_t n = 0;
  const uint64_t ports = port_count(false, step);
  std::unordered_set<int64_t> seen;
  for (uint64_t p = 0; p < ports; ++p) {
    double x = 0, y = 0;
    moduleport_point(p, step, x, y);  // warns for a pin that is not placed
    seen.clear();
    uint64_t objects = 0;
    for (const ccport_entry& e : (*table)[p].cc) {
      if (e.type != CC_ENTRY_COMPONENT) continue;
      const int64_t g = get_componentclusterindex(e.ref);
      if (g >= 0 && !seen.insert(g).second) continue;
      ++objects;
    }
    const uint64_t star = objects == 0 ? 0 : objects + 1;
    if (star >= threshold) ++n;
  }
  return n;
}

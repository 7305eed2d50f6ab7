#include "timing/graph/level_graph.h"

#include <memory>

#include "netlist/crossreferencing.h"
#include "netlist/design_tables.h"
#include "netlist/library_tables.h"
#include "netlist/netlist_names.h"
#include "netlist/reachability.h"
#include "netlist/run_parts.h"
#include "netlist/visit_marks.h"

namespace {

// What the graph needs of a library cell.
struct CellInfo {
  bool flipflop = false;
  std::vector<int> outputs;  // library pin indices of its outputs
};

// One part's share of the graph: the gatepins of a range of buckets.
struct Part {
  std::vector<uint32_t> counts;  // edges per number of the range
  std::vector<LevelGraph::Edge> edges;
  std::vector<LevelGraph::Missing> missing;
};

}  // namespace

void LevelGraph::clear() {
  std::vector<uint64_t>().swap(offset_);
  std::vector<hashref>().swap(pins_);
  std::vector<uint8_t>().swap(role_);
  std::vector<uint8_t>().swap(flipflop_);
  std::vector<uint8_t>().swap(hasmissing_);
  std::vector<uint64_t>().swap(first_);
  std::vector<Edge>().swap(edges_);
  std::vector<Missing>().swap(missing_);
}

void LevelGraph::build(int step, int threads) {
  clear();
  const DesignStep& d = design[step];
  const auto& gatepins = d.gatepins;
  const uint64_t buckets = gatepins.bucketcount() + 1;
  offset_.resize(buckets + 1);
  offset_[0] = 0;
  for (uint64_t b = 0; b < buckets; ++b) offset_[b + 1] = offset_[b] + uint64_t(gatepins.depth(b));
  const uint64_t n = offset_[buckets];
  pins_.resize(n);
  for (uint64_t b = 0; b < buckets; ++b)
    for (int s = 0; s < gatepins.depth(b); ++s) pins_[offset_[b] + uint64_t(s)] = hashref{b, s};
  role_.assign(n, OTHER);
  flipflop_.assign(n, 0);
  hasmissing_.assign(n, 0);

  // Library cells by their hashref (fixed-depth buckets).
  std::vector<CellInfo> cells(size_t(library.librarycompnum() + 1) * HASHDEPTH);
  library.libhash.for_each([&](hashref lc, const KeyedSlot<libcell_record>& sl) {
    CellInfo& info = cells[lc.bucket * HASHDEPTH + uint64_t(lc.slot)];
    info.flipflop = libcell_is_flipflop(lc);
    for (size_t p = 0; p < sl.rec.pins.size(); ++p)
      if (sl.rec.pins[p].direction == LIBPIN_OUTPUT) info.outputs.push_back(int(p));
  });
  auto cell_of = [&](hashref component) -> const CellInfo* {
    const hashref lc = d.components[component].libcell;
    if (lc.none() || lc.slot < 0 || lc.slot >= HASHDEPTH || lc.bucket * HASHDEPTH >= cells.size()) return nullptr;
    return &cells[lc.bucket * HASHDEPTH + uint64_t(lc.slot)];
  };
  const ModuleRec* top = d.modules.valid(d.topmodule) ? &d.modules[d.topmodule] : nullptr;

  if (threads < 1 || n < 100000) threads = 1;
  // Walk marks register with the side-table registry: made here, on the calling thread.
  std::vector<std::unique_ptr<VisitMarks>> marks;
  for (int t = 0; t < threads; ++t) {
    marks.push_back(std::make_unique<VisitMarks>());
    init_gatepinhashv_MT(step, *marks.back());
  }
  std::vector<Part> parts(static_cast<size_t>(threads));

  run_parts(threads, [&](int part) {
    Part& out = parts[size_t(part)];
    VisitMarks& mine = *marks[size_t(part)];
    int calledfromspecialnet = 0;
    const uint64_t lo = part_begin(buckets, part, threads), hi = part_begin(buckets, part + 1, threads);
    const uint64_t base = offset_[lo];
    out.counts.assign(offset_[hi] - base, 0);
    std::vector<uint32_t> listedby;  // per number: the driver that last listed it, plus one
    hashref_list components;
    std::vector<int> libpins;
    auto edge = [&](uint32_t from, hashref to, uint32_t stage) {
      out.edges.push_back(Edge{id(to), stage});
      ++out.counts[from - base];
    };
    for (uint64_t b = lo; b < hi; ++b)
      for (int s = 0; s < gatepins.depth(b); ++s) {
        const hashref g{b, s};
        if (!gatepins.valid(g)) continue;
        const uint32_t i = id(g);
        // What the gatepin is: a component pin (cell and pin) or a top-level input port.
        hashref component;
        int libpin = -1;
        bool topinput = false;
        if (globalcrossreferencing == 1) {
          const GatepinRec& gr = gatepins[g];
          if (gr.kind & GATEPIN_COMPONENT) {
            component = gr.owner;
            libpin = gr.pinindex;
          } else if ((gr.kind & GATEPIN_TOPLEVEL) && top && gr.pinindex >= 0 && size_t(gr.pinindex) < top->ports.size()) {
            topinput = top->ports[size_t(gr.pinindex)].direction == PORT_INPUT;
          }
        } else {
          hashref lc;
          libpin = get_gatepin_libindices(g, lc, step);
          if (libpin < 0 || get_component_from_gatepin(g, component, step) != 1) {
            libpin = -1;
            const long port = get_topmoduleport_index_from_gatepin(g, step);
            topinput = top && port >= 0 && size_t(port) < top->ports.size() && top->ports[size_t(port)].direction == PORT_INPUT;
          }
        }
        int direction = LIBPIN_UNKNOWN;
        const CellInfo* cell = nullptr;
        if (libpin >= 0 && d.components.valid(component)) {
          cell = cell_of(component);
          const libcell_record* rec = get_libcell(d.components[component].libcell.bucket, d.components[component].libcell.slot);
          if (cell && rec && size_t(libpin) < rec->pins.size()) direction = rec->pins[size_t(libpin)].direction;
          if (cell) flipflop_[i] = cell->flipflop;
        }
        if (direction == LIBPIN_INPUT) {
          role_[i] = INPUT;
          if (cell->flipflop) continue;  // flip-flops end the walk
          for (const int o : cell->outputs) {
            hashref q;
            if (get_gatepin_from_component_or_moduleport(component, o, q, 0, step) == 1 && gatepins.valid(q)) {
              edge(i, q, 0);
            } else {
              hasmissing_[i] = 1;
              out.missing.push_back(Missing{i, join_name(d.components.name(component),
                                                         library.libhash[d.components[component].libcell].pins[size_t(o)].name),
                                            false});
            }
          }
          continue;
        }
        if (direction != LIBPIN_OUTPUT && !topinput) continue;
        role_[i] = DRIVER;
        components.clear();
        libpins.clear();
        gatepin_reachable_components_pins_MT(b, s, 1, components, libpins, step, mine, calledfromspecialnet);
        reinit_gatepinhashv_MT(step, mine);
        if (components.empty()) continue;
        if (listedby.empty()) listedby.assign(n, 0);
        for (size_t k = 0; k < components.size(); ++k) {
          hashref q;
          if (get_gatepin_from_component_or_moduleport(components[k], libpins[k], q, 0, step) != 1 || !gatepins.valid(q)) {
            hasmissing_[i] = 1;
            const libcell_record* rec = get_libcell(d.components[components[k]].libcell.bucket, d.components[components[k]].libcell.slot);
            const std::string pin = rec && libpins[k] >= 0 && size_t(libpins[k]) < rec->pins.size()
                                        ? rec->pins[size_t(libpins[k])].name
                                        : std::to_string(libpins[k]);
            out.missing.push_back(Missing{i, join_name(d.components.name(components[k]), pin), true});
            continue;
          }
          // A pin reached twice through the net is one successor.
          uint32_t& last = listedby[id(q)];
          if (last == i + 1) continue;
          last = i + 1;
          edge(i, q, 1);
        }
      }
  });
  for (auto& m : marks) clear_gatepinhashv_MT(*m);

  // The parts cover consecutive numbers, each with its edges in number order.
  first_.resize(n + 1);
  uint64_t total = 0;
  for (const Part& p : parts) total += p.edges.size();
  edges_.reserve(total);
  uint64_t at = 0, running = 0;
  for (Part& p : parts) {
    for (uint32_t c : p.counts) {
      first_[at++] = running;
      running += c;
    }
    edges_.insert(edges_.end(), p.edges.begin(), p.edges.end());
    missing_.insert(missing_.end(), std::make_move_iterator(p.missing.begin()), std::make_move_iterator(p.missing.end()));
  }
  first_[n] = running;
}

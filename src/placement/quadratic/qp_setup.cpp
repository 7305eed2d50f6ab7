#include "placement/quadratic/qp_setup.h"

#include <vector>

#include "netlist/tables/design_tables.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/tiers.h"
#include "netlist/design/blockages.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_setup_internal.h"
#include "placement/quadratic/qp_systems.h"
#include "shell/messages.h"
#include "shell/gsl_library.h"
#include "shell/cxsparse_library.h"

unsigned long QP_port_count(int step) {
  const auto& records = moduleportscc[step];
  if (!records) return 0;
  return (unsigned long)std::min<size_t>(moduleports_of_record(step).size(), records->size());
}

namespace qp_internal {

const hashref_list* cc_list(hashref c, int step) {
  const auto& t = cccomponenthash[step];
  if (!t || c.bucket >= t->bucketcount() || c.slot < 0 || c.slot >= t->depth(c.bucket)) return nullptr;
  const hashref_list& l = (*t)[c].cc;
  return l.empty() ? nullptr : &l;
}

const std::vector<ccport_entry>* port_list(uint64_t port, int step) {
  const auto& t = moduleportscc[step];
  if (!t || port >= t->size() || (*t)[port].cc.empty()) return nullptr;
  return &(*t)[port].cc;
}

const KeyName& component_name(hashref c, int step) { return design[step].components.name(c); }

const std::string& port_name(uint64_t port, int step) {
  static const std::string none;
  const auto& ports = moduleports_of_record(step);
  return port < ports.size() ? ports[port].name : none;
}

int64_t row_of(hashref c, int step) {
  const int64_t r = get_componentindex(c);
  if (r < 0) print_plain("ERROR: Component Index of Component %s is -1.\n", component_name(c, step).c_str());
  return r;
}

bool check_inputs(int step, int mode, const char* modeerror, bool needscomponents) {
  if (!moduleportscc[step]) {
    print_plain("ERROR: Module Ports CCs are Empty - Cannot Setup QP without Top-Level I/O Pins Placed!\n");
    return false;
  }
  if (needscomponents && !cccomponenthash[step]) {
    print_plain("ERROR: CCs are Empty - Cannot Setup QP without CCs Extracted!\n");
    return false;
  }
  if (CCstate[step] != mode) {
    print_plain("%s\n", modeerror);
    return false;
  }
  return true;
}

void number_connected_components(int step, bool markmembers) {
  SideTable<char> marks(SideTableKind::Component, 0, step);
  marks.build_like(design[step].components, step);
  design[step].components.for_each([&](hashref c, auto&) {
    const hashref_list* list = cc_list(c, step);
    if (!list) return;
    marks[c] = 1;
    if (markmembers)
      for (size_t i = 0; i < list->size(); ++i) {
        const hashref m = (*list)[i];
        if (m.bucket < marks.bucketcount() && m.slot < marks.depth(m.bucket)) marks[m] = 1;
      }
  });
  const unsigned long ports = QP_port_count(step);
  for (unsigned long p = 0; p < ports; ++p)
    if (const auto* list = port_list(p, step))
      for (const ccport_entry& e : *list)
        if (e.type == CC_ENTRY_COMPONENT && e.ref.bucket < marks.bucketcount() && e.ref.slot < marks.depth(e.ref.bucket))
          marks[e.ref] = 1;
  totalindexedcomponents = uint64_t(number_marked_components(step, marks, nullptr));
  totalindexedgroups = 0;
}

void release_run_tables(int type) {
  clear_QPmatrices(type);
  clear_QPBvectors(type);
  clear_componentindexhash();
}

}  // namespace qp_internal

int64_t number_marked_components(int step, SideTable<char>& marks, bool (*skip)(hashref)) {
  init_componentindexhash(step);
  int64_t row = 0;
  design[step].components.for_each([&](hashref c, auto& s) {
    if (skip && skip(c)) return;
    if (marks[c]) {
      (*componentindexhash)[c] = row++;
      return;
    }
    print_warning("WARNING: No Connected Components stored for Component %s.\n", qp_internal::component_name(c, step).c_str());
    s.rec.x = 0;
    s.rec.y = 0;
  });
  for (plfixedcomponents_record& f : plfixedcomponents[currentflowstep]) {
    const hashref c = f.component;
    if (c.bucket < marks.bucketcount() && c.slot < marks.depth(c.bucket) && marks[c]) continue;
    print_warning("WARNING: No Connected Components stored for Fixed Component %s.\n",
                  qp_internal::component_name(c, currentflowstep).c_str());
    f.unconnected = 1;
  }
  return row;
}

using namespace qp_internal;

int QP_setup(int type, int step) {
  if (!check_inputs(step, 5, "ERROR: CCstate is not componentCCsALL - Cannot Setup QP!")) return 0;
  number_connected_components(step, false);
  const uint64_t n = totalindexedcomponents;
  if (!allocate_QPsystems(type, n)) {
    clear_componentindexhash();
    return 0;
  }
  const bool dense = type == 0;
  // Where each row's diagonal stands in the triplets: the port connections raise it in place.
  std::vector<long> diagonal(n, -1);
  design[step].components.for_each([&](hashref c, auto&) {
    const int64_t r = get_componentindex(c);
    if (r < 0) return;
    const hashref_list* list = cc_list(c, step);
    const double d = list ? double(list->size()) : 0.0;
    if (dense) {
      gsl_library::matrix_set(qpsystems->QPmatrix_X_gsl, size_t(r), size_t(r), d);
      gsl_library::matrix_set(qpsystems->QPmatrix_Y_gsl, size_t(r), size_t(r), d);
    } else if (qpsystems->QPmatrix_X_cs) {
      diagonal[size_t(r)] = long(qpsystems->QPmatrix_X_cs->nz);
      cxsparse::entry(qpsystems->QPmatrix_X_cs, r, r, d);
      cxsparse::entry(qpsystems->QPmatrix_Y_cs, r, r, d);
    }
  });
  const bool stamped = for_each_port_list(step, [&](unsigned long, const std::vector<ccport_entry>& list, double px,
                                                   double py) {
    for (const ccport_entry& e : list) {
      if (e.type != CC_ENTRY_COMPONENT) continue;
      const int64_t r = get_componentindex(e.ref);
      if (r < 0) continue;
      double vx = 0, vy = 0;
      if (dense) {
        gsl_matrix_add_entry(qpsystems->QPmatrix_X_gsl, size_t(r), size_t(r), 1.0);
        gsl_matrix_add_entry(qpsystems->QPmatrix_Y_gsl, size_t(r), size_t(r), 1.0);
        vx = gsl_library::matrix_get(qpsystems->QPmatrix_X_gsl, size_t(r), size_t(r));
        vy = gsl_library::matrix_get(qpsystems->QPmatrix_Y_gsl, size_t(r), size_t(r));
      } else if (qpsystems->QPmatrix_X_cs) {
        const long at = diagonal[size_t(r)];
        if (at < 0) {
          print_plain("ERROR: Unable to Retrieve QPmatrix_X_cs Entry (%lu, %lu)!\n", (unsigned long)r, (unsigned long)r);
          return false;
        }
        vx = qpsystems->QPmatrix_X_cs->x[at] += 1.0;
        vy = qpsystems->QPmatrix_Y_cs->x[at] += 1.0;
      }
      if (vx == 0 || vy == 0) {
        print_plain("ERROR: QP%c matrix cell (%lu, %lu) detected as zero!\n", vx == 0 ? 'x' : 'y', (unsigned long)r,
                    (unsigned long)r);
        return false;
      }
      QP_add_rhs(type, 0, r, px);
      QP_add_rhs(type, 1, r, py);
    }
    return true;
  });
  if (!stamped) {
    release_run_tables(type);
    return 0;
  }
  design[step].components.for_each([&](hashref c, auto&) {
    const hashref_list* list = cc_list(c, step);
    if (!list) return;
    const int64_t r = row_of(c, step);
    for (size_t i = 0; i < list->size(); ++i) {
      const int64_t m = row_of((*list)[i], step);
      if (r < 0 || m < 0) continue;
      if (dense) {
        gsl_library::matrix_set(qpsystems->QPmatrix_X_gsl, size_t(r), size_t(m), -1.0);
        gsl_library::matrix_set(qpsystems->QPmatrix_Y_gsl, size_t(r), size_t(m), -1.0);
      } else {
        QP_add_entry(type, 0, r, m, -1.0);
        QP_add_entry(type, 1, r, m, -1.0);
      }
    }
  });
  return 1;
}

int QP_setup_clique_weights(int type, int, int, int, int, int step) {
  if (!check_inputs(step, 4, "ERROR: CCstate is not componentCCsgateout - Cannot Setup QP CLIQUE!")) return 0;
  number_connected_components(step, true);
  if (!allocate_QPsystems(type, totalindexedcomponents)) {
    clear_componentindexhash();
    return 0;
  }
  std::vector<int64_t> rows;
  netBB_record bb;
  design[step].components.for_each([&](hashref c, auto&) {
    const hashref_list* list = cc_list(c, step);
    if (!list) return;
    const uint64_t p = get_unique_cccomponenthash_net_BB_and_size(c, bb, 0, step);
    // A net measured as a port's is the port's clique; a net of fewer than two objects has none.
    if (bb.ionet == 1 || p < 2) return;
    const double w = 2.0 / double(p);
    const int64_t r = row_of(c, step);
    rows.clear();
    for (size_t i = 0; i < list->size(); ++i) rows.push_back(row_of((*list)[i], step));
    for (int64_t m : rows) QP_stamp_edge_xy(type, r, m, w);
    for (size_t a = 0; a < rows.size(); ++a)
      for (size_t b = a + 1; b < rows.size(); ++b) QP_stamp_edge_xy(type, rows[a], rows[b], w);
  });
  for_each_port_list(step, [&](unsigned long k, const std::vector<ccport_entry>& list, double px, double py) {
    const uint64_t p = get_moduleportscc_net_BB_and_size(k, bb, 0, step);
    if (p < 2) return true;
    const double w = 2.0 / double(p);
    rows.clear();
    for (const ccport_entry& e : list) {
      if (e.type != CC_ENTRY_COMPONENT) continue;
      const int64_t r = get_componentindex(e.ref);
      if (r < 0) continue;
      rows.push_back(r);
      QP_stamp_anchor(type, 0, r, w, px);
      QP_stamp_anchor(type, 1, r, w, py);
    }
    for (size_t a = 0; a < rows.size(); ++a)
      for (size_t b = a + 1; b < rows.size(); ++b) QP_stamp_edge_xy(type, rows[a], rows[b], w);
    return true;
  });
  return 1;
}

int QP_setup_globals_only(int, int step) {
  if (!check_inputs(step, 4, "ERROR: CCstate is not componentCCsgateout - Cannot Setup QP CLIQUE!", false)) return 0;
  number_connected_components(step, true);
  // Entry counts of another numbering would size this run's matrices: they wait for its refresh.
  qpsystems->QPmatrix_X_componentsedgesnum = qpsystems->QPmatrix_X_moduleportsedgesnum = 0;
  qpsystems->QPmatrix_Y_componentsedgesnum = qpsystems->QPmatrix_Y_moduleportsedgesnum = 0;
  return 1;
}

void prepare_placement_rows_and_ccs(int mode, int step) {
  if (currentvintegrationmode != 0) {
    for (int t = initialtierindex; t < initialtierindex + tiersnum; ++t)
      if (design[t].rows.empty()) {
        check_placement_site(t);
        create_placement_rows_3D(initialtierindex, t);
        insert_plblockages_to_rows(t);
        insert_plfixedcomponents_to_rows(t);
      }
  } else {
    ensure_placement_rows(step);
  }
  if (cccomponenthash[step] && CCstate[step] == mode)
    reset_cccomponenthash_placed_flag(step);
  else
    extract_componenthash_connected_components(mode, 0, step);
}

// The timing-weighted flat B2B rebuilds on the OSU adder at a scattered placement, timed for real
// and then given slacks that leave exactly one component critical: every other component weighs
// 1, the critical one 10. The all-clique-edges rebuild must scale that component's net, and only
// it, in both directions; the enumerated rebuild weighs each edge by its first end, so the
// critical component's edges are scaled wherever it comes first. A port edge carries its
// entry's weight in both. With no slack anywhere both give the untimed systems bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "netlist/design/placement_positions.h"
#include "placement/quadratic/b2b_resetup.h"
#include "placement/quadratic/qp_setup_internal.h"
#include "qp_fixture.h"
#include "timing/graph/timing_tables.h"
#include "timing/propagation/timing_weights.h"

namespace {

// One direction's triplet entries in stored order and its right-hand side.
struct Direction {
  std::vector<long> i, p;
  std::vector<double> x, b;
};

std::vector<Direction> directions() {
  std::vector<Direction> out;
  for (int d = 0; d < 2; ++d) {
    const cs_dl* t = d == 0 ? qpsystems->QPmatrix_X_cs : qpsystems->QPmatrix_Y_cs;
    out.push_back(Direction{std::vector<long>(t->i, t->i + t->nz), std::vector<long>(t->p, t->p + t->nz),
                            std::vector<double>(t->x, t->x + t->nz),
                            d == 0 ? qpsystems->Bvector_X_cs : qpsystems->Bvector_Y_cs});
  }
  return out;
}

// Positions of the entries of `timed` that are exactly ten times those of `plain`; every other
// entry, the pattern and the right-hand side must be the same.
std::vector<size_t> scaled_entries(const Direction& plain, const Direction& timed) {
  EXPECT_EQ(timed.i, plain.i);
  EXPECT_EQ(timed.p, plain.p);
  EXPECT_EQ(timed.b, plain.b);
  std::vector<size_t> scaled;
  for (size_t k = 0; k < std::min(plain.x.size(), timed.x.size()); ++k) {
    if (timed.x[k] == plain.x[k]) continue;
    EXPECT_EQ(timed.x[k], plain.x[k] * 10.0) << k;
    scaled.push_back(k);
  }
  return scaled;
}

// Weights of the slack triple below: a pin at -1 weighs 10 (the maximum weight), one without
// slack 1.
constexpr double kMaximum = 1.0, kMinimum = -1.0, kMean = 0.0;

class B2BTimingWeights : public QPSession {
 protected:
  void SetUp() override {
    QPSession::SetUp();
    use_osu();
    ASSERT_EQ(load_file(TALVO_SOURCE_DIR "/examples/adder_osu018.v").status, TCL_OK);
    ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
    ASSERT_EQ(run("io_place").status, TCL_OK);
    const std::string lib = std::string(TALVO_SOURCE_DIR) + "/tests/data/osu/osu018_stdcells.lib";
    ASSERT_EQ(run("load_lib {{" + lib + "}}\nset_input_delay 0 [all_inputs]\nset_output_delay 0 [all_outputs]\n"
                  "report_timing -corner 0 -longest -backannotate")
                  .status,
              TCL_OK);
    ASSERT_TRUE(delaylongestgatepinhash.exists());
    scatter_and_number(5);
    design[0].gatepins.for_each([&](hashref g, const auto&) { set_slack(g, DBL_MAX); });
  }
  void TearDown() override {
    GPtimingdriven = 0;
    tdmaxslack = tdminslack = tdslackthreshold = 0;
    run("clear_lib_data");
    QPSession::TearDown();
  }

  static void set_slack(hashref g, double s) {
    delaygatepinhash_record& r = delaylongestgatepinhash[g];
    r.rise_slack = r.fall_slack = s;
  }

  // A component that drives a net of at least three objects of its own, and is no entry of a
  // port net (so that its weight reaches no port edge); the rows of its net.
  hashref critical_component(std::set<int64_t>& rows) {
    std::set<hashref> onports;
    qp_internal::for_each_port_list(0, [&](unsigned long, const std::vector<ccport_entry>& list, double, double) {
      for (const ccport_entry& e : list)
        if (e.type == CC_ENTRY_COMPONENT) onports.insert(e.ref);
      return true;
    });
    hashref found;
    design[0].components.for_each([&](hashref c, auto&) {
      if (!found.none() || onports.count(c)) return;
      const hashref_list* list = qp_internal::cc_list(c, 0);
      netBB_record bb;
      if (!list || list->size() < 2 || get_unique_cccomponenthash_net_BB_and_size(c, bb, 0, 0) < 3 || bb.ionet == 1)
        return;
      found = c;
    });
    if (found.none()) return found;
    rows = {get_componentindex(found)};
    for (const hashref m : *qp_internal::cc_list(found, 0)) rows.insert(get_componentindex(m));
    for (const hashref g : design[0].components[found].pingatepins)
      if (!g.none()) set_slack(g, kMinimum);
    return found;
  }

  // A component that is the only component entry of a port net, so that it is a bound of that
  // net in both directions; it alone turns critical.
  hashref critical_port_entry() {
    hashref found;
    qp_internal::for_each_port_list(0, [&](unsigned long, const std::vector<ccport_entry>& list, double, double) {
      std::vector<hashref> entries;
      for (const ccport_entry& e : list)
        if (e.type == CC_ENTRY_COMPONENT && get_componentindex(e.ref) >= 0) entries.push_back(e.ref);
      if (entries.size() == 1) found = entries[0];
      return found.none();
    });
    if (!found.none())
      for (const hashref g : design[0].components[found].pingatepins)
        if (!g.none()) set_slack(g, kMinimum);
    return found;
  }

  struct Builds {
    std::vector<Direction> plain, timed;
    hashref critical;
    std::set<int64_t> rows;
    // The scaled entries of direction d (none would mean the critical weight went nowhere).
    std::vector<size_t> scaled(int d) const {
      std::vector<size_t> k = scaled_entries(plain[size_t(d)], timed[size_t(d)]);
      EXPECT_FALSE(k.empty()) << d;
      return k;
    }
  };
  // The untimed systems; the timed ones while no pin has a slack, which must be the same; then
  // the timed ones with one critical component.
  Builds build(const std::function<int()>& untimed, const std::function<int()>& timed) {
    Builds b;
    EXPECT_EQ(untimed(), 1);
    b.plain = directions();
    EXPECT_EQ(timed(), 1);
    const std::vector<Direction> unweighted = directions();
    for (int d = 0; d < 2; ++d) EXPECT_TRUE(scaled_entries(b.plain[size_t(d)], unweighted[size_t(d)]).empty()) << d;
    b.critical = critical_component(b.rows);
    if (b.critical.none()) return b;
    EXPECT_EQ(get_component_timing_weight(0, b.critical, slack_thresholds{kMaximum, kMinimum, kMean}), 10.0);
    EXPECT_EQ(timed(), 1);
    b.timed = directions();
    return b;
  }
};

TEST_F(B2BTimingWeights, AllCliqueRebuildScalesTheCriticalDriversNetOnly) {
  const Builds b = build(
      [] { return QP_resetup_B2B_all_clique_edges(2, 0, 0, 0, 0, 0); },
      [] { return QP_resetup_B2B_timing_weights_all_clique_edges(2, 0, 0, 0, 0, 0, kMaximum, kMinimum, kMean); });
  ASSERT_FALSE(b.critical.none());
  const int64_t own = get_componentindex(b.critical);
  for (int d = 0; d < 2; ++d) {
    const Direction& P = b.plain[size_t(d)];
    const std::vector<size_t> scaled = b.scaled(d);
    // One net's stamps lie together: a run without gaps, all between rows of the net, with
    // driver-member and member-member edges alike.
    if (!scaled.empty()) {
      EXPECT_EQ(scaled.back() - scaled.front() + 1, scaled.size()) << d;
    }
    bool driver = false, members = false;
    for (const size_t k : scaled) {
      EXPECT_TRUE(b.rows.count(P.i[k]) && b.rows.count(P.p[k])) << d << " " << k;
      if (P.i[k] == own || P.p[k] == own) driver = true;
      if (P.i[k] != own && P.p[k] != own && P.i[k] != P.p[k]) members = true;
    }
    EXPECT_TRUE(driver) << d;
    EXPECT_TRUE(members) << d;
  }
}

TEST_F(B2BTimingWeights, EnumeratedRebuildScalesTheEdgesLedByTheCriticalComponent) {
  const Builds b = build(
      [] {
        GPtimingdriven = 0;
        return QP_resetup_B2B(2, 0, 0, 0, 0, 0);
      },
      [] {
        GPtimingdriven = 1;
        tdmaxslack = kMaximum, tdminslack = kMinimum, tdslackthreshold = kMean;
        return QP_resetup_B2B(2, 0, 0, 0, 0, 0);
      });
  ASSERT_FALSE(b.critical.none());
  const int64_t own = get_componentindex(b.critical);
  for (int d = 0; d < 2; ++d) {
    const Direction& P = b.plain[size_t(d)];
    const std::vector<size_t> scaled = b.scaled(d);
    // An edge stamps (a, a), (a, b), (b, a), (b, b): each scaled edge starts at the critical row.
    for (size_t n = 0; n < scaled.size(); n += 4) {
      ASSERT_LE(n + 4, scaled.size()) << d;
      const size_t k = scaled[n];
      EXPECT_EQ(scaled[n + 3], k + 3) << d;
      EXPECT_EQ(P.i[k], own) << d;
      EXPECT_EQ(P.p[k], own) << d;
    }
  }
}

// The port edge of an entry carries the entry's weight: the anchor to the pin is the only
// source of right-hand sides, so a critical lone entry scales its own right-hand side by 10 in
// both directions and leaves every other one as it was. Both rebuild forms.
TEST_F(B2BTimingWeights, PortEdgeCarriesItsEntrysWeight) {
  struct Case {
    const char* name;
    std::function<int()> untimed, timed;
  };
  const Case cases[] = {
      {"all clique edges", [] { return QP_resetup_B2B_all_clique_edges(2, 0, 0, 0, 0, 0); },
       [] { return QP_resetup_B2B_timing_weights_all_clique_edges(2, 0, 0, 0, 0, 0, kMaximum, kMinimum, kMean); }},
      {"enumerated",
       [] {
         GPtimingdriven = 0;
         return QP_resetup_B2B(2, 0, 0, 0, 0, 0);
       },
       [] {
         GPtimingdriven = 1;
         tdmaxslack = kMaximum, tdminslack = kMinimum, tdslackthreshold = kMean;
         return QP_resetup_B2B(2, 0, 0, 0, 0, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    design[0].gatepins.for_each([&](hashref g, const auto&) { set_slack(g, DBL_MAX); });
    ASSERT_EQ(c.untimed(), 1);
    const std::vector<Direction> plain = directions();
    const hashref entry = critical_port_entry();
    ASSERT_FALSE(entry.none());
    ASSERT_EQ(c.timed(), 1);
    const std::vector<Direction> timed = directions();
    const size_t own = size_t(get_componentindex(entry));
    int scaled = 0;
    for (int d = 0; d < 2; ++d) {
      const std::vector<double>& P = plain[size_t(d)].b;
      const std::vector<double>& T = timed[size_t(d)].b;
      ASSERT_EQ(T.size(), P.size());
      for (size_t r = 0; r < P.size(); ++r) {
        if (r != own) {
          EXPECT_EQ(T[r], P[r]) << d << " " << r;
        } else {
          EXPECT_DOUBLE_EQ(T[r], P[r] * 10.0) << d;
          if (P[r] != 0.0) ++scaled;
        }
      }
    }
    // A pin on the core's edge may sit at 0 in one direction, never in both.
    EXPECT_GE(scaled, 1);
  }
}

}  // namespace

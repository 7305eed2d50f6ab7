// The chain move's undo journal against a reference that copies whole snapshots and rows at
// every commit and roll-back: after every chain the rows, the working snapshot and the gains
// are the same. Also the legality of the result and the snapshot round trip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "../placement_session.h"
#include "../shared_netlists.h"
#include "netlist/design/design_state.h"
#include "placement/detailed/chain_move.h"
#include "placement/detailed/detail_place.h"
#include "placement/detailed/dp_candidates.h"
#include "placement/detailed/dp_density_bins.h"
#include "placement/detailed/dp_parameters.h"
#include "placement/detailed/dp_state.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/placement_positions.h"
#include "netlist/design/placement_rows.h"
#include "placement/legalise/hyperrows.h"
#include "placement/legalise/legality_check.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/detailed/optimal_region.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/shell_state.h"

namespace {

// A digest of the rows, the working snapshot and the gains after one chain, and whether the
// blocking marks kept beside the rows still agree with them.
struct chain_trace {
  uint64_t rows = 0, snapshot = 0;
  double running = 0, best = 0;
  bool marks = true;
  bool operator==(const chain_trace& o) const {
    return rows == o.rows && snapshot == o.snapshot && running == o.running && best == o.best && marks == o.marks;
  }
};

void mix(uint64_t& h, const void* p, size_t n) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
}

class ChainMove : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    use_osu();
    saved_ = {dpacceptbadmoves, dpchainmovecopywhole};
    savedbandrows_ = dpbandrows;
  }
  void TearDown() override {
    dpacceptbadmoves = saved_.first;
    dpchainmovecopywhole = saved_.second;
    chain_move_observer = nullptr;
    dpbandrows = savedbandrows_;
    PlacementSession::TearDown();
  }
  // The adder as graywolf placed it, legalised, with a 4 x 4 grid of density bins.
  void load_adder() {
    ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
    ASSERT_EQ(run("legalise_components -order 0 -blockagesmethod 0").status, TCL_OK);
    ASSERT_EQ(run("set_detail_place_density_bins_constraints -horizontal 4 -vertical 4 -target 1.0").status, TCL_OK);
  }
  std::vector<chain_trace> one_pass(bool copywhole) {
    std::vector<chain_trace> trace;
    dpchainmovecopywhole = copywhole;
    chain_move_observer = [&](int step, double running, double best, const DPstate& working) {
      chain_trace t;
      t.running = running;
      t.best = best;
      t.marks = dp_row_marks_agree(step);
      t.rows = t.snapshot = 14695981039346656037ull;
      for (const rows_record& r : rows[step])
        for (const rows_element_record& e : r.elements) {
          mix(t.rows, &e.bucket, sizeof e.bucket);
          mix(t.rows, &e.slot, sizeof e.slot);
          mix(t.rows, &e.x, sizeof e.x);
        }
      design[step].components.for_each([&](hashref c, auto&) {
        const DPstate_entry& w = working[c];
        mix(t.snapshot, &w.x, sizeof w.x);
        mix(t.snapshot, &w.y, sizeof w.y);
        mix(t.snapshot, &w.visited, sizeof w.visited);
      });
      trace.push_back(t);
    };
    last_gain_ = chain_move_2D(0, currentflowstep);
    chain_move_observer = nullptr;
    // The placement the pass leaves: its best one, put back at the end.
    last_placement_ = 14695981039346656037ull;
    design[currentflowstep].components.for_each([&](hashref, auto& slot) {
      mix(last_placement_, &slot.rec.x, sizeof slot.rec.x);
      mix(last_placement_, &slot.rec.y, sizeof slot.rec.y);
      mix(last_placement_, &slot.rec.libcell.bucket, sizeof slot.rec.libcell.bucket);
      mix(last_placement_, &slot.rec.libcell.slot, sizeof slot.rec.libcell.slot);
    });
    return trace;
  }
  // The wirelength measure over the nets that detail_place extracts.
  static double measured_hpwl(int step) {
    extract_componenthash_connected_components(CC_GATEOUT, 1, step);
    extract_componenthashp_connected_components(CC_GATEOUT, step);
    extract_moduleportsp_connected_components(design[step].topmodule, step);
    return compute_placement_connections_cost_HPWL(step);
  }
  // Swaps each library cell's leftmost and rightmost instances (the rows stay legal) and
  // rebuilds the rows; the number of pairs swapped.
  static size_t swap_far_cells(int step) {
    DesignStep& d = design[step];
    std::vector<std::vector<hashref>> bycell;
    std::vector<hashref> libcells;
    d.components.for_each([&](hashref c, auto& slot) {
      if (slot.rec.libcell.bucket == 0) return;
      const auto at = std::find(libcells.begin(), libcells.end(), slot.rec.libcell);
      if (at == libcells.end()) {
        libcells.push_back(slot.rec.libcell);
        bycell.push_back({c});
      } else {
        bycell[size_t(at - libcells.begin())].push_back(c);
      }
    });
    size_t swapped = 0;
    for (std::vector<hashref>& same : bycell) {
      if (same.size() < 2) continue;
      const auto byx = [&](hashref a, hashref b) { return d.components[a].x < d.components[b].x; };
      ComponentRec& a = d.components[*std::min_element(same.begin(), same.end(), byx)];
      ComponentRec& b = d.components[*std::max_element(same.begin(), same.end(), byx)];
      std::swap(a.x, b.x);
      std::swap(a.y, b.y);
      std::swap(a.orientation, b.orientation);
      ++swapped;
    }
    update_row_contents(0, 0, {}, step);
    return swapped;
  }
  // A small design in a 60 x 40 core: its pins and cells where given, legalised, with a 2 x 2
  // grid of density bins.
  void place_small(const std::vector<std::string>& pins, const std::vector<std::string>& places) {
    ASSERT_EQ(run("initialise_floorplan -corewidth 60 -coreheight 40 -exactcore").status, TCL_OK);
    for (const std::string& p : pins)
      ASSERT_EQ(run("set_port_location -forcecoordinates -coordinate " + p).status, TCL_OK);
    for (const std::string& p : places) ASSERT_EQ(run("set_component_location -coordinate " + p).status, TCL_OK);
    ASSERT_EQ(run("legalise_components -order 0 -blockagesmethod 0").status, TCL_OK);
    ASSERT_EQ(run("set_detail_place_density_bins_constraints -horizontal 2 -vertical 2 -target 1.0").status, TCL_OK);
  }
  // The netlist of a cell feeding its own input, placed in the small core.
  void place_self_fed() {
    ASSERT_EQ(load_text(kSelfFedNetlist).status, TCL_OK);
    place_small({"{0 0} a", "{0 40} b", "{60 40} y", "{60 0} z"},
                {"{50 30} loops/u1", "{5 0} loops/u2", "{50 0} loops/u3", "{5 30} loops/u4", "{30 10} loops/u5",
                 "{10 20} loops/u6"});
  }
  // Greedy passes then go over the adder's 64 rows whole, not in bands.
  static void whole_core() { dpbandrows = 64; }
  std::pair<int, bool> saved_;
  uint64_t savedbandrows_ = 0;
  double last_gain_ = 0;
  uint64_t last_placement_ = 0;
};

TEST_F(ChainMove, JournalGivesTheRowsSnapshotsAndGainsOfWholeCopies) {
  for (int greedy = 0; greedy <= 1; ++greedy) {
    dpacceptbadmoves = greedy ? 0 : 1;
    load_adder();
    const std::vector<chain_trace> reference = one_pass(true);
    const double referencegain = last_gain_;
    const uint64_t referenceplacement = last_placement_;
    ASSERT_EQ(run("clear_design_data").status, TCL_OK);
    load_adder();
    const std::vector<chain_trace> journal = one_pass(false);
    ASSERT_GT(reference.size(), 100u);
    ASSERT_EQ(reference.size(), journal.size());
    for (size_t i = 0; i < reference.size(); ++i) ASSERT_TRUE(reference[i] == journal[i]) << "chain " << i;
    EXPECT_EQ(referencegain, last_gain_);
    EXPECT_EQ(referenceplacement, last_placement_);
    EXPECT_GE(last_gain_, 0.0);
    DPstate s;
    init_DPstate(s, 0, currentflowstep);
    EXPECT_EQ(is_dpplacementstate_legal(s, currentflowstep), 1);
    ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  }
}

TEST_F(ChainMove, ValidityTable) {
  load_adder();
  const int step = currentflowstep;
  DPstate s;
  init_DPstate(s, 0, step);
  // Two neighbours of the adder's first row: its first two elements.
  size_t first = 0;
  while (first < rows[step].size() && rows[step][first].elements.size() < 2) ++first;
  ASSERT_LT(first, rows[step].size());
  const row_elements& e = rows[step][first].elements;
  ASSERT_GE(e.size(), 2u);
  const rows_element_record a = e[0], b = e[1];
  const double small = 0.1, big = 1000;
  rows_element_record blockage{ROWELEMENT_BLOCKAGE, 0, 0, a.x, 1};
  struct row {
    std::vector<rows_element_record> over;
    uint64_t pool;
    double w;
    int mode, method, visit, expected;
  } cases[] = {
      {{}, 0, small, 0, 0, 0, 1},            // free space
      {{a}, 0, big, 0, 0, 0, 1},             // a smaller cell is displaced
      {{a}, 0, small, 0, 0, 0, -2},          // a larger one is not (method 0)
      {{a}, 0, small, 0, 2, 0, 1},           // method 2 displaces it
      {{a}, 0, small, 1, 0, 0, 1},           // timing mode ignores sizes
      {{a}, 0, small, 2, 0, 0, -2},          // the radiation-hardened mode keeps them
      {{a, b}, 0, big, 0, 0, 2, -1},         // b already placed in this pass
      {{blockage}, 0, big, 0, 2, 0, -1},     // a blockage is never displaced
      {{a}, dpmaximumchainsize, big, 0, 0, 0, -3},  // the pool is full
  };
  const int method = dpoverlaphandlingmethod;
  for (const row& r : cases) {
    dpoverlaphandlingmethod = r.method;
    s[hashref{b.bucket, b.slot}].visited = r.visit == 2 ? 1 : 0;
    EXPECT_EQ(check_chain_move_validity(r.over, r.pool, r.w, 10.0, s, r.mode, step), r.expected)
        << "mode " << r.mode << " method " << r.method << " count " << r.over.size();
  }
  dpoverlaphandlingmethod = method;
}

// A snapshot taken again holds every component's record as it is now, not yet visited; the
// entry of a component deleted since is left as it was (its record reads as never placed).
TEST_F(ChainMove, SnapshotTakenAgainHoldsTheRecords) {
  load_adder();
  const int step = currentflowstep;
  auto& cells = design[step].components;
  DPstate s;
  init_DPstate(s, 0, step);
  std::vector<hashref> all;
  cells.for_each([&](hashref c, auto& slot) {
    all.push_back(c);
    s[c].visited = 1;
    slot.rec.x += 1.5 * double(all.size());
  });
  ASSERT_GE(all.size(), 3u);
  const hashref gone = all[all.size() / 2];
  s[gone] = DPstate_entry{-7.0, -8.0, gatepinref{}, 1};
  ASSERT_TRUE(cells.erase(gone));
  reinit_DPstate(s, step);
  for (const hashref c : all) {
    const DPstate_entry& e = s[c];
    if (c == gone) {
      EXPECT_EQ(e.x, -7.0);
      EXPECT_EQ(e.visited, 1);
      continue;
    }
    const ComponentRec& r = cells[c];
    EXPECT_EQ(e.x, r.x) << cells.name(c);
    EXPECT_EQ(e.y, r.y) << cells.name(c);
    EXPECT_EQ(hashref(e.libcell), r.libcell) << cells.name(c);
    EXPECT_EQ(e.visited, 0) << cells.name(c);
  }
}

// A row's edits move its gap from wherever the last edit left it: the rows, their blocking marks
// and kept traits, the journal and its undo must be the same whether every row's gap starts at
// its end or at its front; the overlap list hands out each listed element's kept trait.
TEST_F(ChainMove, RowEditsDoNotDependOnWhereTheRowsGapsStand) {
  load_adder();
  const int step = currentflowstep;
  // Two neighbouring rows of six components or more, every one a single row high.
  const double sh = plsite.height;
  auto plain_row = [&](size_t r) {
    if (r >= rows[step].size() || rows[step][r].elements.size() < 6) return false;
    for (const rows_element_record& e : rows[step][r].elements)
      if (e.kind != ROWELEMENT_COMPONENT ||
          get_libcell(design[step].components[hashref{e.bucket, e.slot}].libcell.bucket,
                      design[step].components[hashref{e.bucket, e.slot}].libcell.slot)->height != sh)
        return false;
    return true;
  };
  size_t r0 = 0;
  while (r0 + 1 < rows[step].size() && !(plain_row(r0) && plain_row(r0 + 1))) ++r0;
  ASSERT_LT(r0 + 1, rows[step].size());
  const std::vector<rows_record> start = rows[step];
  const row_elements row = start[r0].elements;
  const double y0 = coreyoffset[step] + double(r0) * sh, y1 = y0 + sh;
  // An edit: element `cell` of the starting row taken out of its place (x, y), or put in there.
  struct edit {
    bool insert;
    int cell;
    double x, y;
  };
  auto out = [&](int k, double x, double y) { return edit{false, k, x, y}; };
  auto in = [&](int k, double x, double y) { return edit{true, k, x, y}; };
  const double gap = 0.25 * plsite.width;
  const std::vector<std::vector<edit>> cases = {
      {out(2, row[2].x, y0), in(2, row[2].x, y0)},                          // back in place
      {out(3, row[3].x, y0), out(1, row[1].x, y0), in(1, row[3].x, y0)},    // the mover takes the displaced place
      {out(1, row[1].x, y0), in(1, row[4].x + gap, y0)},                    // further right
      {out(5, row[5].x, y0), in(5, row[0].x + gap, y0)},                    // further left
      {out(1, row[1].x, y0), in(1, row[1].x, y1)},                          // into the next row
      {out(2, row[2].x, y0), out(3, row[3].x, y0), out(1, row[1].x, y0), in(1, row[2].x, y0)},  // two displaced
      {out(4, row[4].x, y0), in(4, row[2].x, y0)},                          // at an element's x: before it
      {out(0, row[0].x, y0), out(1, row[1].x, y0), in(1, row[0].x, y0), in(0, row[5].x + gap, y0)},
  };
  dp_component_bytes blocked;
  blocked.build_like(design[step].components);
  blocked[hashref{row[3].bucket, row[3].slot}] = 1;
  // A trait of its own for every cell of the row, so that a byte moved with the wrong element shows.
  dp_component_bytes traits;
  traits.build_like(design[step].components);
  for (size_t k = 0; k < row.size(); ++k) traits[hashref{row[k].bucket, row[k].slot}] = uint8_t(10 + k);
  // Over both rows: every listed element with its own trait when the rows keep `asked`, else none.
  auto traits_listed = [&](const dp_component_bytes* asked, bool kept) {
    std::vector<rows_element_record> over;
    std::vector<uint8_t> bytes;
    const double x = start[r0].elements.front().x;
    const double w = start[r0].elements.back().x + start[r0].elements.back().width - x;
    get_overlapping_elements(hashref{}, step, w, 2 * sh, x, y0, over, asked, &bytes);
    if (over.empty()) return false;
    if (!kept) return bytes.empty();
    if (bytes.size() != over.size()) return false;
    for (size_t k = 0; k < over.size(); ++k)
      if (bytes[k] != (*asked)[hashref{over[k].bucket, over[k].slot}]) return false;
    return true;
  };
  auto apply = [&](const std::vector<edit>& edits, bool gapsfirst, row_journal& journal) {
    // The same elements, each row's gap moved to its front (a copy keeps it at the end).
    if (gapsfirst)
      for (rows_record& r : rows[step]) {
        if (r.elements.empty()) continue;
        r.elements.insert(r.elements.begin(), r.elements[0]);
        r.elements.erase(r.elements.begin());
      }
    for (const edit& e : edits) {
      const hashref c{row[size_t(e.cell)].bucket, row[size_t(e.cell)].slot};
      if (e.insert)
        dp_insert_component_to_rows(step, c, e.x, e.y, row[size_t(e.cell)].width, sh, &journal);
      else
        dp_remove_component_from_rows(step, c, e.x, e.y, sh, &journal);
    }
  };
  auto same_rows = [](const std::vector<rows_record>& a, const std::vector<rows_record>& b) {
    if (a.size() != b.size()) return false;
    for (size_t r = 0; r < a.size(); ++r) {
      if (a[r].elements.size() != b[r].elements.size()) return false;
      for (size_t i = 0; i < a[r].elements.size(); ++i) {
        const rows_element_record &p = a[r].elements[i], &q = b[r].elements[i];
        if (p.kind != q.kind || p.bucket != q.bucket || p.slot != q.slot || p.x != q.x || p.width != q.width)
          return false;
      }
    }
    return true;
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    rows[step] = start;
    std::vector<rows_record> single;
    {
      const dp_row_marks_scope marks(step, blocked);
      row_journal journal;
      apply(cases[k], false, journal);
      single = rows[step];
      EXPECT_TRUE(traits_listed(&traits, false)) << "case " << k << ": traits listed though not kept";
    }
    rows[step] = start;
    const dp_row_marks_scope marks(step, blocked, &traits);
    row_journal journal;
    apply(cases[k], true, journal);
    EXPECT_TRUE(same_rows(rows[step], single)) << "case " << k;
    EXPECT_TRUE(dp_row_marks_agree(step)) << "case " << k;
    EXPECT_TRUE(traits_listed(&traits, true)) << "case " << k;
    EXPECT_TRUE(traits_listed(nullptr, false)) << "case " << k;
    journal.undo(step);
    EXPECT_TRUE(same_rows(rows[step], start)) << "case " << k << " undone";
    EXPECT_TRUE(dp_row_marks_agree(step)) << "case " << k << " undone";
    EXPECT_TRUE(traits_listed(&traits, true)) << "case " << k << " undone";
  }
  rows[step] = start;
}

// The closing check of detail_place: rounding of the gains (a share of the wirelength) passes
// on a small design and on one of 2e7 um alike; a real difference fails either way round.
TEST(DpHpwlCheck, BoundIsAShareOfTheWirelength) {
  struct {
    double expected, measured;
    bool agrees;
  } cases[] = {
      {0, 0, true},
      {1234.5, 1234.5, true},
      {1234.5, 1234.5 + 1e-7, true},
      {1234.5, 1234.5 + 1e-5, false},
      {2.0e7, 2.0e7 + 3e-3, true},  // off by 1.5e-10 of it
      {2.0e7 + 3e-3, 2.0e7, true},
      {2.0e7, 2.0e7 + 0.1, false},  // 5e-9
      {2.0e7 + 0.1, 2.0e7, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dp_hpwl_bookkeeping_agrees(c.expected, c.measured), c.agrees) << c.expected << " vs " << c.measured;
}

// The chain move takes a cell's candidates from the end of the list sorted by ascending gain
// (equal gains in the order found); the lazy order must give that sequence, peeks included.
TEST(DpCandidateOrder, GivesTheSortedListFromItsEnd) {
  std::vector<std::vector<double>> cases = {
      {},
      {3},
      {2, 2, 2, 2},
      {-1, 5, 5, 0, -0.0, 7, 5, -3, 7},
      {1, 2, 3, 4, 5, 6, 7, 8},
      {8, 7, 6, 5, 4, 3, 2, 1},
  };
  // Long enough to be taken mostly from a heap, with many ties.
  cases.emplace_back();
  for (int i = 0; i < 70; ++i) cases.back().push_back(double((i * 7) % 9) - 4);
  for (const std::vector<double>& gains : cases) {
    std::vector<dp_candidate> c;
    for (size_t i = 0; i < gains.size(); ++i) c.push_back(dp_candidate{double(i), 0, gains[i]});
    std::vector<dp_candidate> sorted = c;
    std::stable_sort(sorted.begin(), sorted.end(), [](const dp_candidate& a, const dp_candidate& b) { return a.gain < b.gain; });
    for (int peekevery = 0; peekevery <= 2; ++peekevery) {
      dp_candidate_order order;
      order.reset(c);
      std::vector<double> got;
      dp_candidate k, p;
      for (int n = 0;; ++n) {
        const bool peeked = peekevery && n % peekevery == 0 && order.peek(p);
        if (!order.next(k)) break;
        if (peeked) {
          EXPECT_EQ(p.x, k.x);
        }
        got.push_back(k.x);
      }
      std::vector<double> want;
      for (size_t i = sorted.size(); i-- > 0;) want.push_back(sorted[i].x);
      EXPECT_EQ(got, want) << gains.size() << " candidates, peek every " << peekevery;
    }
  }
}

// The gains of the candidate search are those of the single-position function to the last bit
// (the pass compares them with 0 and with each other), with either reference point; the search
// for gainful candidates only gives the same list without the losing ones.
TEST_F(ChainMove, CandidateGainsAreThoseOfTheSinglePosition) {
  load_adder();
  const int step = currentflowstep;
  DPstate s;
  init_DPstate(s, 0, step);
  const int reference = placementlocationreference;
  size_t checked = 0, losing = 0;
  for (int ref = 0; ref <= 1; ++ref) {
    placementlocationreference = ref;
    size_t n = 0;
    design[step].components.for_each([&](hashref c, auto& slot) {
      if (n++ % 37 != 0 || slot.rec.libcell.bucket == 0) return;
      optimal_region r;
      find_component_nets_BB_center_of_mass_ignoring_current_component(c, r, 0, 0, step);
      std::vector<dp_candidate> found, sorted;
      collect_optimal_region_dp_locations(c, r.boxes, found, s, r.xlo, r.ylo, r.xhi, r.yhi, step, 0);
      extract_optimal_region_dp_locations(c, r.boxes, sorted, s, r.xlo, r.ylo, r.xhi, r.yhi, step, 0);
      ASSERT_EQ(found.size(), sorted.size());
      const libcell_record* cell = get_libcell(slot.rec.libcell.bucket, slot.rec.libcell.slot);
      const bool turned = slot.rec.orientation > 3;
      const double w = turned ? cell->height : cell->width, h = turned ? cell->width : cell->height;
      const double rx = slot.rec.x + (ref ? w / 2 : 0), ry = slot.rec.y + (ref ? h / 2 : 0);
      std::vector<dp_candidate> gainful, want;
      collect_optimal_region_dp_locations(c, r.boxes, gainful, s, r.xlo, r.ylo, r.xhi, r.yhi, step, 0, nullptr, true);
      for (const dp_candidate& k : found) {
        EXPECT_EQ(k.gain, determine_location_cost(r.boxes, rx, ry, w, h, k.x, k.y)) << k.x << " " << k.y;
        if (!(k.gain < 0)) want.push_back(k);
        ++checked;
      }
      losing += found.size() - want.size();
      ASSERT_EQ(gainful.size(), want.size());
      for (size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(gainful[i].x == want[i].x && gainful[i].y == want[i].y && gainful[i].gain == want[i].gain) << i;
    });
  }
  placementlocationreference = reference;
  EXPECT_GT(checked, 100u);
  EXPECT_GT(losing, 100u);
}

// The row searches taken all at once answer as one search at a time: on a row whose cells lie
// under a wide blockage (ends out of order), a row of one element and a row as legalised, for x on
// an element's start, within the site tolerance either side of it, on its end, past it, and before
// and after everything; all in one batch, so searches of different lengths take turns.
TEST_F(ChainMove, RowSearchesAtOnceAnswerAsOneAtATime) {
  load_adder();
  const int step = currentflowstep;
  const double sw = plsite.width, x0 = corexoffset[step];
  std::vector<uint64_t> full;  // rows of several cells
  for (uint64_t r = 0; r < rows[step].size() && full.size() < 3; ++r)
    if (rows[step][r].elements.size() > 3) full.push_back(r);
  ASSERT_EQ(full.size(), 3u);
  const double under = rows[step][full[0]].elements[1].x;
  insert_component_to_row(full[0], 0, 0, ROWELEMENT_BLOCKAGE, step, under - 2 * sw, 40 * sw);
  rows[step][full[1]].elements.assign(1, rows_element_record(ROWELEMENT_BLOCKAGE, 0, 0, x0 + 10 * sw, 2 * sw));
  std::vector<uint64_t> rs;
  std::vector<double> xs;
  for (const uint64_t r : full) {
    const row_elements& e = rows[step][r].elements;
    ASSERT_FALSE(e.empty());
    for (const rows_element_record& k : e)
      for (const double d : {-0.6 * sw, -0.4 * sw, 0.0, 0.3 * sw, k.width, k.width + 0.5 * sw})
        rs.push_back(r), xs.push_back(k.x + d);
    for (const double x : {e.front().x - 5 * sw, e.back().x + e.back().width + 5 * sw}) rs.push_back(r), xs.push_back(x);
  }
  std::vector<uint64_t> found(rs.size());
  find_closest_greater_row_element_indices(step, rs.data(), xs.data(), found.data(), rs.size());
  for (size_t k = 0; k < rs.size(); ++k)
    EXPECT_EQ(found[k], find_closest_greater_row_element_index(rs[k], step, xs[k])) << "row " << rs[k] << ", x " << xs[k];
}

// A cell's window is the whole bins its optimal region touches, the region snapped outwards to
// the site grid: every site of those bins' rows where the cell fits, and nothing outside them. A
// region reduced to a point on a bin's left edge and on a site boundary (or on a bin's corner)
// touches no bin, so the cell gets no candidates; a point just right of that edge gets the bin
// to the right, and a region across the bins' edges gets all four, the top bin row included.
TEST_F(ChainMove, WindowIsTheWholeBinsTheRegionTouches) {
  place_self_fed();
  if (HasFatalFailure()) return;
  const int step = currentflowstep;
  const double sw = plsite.width, sh = plsite.height;
  const double x0 = corexoffset[step], y0 = coreyoffset[step], W = coreareax[step];
  // 2 x 2 bins of whole sites and rows, on the site grid of the origin; rows 10 um high.
  const double bw = dpdensitybinswidth, bh = dpdensitybinsheight;
  ASSERT_EQ(bh, 20.0);
  ASSERT_EQ(sh, 10.0);
  ASSERT_NEAR(std::remainder(bw, sw), 0.0, 1e-9);
  ASSERT_NEAR(std::remainder(x0, sw), 0.0, 1e-9);
  DPstate s;
  init_DPstate(s, 0, step);
  hashref c;
  ASSERT_TRUE(design[step].components.find("loops/u3", c));
  const ComponentRec& rec = design[step].components[c];
  const libcell_record* cell = get_libcell(rec.libcell.bucket, rec.libcell.slot);
  ASSERT_NE(cell, nullptr);
  const double w = rec.orientation > 3 ? cell->height : cell->width;
  struct Step {
    const int saved = dplocationsextractionstep;
    ~Step() { dplocationsextractionstep = saved; }
  } restore;
  dplocationsextractionstep = 1;  // every site of the window
  const struct {
    const char* name;
    double x1, y1, x2, y2;
    bool none;
    double wx1, wx2;  // the window's x range
    uint64_t r1, r2;  // its rows
  } cases[] = {
      {"a point inside the lower left bin", x0 + 10.3, y0 + 5.5, x0 + 10.3, y0 + 5.5, false, x0, x0 + bw, 0, 1},
      {"a point on a bin's left edge", x0 + bw, y0 + 15, x0 + bw, y0 + 15, true, 0, 0, 0, 0},
      {"a point on a bin's corner", x0 + bw, y0 + bh, x0 + bw, y0 + bh, true, 0, 0, 0, 0},
      {"a point just right of a bin's left edge", x0 + bw + 0.1, y0 + 15, x0 + bw + 0.1, y0 + 15, false, x0 + bw,
       x0 + W, 0, 1},
      {"a region across the bins' edges", x0 + 10, y0 + 5, x0 + bw + 5, y0 + bh + 5, false, x0, x0 + W, 0, 3},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const std::vector<net_box> boxes = {net_box{k.x1, k.x2, k.y1, k.y2, 0, 0}};
    std::vector<dp_candidate> found;
    const uint64_t n = collect_optimal_region_dp_locations(c, boxes, found, s, k.x1, k.y1, k.x2, k.y2, step, 0);
    EXPECT_EQ(n, found.size());
    if (k.none) {
      EXPECT_TRUE(found.empty());
      continue;
    }
    // No cell blocks (none is fixed or visited): each row of the window, every site.
    const uint64_t sites = uint64_t(std::llround((k.wx2 - k.wx1 - w) / sw)) + 1;
    ASSERT_EQ(found.size(), (k.r2 - k.r1 + 1) * sites);
    for (size_t i = 0; i < found.size(); ++i) {
      const uint64_t row = k.r1 + i / sites, site = i % sites;
      EXPECT_NEAR(found[i].y, y0 + double(row) * sh, 1e-9) << i;
      EXPECT_NEAR(found[i].x, k.wx1 + double(site) * sw, 1e-9) << i;
    }
  }
}

// The search for gainful candidates (which cuts the losing runs before and after a row's boxes
// by halving) keeps exactly the candidates of the whole list that do not lose, in its order, with
// either reference point: for box sets that put gains of exactly 0 on long stretches of a row,
// edges on the candidates' grid, boxes left or right of the whole core, points, one empty box.
TEST_F(ChainMove, GainfulCandidatesAreTheWholeListsNonLosingOnes) {
  load_adder();
  const int step = currentflowstep;
  DPstate s;
  init_DPstate(s, 0, step);
  hashref c;
  design[step].components.for_each([&](hashref h, auto& slot) {
    if (c.none() && slot.rec.libcell.bucket != 0 && !dp_component_is_fixed(h, step)) c = h;
  });
  ASSERT_FALSE(c.none());
  const ComponentRec& rec = design[step].components[c];
  const double x0 = corexoffset[step], y0 = coreyoffset[step], W = coreareax[step], H = coreareay[step];
  const double sw = plsite.width, sh = plsite.height;
  const double big = std::numeric_limits<double>::max();
  const auto box = [](double xl, double xh, double yl, double yh) { return net_box{xl, xh, yl, yh, 0, 0}; };
  const int reference = placementlocationreference;
  for (int ref = 0; ref <= 1; ++ref) {
    placementlocationreference = ref;
    const libcell_record* cell = get_libcell(rec.libcell.bucket, rec.libcell.slot);
    const double w = rec.orientation > 3 ? cell->height : cell->width;
    const double h = rec.orientation > 3 ? cell->width : cell->height;
    const double rx = rec.x + (ref ? w / 2 : 0), ry = rec.y + (ref ? h / 2 : 0);
    // Boxes of odd edges that all hold the cell's stretch of its row: every position there
    // gains exactly 0, which a sum taken in another order may put either side of it.
    std::vector<net_box> odd;
    for (int i = 1; i <= 12; ++i)
      odd.push_back(box(rx - 30 * sw - 0.37 * i, rx + 30 * sw + 0.29 * i + 0.013, ry - 0.11 * i, ry + 0.7 * i));
    const struct {
      const char* name;
      std::vector<net_box> boxes;
    } cases[] = {
        {"odd edges around the cell: gain 0 along its stretch", odd},
        {"the cell inside its only box: gain 0 all over it", {box(rx - 20 * sw, rx + 20 * sw, ry - sh, ry + sh)}},
        {"two boxes either side: gain 0 between them", {box(x0, rx - 3 * sw, ry, ry), box(rx + 7 * sw, x0 + W, ry, ry)}},
        {"edges on the grid of sites", {box(x0 + 5 * sw, x0 + 10 * sw, y0, y0 + H), box(x0 + 10 * sw, x0 + 15 * sw, ry, ry),
                                        box(x0 + 10 * sw, x0 + 10 * sw, ry, ry)}},
        {"many equal boxes", std::vector<net_box>(40, box(rx - 2 * sw, rx + sw, ry - 2 * sh, ry))},
        {"boxes right of the core", {box(x0 + W + 10, x0 + W + 20, ry, ry), box(x0 + W + 5, x0 + W + 50, y0, y0 + H)}},
        {"boxes left of the core", {box(x0 - 40, x0 - 10, ry, ry + sh), box(x0 - 5, x0 - 1, ry, ry)}},
        {"points only", {box(rx, rx, ry, ry), box(x0 + W / 2, x0 + W / 2, y0 + H / 2, y0 + H / 2)}},
        {"an empty box among them", {box(rx - 10 * sw, rx + 10 * sw, ry, ry), box(big, 0, big, 0)}},
    };
    for (const auto& k : cases) {
      std::vector<dp_candidate> all, gainful, want;
      collect_optimal_region_dp_locations(c, k.boxes, all, s, x0, y0, x0 + W, y0 + H, step, 0);
      collect_optimal_region_dp_locations(c, k.boxes, gainful, s, x0, y0, x0 + W, y0 + H, step, 0, nullptr, true);
      for (const dp_candidate& a : all)
        if (!(a.gain < 0)) want.push_back(a);
      ASSERT_EQ(gainful.size(), want.size()) << k.name << ", reference " << ref;
      for (size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(gainful[i].x == want[i].x && gainful[i].y == want[i].y && gainful[i].gain == want[i].gain)
            << k.name << ", reference " << ref << ", candidate " << i;
    }
  }
  placementlocationreference = reference;
}

// A cell's candidates held a few at a time come out as the whole sorted list read from its end,
// ties and all, through the cuts and the searches again for the lower ranks, asked for with or
// without a look ahead, with the losing candidates searched for or left out.
TEST_F(ChainMove, HeldCandidatesComeOutAsTheSortedList) {
  load_adder();
  const int step = currentflowstep;
  DPstate s;
  init_DPstate(s, 0, step);
  size_t cells = 0, longest = 0;
  size_t n = 0;
  design[step].components.for_each([&](hashref c, auto& slot) {
    if (n++ % 11 != 0 || slot.rec.libcell.bucket == 0) return;
    optimal_region r;
    find_component_nets_BB_center_of_mass_ignoring_current_component(c, r, 0, 0, step);
    for (const bool gainful : {false, true}) {
      std::vector<dp_candidate> sorted;
      extract_optimal_region_dp_locations(c, r.boxes, sorted, s, r.xlo, r.ylo, r.xhi, r.yhi, step, 0);
      if (gainful)
        sorted.erase(std::remove_if(sorted.begin(), sorted.end(), [](const dp_candidate& k) { return k.gain < 0; }),
                     sorted.end());
      longest = std::max(longest, sorted.size());
      for (const size_t room : {1, 2, 5, 1024}) {
        for (int peekevery = 0; peekevery <= 2; ++peekevery) {
          dp_candidate_stream stream(room);
          stream.start(c, r.boxes, s, r.xlo, r.ylo, r.xhi, r.yhi, step, nullptr, gainful);
          size_t i = sorted.size();
          dp_candidate k, p;
          for (int m = 0;; ++m) {
            const bool peeked = peekevery && m % peekevery == 0 && stream.peek(p);
            if (!stream.next(k)) break;
            ASSERT_GT(i, 0u) << "more candidates than the list holds, room " << room;
            const dp_candidate& want = sorted[--i];
            EXPECT_TRUE(k.x == want.x && k.y == want.y && k.gain == want.gain)
                << "rank " << sorted.size() - i << ", room " << room << ", peek every " << peekevery;
            if (peeked) {
              EXPECT_TRUE(p.x == k.x && p.y == k.y);
            }
          }
          EXPECT_EQ(i, 0u) << "room " << room << ", peek every " << peekevery;
        }
      }
    }
    ++cells;
  });
  EXPECT_GT(cells, 10u);
  EXPECT_GT(longest, 20u);  // lists long enough to be cut with the small rooms
}

namespace {

// Every component's place and orientation after a run, in table order.
struct placed_cell {
  double x, y;
  int orientation;
  bool operator==(const placed_cell& o) const { return x == o.x && y == o.y && orientation == o.orientation; }
};
std::vector<placed_cell> placement_of(int step) {
  std::vector<placed_cell> out;
  design[step].components.for_each(
      [&](hashref, auto& slot) { out.push_back(placed_cell{slot.rec.x, slot.rec.y, slot.rec.orientation}); });
  return out;
}

}  // namespace

// Cells far from their nets (each library cell's leftmost and rightmost instances swapped, which
// keeps the rows legal) give a greedy pass over the whole core much of the added length back, and
// the wirelength measured after it falls by exactly the gain it reports. Passes in bands move a
// cell within its band only: the gain of each is the measured change too, and three of them (the
// second with the borders shifted) give back as much.
TEST_F(ChainMove, FarCellsGainWhatTheMeasureLoses) {
  dpacceptbadmoves = 0;
  for (const bool banded : {false, true}) {
    if (!banded) whole_core();
    else dpbandrows = savedbandrows_;
    load_adder();
    const int step = currentflowstep;
    const double start = measured_hpwl(step);
    ASSERT_GT(swap_far_cells(step), 3u);
    DPstate s;
    init_DPstate(s, 0, step);
    ASSERT_EQ(is_dpplacementstate_legal(s, step), 1);
    const double before = compute_placement_connections_cost_HPWL(step);
    ASSERT_GT(before, start);
    double total = 0, last = before;
    for (int pass = 1; pass <= (banded ? 3 : 1); ++pass) {
      const double gain = chain_move_2D(0, step, pass);
      const double after = compute_placement_connections_cost_HPWL(step);
      EXPECT_NEAR(last - after, gain, 1e-6 * before) << "banded " << banded << ", pass " << pass;
      total += gain;
      last = after;
    }
    EXPECT_GT(total, 0.1 * (before - start)) << "banded " << banded;
    init_DPstate(s, 0, step);
    EXPECT_EQ(is_dpplacementstate_legal(s, step), 1) << "banded " << banded;
    ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  }
}

// A greedy pass in bands leaves every cell in the band of rows it started the pass in: the bands
// of dpbandrows rows from the core's bottom in odd passes, and from half a band lower in even ones
// (the lowest band then half a band high), from the legal adder and from far cells.
TEST_F(ChainMove, BandedPassesKeepEachCellInItsBand) {
  dpacceptbadmoves = 0;
  for (const bool swapped : {false, true}) {
    load_adder();
    const int step = currentflowstep;
    if (swapped) {
      ASSERT_GT(swap_far_cells(step), 3u);
    }
    measured_hpwl(step);
    auto row_of = [&](const ComponentRec& r) { return std::llround((r.y - coreyoffset[step]) / plsite.height); };
    for (int pass = 1; pass <= 4; ++pass) {
      const long long shift = pass % 2 == 0 ? (long long)dpbandrows / 2 : 0;
      auto band_of = [&](long long row) { return (row + shift) / (long long)dpbandrows; };
      std::vector<long long> bands;
      std::vector<double> xs;
      design[step].components.for_each([&](hashref, auto& slot) {
        bands.push_back(band_of(row_of(slot.rec)));
        xs.push_back(slot.rec.x);
      });
      EXPECT_GT(chain_move_2D(0, step, pass), 0.0) << "swapped " << swapped << ", pass " << pass;
      size_t k = 0, left = 0, moved = 0;
      design[step].components.for_each([&](hashref, auto& slot) {
        moved += slot.rec.x != xs[k];
        left += band_of(row_of(slot.rec)) != bands[k++];
      });
      EXPECT_GT(moved, 0u) << "swapped " << swapped << ", pass " << pass;
      EXPECT_EQ(left, 0u) << "swapped " << swapped << ", pass " << pass;
    }
    DPstate s;
    init_DPstate(s, 0, step);
    EXPECT_EQ(is_dpplacementstate_legal(s, step), 1) << "swapped " << swapped;
    ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  }
}

// The bands of a phase neither read nor change one another: taken from the top down, they leave
// the placement and the gain they leave from the bottom up, pass after pass, from the legal adder
// and from far cells (in bands of 3 rows, so that many nets join bands of one phase).
TEST_F(ChainMove, BandsOfAPhaseAreIndependent) {
  struct Descending {
    ~Descending() { dpbandsdescending = false; }
  } keep;
  dpacceptbadmoves = 0;
  dpbandrows = 3;
  for (const bool swapped : {false, true}) {
    std::vector<std::vector<placed_cell>> placements[2];
    std::vector<double> gains[2];
    for (const bool descending : {false, true}) {
      dpbandsdescending = descending;
      load_adder();
      const int step = currentflowstep;
      if (swapped) {
        ASSERT_GT(swap_far_cells(step), 3u);
      }
      measured_hpwl(step);
      for (int pass = 1; pass <= 3; ++pass) {
        gains[descending].push_back(chain_move_2D(0, step, pass));
        placements[descending].push_back(placement_of(step));
      }
      ASSERT_EQ(run("clear_design_data").status, TCL_OK);
    }
    for (size_t pass = 0; pass < 3; ++pass) {
      EXPECT_GT(gains[0][pass], 0.0) << "swapped " << swapped << ", pass " << pass + 1;
      EXPECT_EQ(gains[0][pass], gains[1][pass]) << "swapped " << swapped << ", pass " << pass + 1;
      EXPECT_TRUE(placements[0][pass] == placements[1][pass]) << "swapped " << swapped << ", pass " << pass + 1;
    }
  }
}

// Every chain, committed or rolled back, leaves the wirelength measured from scratch at the
// pass's start less the running gain: each accepted move's gain is the true change of the
// measure, in the greedy pass and in the one that accepts bad moves (whose chains lose too).
TEST_F(ChainMove, EveryChainGainsWhatTheMeasureLoses) {
  for (int bad = 0; bad <= 1; ++bad) {
    dpacceptbadmoves = bad;
    load_adder();
    const int step = currentflowstep;
    measured_hpwl(step);
    ASSERT_GT(swap_far_cells(step), 3u);
    const double start = compute_placement_connections_cost_HPWL(step);
    size_t chains = 0, moved = 0;
    double worst = 0, last = 0;
    chain_move_observer = [&](int at, double running, double, const DPstate&) {
      const double now = compute_placement_connections_cost_HPWL(at);
      worst = std::max(worst, std::fabs(start - running - now));
      if (running != last) ++moved;
      last = running;
      ++chains;
    };
    const double gain = chain_move_2D(0, step);
    chain_move_observer = nullptr;
    EXPECT_GT(chains, 100u) << "bad moves " << bad;
    EXPECT_GT(moved, 10u) << "bad moves " << bad;
    EXPECT_LT(worst, 1e-9 * start) << "bad moves " << bad;
    EXPECT_NEAR(start - compute_placement_connections_cost_HPWL(step), gain, 1e-9 * start);
    ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  }
}

// Nets that join top-level ports (the input b read by cells and passed on to the output z; u4
// driving the outputs y and v) count once per port in the measure: every pass of the chain
// move gains what the measure loses, from cells placed far from their nets.
TEST_F(ChainMove, NetsJoiningPortsGainWhatTheMeasureLoses) {
  dpacceptbadmoves = 0;
  ASSERT_EQ(load_text("module joins (a, b, c, y, z, w, v);\n input a, b, c;\n output y, z, w, v;\n"
                      " wire n1, n2, n3, n4;\n INVX1 u1 (.A(a), .Y(n1));\n NAND2X1 u2 (.A(n1), .B(b), .Y(n2));\n"
                      " NAND2X1 u3 (.A(n2), .B(c), .Y(n3));\n INVX1 u4 (.A(n3), .Y(y));\n"
                      " INVX1 u5 (.A(b), .Y(n4));\n NOR2X1 u6 (.A(n4), .B(n2), .Y(w));\n"
                      " assign z = b;\n assign v = y;\nendmodule\n")
                .status,
            TCL_OK);
  place_small({"{0 0} a", "{0 40} b", "{0 20} c", "{60 40} y", "{60 0} z", "{60 20} w", "{30 40} v"},
              {"{50 30} joins/u1", "{5 0} joins/u2", "{50 0} joins/u3", "{5 30} joins/u4", "{30 10} joins/u5",
               "{10 20} joins/u6"});
  if (HasFatalFailure()) return;
  const int step = currentflowstep;
  const double start = measured_hpwl(step);
  double before = start;
  for (int pass = 0; pass < 4; ++pass) {
    const double gain = chain_move_2D(0, step);
    const double after = compute_placement_connections_cost_HPWL(step);
    EXPECT_NEAR(before - after, gain, 1e-9 * start) << "pass " << pass;
    before = after;
  }
  EXPECT_LT(before, 0.6 * start);
  DPstate s;
  init_DPstate(s, 0, step);
  EXPECT_EQ(is_dpplacementstate_legal(s, step), 1);
}

// A cell whose output feeds one of its own inputs (u2 on n1, between the loads u1 and u3) is
// one point of that net: the measure counts the net whole, as an independent sum of the nets'
// boxes does, and the passes gain what it loses.
TEST_F(ChainMove, CellsFeedingTheirOwnInputsGainWhatTheMeasureLoses) {
  dpacceptbadmoves = 0;
  place_self_fed();
  if (HasFatalFailure()) return;
  const int step = currentflowstep;
  // The nets by hand: cells by name, ports by index in the port list (a, b, y, z).
  const std::vector<std::vector<std::string>> nets = {
      {"#0", "u2"}, {"#1", "u3"}, {"u2", "u1", "u3"}, {"u3", "u4", "u5"}, {"u4", "u5", "u6"}, {"u1", "#2"},
      {"u5", "#3"}, {"u6"}};
  auto reference = [&]() {
    double total = 0;
    for (const auto& net : nets) {
      double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
      for (const std::string& m : net) {
        placement_position p;
        if (m[0] == '#') {
          EXPECT_TRUE(toplevel_port_location(long(m[1] - '0'), step, p));
        } else {
          hashref c;
          EXPECT_TRUE(design[step].components.find("loops/" + m, c)) << m;
          p = component_location(c, step);
        }
        xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
      }
      total += (xmax - xmin) + (ymax - ymin);
    }
    return total;
  };
  const double start = measured_hpwl(step);
  EXPECT_NEAR(start, reference(), 1e-9 * start);
  // The sum of per-net terms reads the nets the same way.
  EXPECT_NEAR(measure_hpwl(hpwl_measure::pins, step), start, 1e-9 * start);
  double before = start;
  for (int pass = 0; pass < 4; ++pass) {
    const double gain = chain_move_2D(0, step);
    const double after = compute_placement_connections_cost_HPWL(step);
    EXPECT_NEAR(before - after, gain, 1e-9 * start) << "pass " << pass;
    EXPECT_NEAR(after, reference(), 1e-9 * start) << "pass " << pass;
    before = after;
  }
  EXPECT_LT(before, start);
}

}  // namespace

namespace {

// The first fault of the rows of the step against the site grid: an element whose x is not a
// whole number of sites from the grid's origin to the last bit, one that starts before the
// site where its left neighbour ends, or a cell whose record is not where its element is.
std::string first_off_grid(int step) {
  const double sw = plsite.width, origin = site_grid_origin(step);
  for (size_t r = 0; r < rows[step].size(); ++r) {
    const row_elements& e = rows[step][r].elements;
    for (size_t i = 0; i < e.size(); ++i) {
      if (e[i].kind != ROWELEMENT_COMPONENT) continue;
      const double n = site_number(e[i].x, step);
      const std::string at = "row " + std::to_string(r) + " element " + std::to_string(i);
      if (!(origin + n * sw == e[i].x)) return at + " off the grid";
      if (!(design[step].components[hashref{e[i].bucket, e[i].slot}].x == e[i].x)) return at + " not at its cell";
      if (i > 0 && e[i - 1].kind == ROWELEMENT_COMPONENT &&
          site_number(e[i - 1].x, step) + std::round(e[i - 1].width / sw) > n)
        return at + " overlaps its left neighbour";
    }
  }
  return "";
}

}  // namespace

// Cells that move again and again stay on the site grid to the last bit: the candidates of a
// row are numbered sites, not a running sum of steps (0.8 um, which no binary fraction holds,
// drifts a little at each step), so neighbours abut exactly however many chains moved them.
// Far cells swapped before each pass keep the chains long.
TEST_F(ChainMove, CellsMovedByManyChainsStayOnTheSiteGrid) {
  struct Step {
    const int saved = dplocationsextractionstep;
    ~Step() { dplocationsextractionstep = saved; }
  } keep;
  dpacceptbadmoves = 1;
  dplocationsextractionstep = 1;
  load_adder();
  const int step = currentflowstep;
  measured_hpwl(step);
  ASSERT_EQ(first_off_grid(step), "") << "the legal placement";
  std::vector<double> start;
  design[step].components.for_each([&](hashref, auto& slot) { start.push_back(slot.rec.x); });
  for (int pass = 0; pass < 6; ++pass) {
    ASSERT_GT(swap_far_cells(step), 3u);
    chain_move_2D(0, step);
    EXPECT_EQ(first_off_grid(step), "") << "pass " << pass;
  }
  size_t moved = 0, k = 0;
  design[step].components.for_each([&](hashref, auto& slot) { moved += slot.rec.x != start[k++]; });
  EXPECT_GT(moved, start.size() / 4);
  DPstate s;
  init_DPstate(s, 0, step);
  EXPECT_EQ(is_dpplacementstate_legal(s, step), 1);
}


// Detailed placement on several threads answers the roots' questions ahead over a core gone over
// whole, and moves the bands of each phase side by side over one in bands: either way it leaves
// every cell where one thread leaves it (in bands also where the bands one after the other leave
// it, as the copying reference runs them), legal and abutting on the site grid, from the legal
// adder and from one whose far cells were swapped (long chains, whose moves make many answers
// asked ahead stale), greedy and accepting bad moves (never in bands).
TEST_F(ChainMove, ThreadsGiveTheOneThreadPlacement) {
  struct Threads {
    const int saved = maxthreads;
    ~Threads() { maxthreads = saved; }
  } keep;
  struct Case {
    const char* name;
    bool swapped;
    int badmoves;
    bool banded;
  };
  const Case cases[] = {{"legal", false, 0, false},
                        {"swapped", true, 0, false},
                        {"swapped, bad moves", true, 1, false},
                        {"legal, bands", false, 0, true},
                        {"swapped, bands", true, 0, true}};
  for (const Case& k : cases) {
    dpbandrows = k.banded ? savedbandrows_ : 64;
    std::vector<placed_cell> reference;
    // 0: one thread, the copying reference (bands one after the other)
    for (const int threads : {1, 4, 2, 0}) {
      if (threads == 0 && !k.banded) continue;
      load_adder();
      const int step = currentflowstep;
      if (k.swapped) {
        ASSERT_GT(swap_far_cells(step), 3u) << k.name;
      }
      dpacceptbadmoves = k.badmoves;
      dpchainmovecopywhole = threads == 0;
      ASSERT_EQ(run("set_maxthreads " + std::to_string(std::max(threads, 1))).status, TCL_OK);
      dp_pass_phase_times times;
      dp_pass_phases = &times;
      const auto r = run("detail_place -optmode 0");
      dp_pass_phases = nullptr;
      dpchainmovecopywhole = false;
      ASSERT_EQ(r.status, TCL_OK) << k.name;
      const std::vector<placed_cell> now = placement_of(step);
      if (threads == 1) {
        reference = now;
        EXPECT_EQ(times.asked_ahead, 0u) << k.name;
      } else {
        if (!k.banded) {
          // The questions were asked ahead, and answers used (few in so small a core: a move
          // makes stale the answers of every root whose window meets its density bin).
          EXPECT_GT(times.asked_ahead, 50u) << k.name << ", " << threads << " threads";
          EXPECT_GT(times.reused_ahead, 0u) << k.name << ", " << threads << " threads";
        }
        ASSERT_EQ(now.size(), reference.size());
        size_t differ = 0;
        for (size_t i = 0; i < now.size(); ++i) differ += !(now[i] == reference[i]);
        EXPECT_EQ(differ, 0u) << k.name << ", " << threads << " threads";
      }
      EXPECT_EQ(first_off_grid(step), "") << k.name << ", " << threads << " threads";
      DPstate s;
      init_DPstate(s, 0, step);
      EXPECT_EQ(is_dpplacementstate_legal(s, step), 1) << k.name << ", " << threads << " threads";
      ASSERT_EQ(run("clear_design_data").status, TCL_OK);
    }
  }
}

// detail_place keeps the nets' boxes from one wirelength pass to the next: its passes place the
// cells as passes that build the boxes afresh each time do (each pass run on its own, the nets'
// walks kept as detail_place keeps them).
TEST_F(ChainMove, PassesOnKeptNetBoxesAreThoseOnFreshOnes) {
  struct Saved {
    const int passes = dpmaxiterations, under = dpmaxiterationsunderthreshold, pins = dptoplevelpins;
    const double small = dpcostimprovementterminalcondition;
    ~Saved() {
      dpmaxiterations = passes, dpmaxiterationsunderthreshold = under, dptoplevelpins = pins;
      dpcostimprovementterminalcondition = small;
      net_boxes_leave_out_ports = false;
    }
  } keep;
  dpmaxiterations = 3;
  dpmaxiterationsunderthreshold = 1;
  dpcostimprovementterminalcondition = 0;  // no pass gains less than nothing: three passes
  dptoplevelpins = 0;
  struct Case {
    const char* name;
    int badmoves;
    bool banded;
  };
  const Case cases[] = {{"bands", 0, true}, {"whole core", 0, false}, {"bad moves", 1, false}};
  for (const Case& k : cases) {
    dpbandrows = k.banded ? savedbandrows_ : 64;
    dpacceptbadmoves = k.badmoves;
    std::vector<placed_cell> placed[2];
    for (const bool kept : {true, false}) {
      load_adder();
      const int step = currentflowstep;
      ASSERT_GT(swap_far_cells(step), 3u) << k.name;
      if (kept) {
        const auto r = run("detail_place -optmode 0");
        ASSERT_EQ(r.status, TCL_OK) << k.name;
        EXPECT_NE(r.out.find("DP Iteration 3:"), std::string::npos) << k.name << "\n" << r.out;
      } else {
        measured_hpwl(step);  // the nets detail_place extracts
        net_boxes_leave_out_ports = true;
        const net_walk_cache_scope nets(step, true);
        for (int pass = 1; pass <= 3; ++pass) chain_move_2D(0, step, pass);
        net_boxes_leave_out_ports = false;
        update_row_contents(0, 0, {}, step);
      }
      placed[kept ? 0 : 1] = placement_of(step);
      EXPECT_EQ(first_off_grid(step), "") << k.name;
      ASSERT_EQ(run("clear_design_data").status, TCL_OK);
    }
    ASSERT_EQ(placed[0].size(), placed[1].size()) << k.name;
    size_t differ = 0;
    for (size_t i = 0; i < placed[0].size(); ++i) differ += !(placed[0][i] == placed[1][i]);
    EXPECT_EQ(differ, 0u) << k.name;
  }
}

// A wirelength pass takes every cell's fixedness at once, in record order, where the other runs
// ask cell by cell: the same answers, and the same pass. The fixed and temporarily fixed cells
// (a table of both among movable ones) stay where they are and keep their rows.
TEST_F(ChainMove, FixedCellsTakenAtOnceAreThoseAskedOneByOne) {
  std::vector<placed_cell> placements[2];
  double gains[2] = {0, 0};
  for (const bool atonce : {false, true}) {
    load_adder();
    const int step = currentflowstep;
    ASSERT_GT(swap_far_cells(step), 3u);
    measured_hpwl(step);
    // Every 6th component fixed, every 11th (not fixed) temporarily fixed.
    std::vector<hashref> held;
    std::vector<placed_cell> where;
    size_t k = 0;
    design[step].components.for_each([&](hashref c, auto& slot) {
      if (slot.rec.libcell.bucket == 0) return;
      const int state = k % 6 == 0 ? CC_FIXED : k % 11 == 0 ? CC_TEMPORARILYFIXED : -1;
      ++k;
      if (state < 0) return;
      (*cccomponenthash[step])[c].state = state;
      held.push_back(c);
      where.push_back(placed_cell{slot.rec.x, slot.rec.y, slot.rec.orientation});
    });
    ASSERT_GT(held.size(), 10u);
    {
      // The pass's own scope takes the answers at once; an outer scope asking one by one is shared.
      std::optional<dp_fixed_cache_scope> outer;
      if (!atonce) outer.emplace(step, false);
      {
        const dp_fixed_cache_scope probe(step, atonce);
        size_t fixed = 0;
        design[step].components.for_each([&](hashref c, auto&) {
          const int s = cc_component_state(step, c);
          EXPECT_EQ(dp_component_is_fixed(c, step), s == CC_FIXED || s == CC_TEMPORARILYFIXED);
          fixed += dp_component_is_fixed(c, step);
        });
        EXPECT_EQ(fixed, held.size());
      }
      gains[atonce] = chain_move_2D(0, step);
    }
    EXPECT_GT(gains[atonce], 0.0) << "at once " << atonce;
    for (size_t i = 0; i < held.size(); ++i) {
      const ComponentRec& r = design[step].components[held[i]];
      EXPECT_TRUE((placed_cell{r.x, r.y, r.orientation} == where[i])) << design[step].components.name(held[i]);
    }
    EXPECT_EQ(first_component_outside_rows(step), hashref{});
    placements[atonce] = placement_of(step);
    ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  }
  EXPECT_EQ(gains[0], gains[1]);
  EXPECT_TRUE(placements[0] == placements[1]);
}

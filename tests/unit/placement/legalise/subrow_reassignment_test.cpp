// Subrow reassignment: the phase-1 and phase-2 subrow choices, how many cells a full subrow must
// give up, the push into the previous subrows with its displacement, the exact undo of a pushed
// try, a push that runs out of subrows, and whole searches that must push to place a cell.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "legal_names_session.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "placement/legalise/abacus_rows.h"
#include "placement/legalise/hyperrows.h"
#include "placement/legalise/legal_positions.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/legalise/subrow_assignment.h"
#include "placement/legalise/subrow_reassignment.h"

namespace {

// The cells of legal_names.def on hand-made subrows.
class SubrowReassignmentTest : public LegalNamesSession {
 protected:
  void SetUp() override {
    LegalNamesSession::SetUp();
    init_legalcomponenthash(0);
  }
  void TearDown() override {
    clear_legalcomponenthash(0);
    std::vector<sortedcomponents_record>().swap(sortedcomponents);
    LegalNamesSession::TearDown();
  }
  // Row 0 holds the given subrows (x, width), nothing in them.
  void subrows(const std::vector<std::pair<double, double>>& xs) {
    init_hyperrows(0, rownum(0));
    for (const auto& p : xs) {
      hyperrows_subrow_record s;
      s.x = p.first;
      s.width = p.second;
      hyperrows[0][0].subrows.push_back(std::move(s));
    }
  }
  // Cell k put into subrow s of row 0 at x, as a committed search leaves it.
  void put(size_t k, size_t s, double x, int type = 1) {
    place_row(0, s, 0, rowcomponent_record{cells[k], x}, type, 0);
    hyperrows[0][0].subrows[s].usedwidth += 1.6;
  }
  moving_group own(size_t k) {
    moving_group g;
    g.members.push_back(hyperrows_cell{cells[k], 1.6});
    g.w = 1.6;
    return g;
  }
  // Everything of row 0 a try may change.
  std::vector<double> row_state() {
    std::vector<double> v;
    for (const hyperrows_subrow_record& s : hyperrows[0][0].subrows) {
      v.insert(v.end(), {s.x, s.width, s.usedwidth, double(s.cells.size()), double(s.rowgroups.size())});
      for (size_t i = 0; i < s.cells.size(); ++i) v.insert(v.end(), {double(s.cells[i].component.bucket), s.cells[i].width});
      for (size_t g = 0; g < s.rowgroups.size(); ++g) {
        const auto& r = s.rowgroups[g];
        v.insert(v.end(), {r.x, r.e, r.w, r.q, double(r.first), double(r.count)});
      }
    }
    return v;
  }
};

TEST_F(SubrowReassignmentTest, PhaseOneChoosesBetweenNeighboursByWholeUnitGaps) {
  subrows({{0, 10}, {14, 16}});
  struct Case {
    double x;
    int type;
    long subrow;
  } cases[] = {
      {11.9, 1, 0},  // dl 1, dr 2
      {12.0, 1, 1},  // a tie goes to the right-hand subrow
      {11.5, 1, 0},  // 1.5 and 2.5 truncated
      {5, 1, 0},     {20, 1, 1}, {-3, 1, 0}, {40, 1, 1},
      {11.9, 2, 0},  // dl 1 < dr 2: the left-hand one
      {12.0, 2, 0},  // a tie goes to the left-hand subrow
      {13.5, 2, 1},  {-3, 2, 0}, {40, 2, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(find_subrow_of_component_phase1(0, c.type, 0, c.x), c.subrow) << c.x << " " << c.type;
  // A coordinate that is no number fits no subrow: refused, not the end of the process.
  EXPECT_EQ(find_subrow_of_component_phase1(0, 1, 0, std::numeric_limits<double>::quiet_NaN()), -1);
  EXPECT_EQ(find_subrow_of_component_phase1(0, 2, 0, std::numeric_limits<double>::quiet_NaN()), -1);
  // The rightmost occupied subrow takes a cell that lies in an empty subrow left of it.
  put(0, 1, 15);
  EXPECT_EQ(find_subrow_of_component_phase1(0, 1, 0, 5), 1);
  subrows({});
  EXPECT_EQ(find_subrow_of_component_phase1(0, 1, 0, 5), -1);
}

TEST_F(SubrowReassignmentTest, PhaseTwoTakesTheNearestSubrowWithRoomUnlessAnOccupiedOneDecides) {
  subrows({{0, 3.2}, {4, 1.6}, {6.4, 3.2}, {10.4, 3.2}});
  EXPECT_EQ(find_subrow_of_component_phase2(0, 0, 1, 0, 0, 0, 1.6, 0), 1);
  EXPECT_EQ(find_subrow_of_component_phase2(0, 0, 2, 3, 0, 0, 1.6, 0), 2);
  EXPECT_EQ(find_subrow_of_component_phase2(0, 0, 1, 3, 0, 0, 1.6, 0), -1);  // nothing downstream
  EXPECT_EQ(find_subrow_of_component_phase2(0, 0, 1, 0, 0, 0, 2.4, 0), 2);   // subrow 1 is too narrow
  // An occupied but full subrow downstream ends the search, though an empty one beyond has room.
  put(0, 2, 6.4);
  put(1, 2, 8.0);
  EXPECT_EQ(find_subrow_of_component_phase2(0, 0, 1, 0, 0, 0, 2.4, 0), -1);
}

TEST_F(SubrowReassignmentTest, CountOfCellsToMove) {
  hyperrows_subrow_record s;
  s.width = 10;
  auto add = [&](double w) {
    s.cells.push_back(hyperrows_cell{hashref{1, 0}, w});
    s.usedwidth += w;
  };
  moving_group in;
  in.members.push_back(hyperrows_cell{hashref{2, 0}, 4});
  in.w = 4;
  EXPECT_EQ(find_components_to_move_num(s, 0, in, 1, 0, 0, 0, 0), 0);  // empty: fits
  for (double w : {3.0, 3.0, 3.0}) add(w);
  EXPECT_EQ(find_components_to_move_num(s, 0, in, 1, 0, 0, 0, 0), 1);  // excess 3, one cell of 3
  in.members[0].width = in.w = 7;
  EXPECT_EQ(find_components_to_move_num(s, 0, in, 2, 0, 0, 0, 0), 2);  // excess 6
  // Wider than the whole empty subrow: the incoming cell itself must move on.
  hyperrows_subrow_record empty;
  empty.width = 5;
  in.members[0].width = in.w = 6;
  EXPECT_EQ(find_components_to_move_num(empty, 0, in, 1, 0, 0, 0, 0), 1);
}

TEST_F(SubrowReassignmentTest, PushIntoThePreviousSubrowAndUndo) {
  // Subrow 0 [0, 3.2] empty; subrow 1 [4, 7.2] full with a and b; c arrives (order type 1).
  subrows({{0, 3.2}, {4, 3.2}});
  put(0, 1, 4.0);
  put(1, 1, 5.6);
  const std::vector<double> before = row_state();
  const moving_group c = own(2);
  ASSERT_EQ(find_components_to_move_num(hyperrows[0][0].subrows[1], 0, c, 1, 0, 0, 0, 0), 1);

  subrow_snapshot snap;
  snap.begin(0, 0);
  snap.touch(1);
  modifiedcomponents_list list;
  const moving_group moving = create_movinggroup(0, hyperrows[0][0].subrows[1], 1, c, 1);
  ASSERT_EQ(moving.members.size(), 1u);
  EXPECT_EQ(moving.members[0].component, cells[0]);
  const double p = move_iteratively_components_to_previous_subrows_2D(0, 0, 0, moving, cells[2], 0, 1, 0, list, &snap);
  EXPECT_GE(p, 0);
  const auto& s0 = hyperrows[0][0].subrows[0];
  const auto& s1 = hyperrows[0][0].subrows[1];
  ASSERT_EQ(s0.cells.size(), 1u);
  EXPECT_EQ(s0.cells[0].component, cells[0]);
  EXPECT_NEAR(s0.usedwidth, 1.6, 1e-9);
  EXPECT_NEAR(s1.usedwidth, 1.6, 1e-9);
  std::vector<double> xs;
  rowgroup_member_positions(s0, s0.rowgroups.back(), 0, xs);
  EXPECT_NEAR(xs[0], 1.6, 1e-9);  // at the right end of the previous subrow
  ASSERT_EQ(list.count(), 1u);
  EXPECT_EQ(list.components[0], cells[0]);
  // The remaining group of subrow 1 keeps its place: b stays at 5.6.
  rowgroup_member_positions(s1, s1.rowgroups.front(), 0, xs);
  EXPECT_NEAR(xs[0], 5.6, 1e-9);

  snap.restore();
  EXPECT_EQ(row_state(), before);
}

TEST_F(SubrowReassignmentTest, PushPastTheFirstSubrowFails) {
  subrows({{0, 1.6}, {4, 3.2}});
  put(0, 0, 0);
  put(1, 1, 4.0);
  put(2, 1, 5.6);
  const std::vector<double> before = row_state();
  modifiedcomponents_list list;
  subrow_snapshot snap;
  snap.begin(0, 0);
  snap.touch(1);
  const moving_group moving = create_movinggroup(0, hyperrows[0][0].subrows[1], 1, own(3), 1);
  EXPECT_EQ(move_iteratively_components_to_previous_subrows_2D(0, 0, 0, moving, cells[3], 0, 1, 0, list, &snap), -1.0);
  snap.restore();
  EXPECT_EQ(row_state(), before);
}

TEST_F(SubrowReassignmentTest, DecreasingOrderPushesRightKeepingTheCellsInOrder) {
  // Subrow 1 [6.4, 11.2] empty; subrow 0 [0, 3.2] full with a, b; c arrives from the right.
  subrows({{0, 3.2}, {6.4, 4.8}});
  put(1, 0, 1.6, 2);
  put(0, 0, 0.0, 2);
  const moving_group moving = create_movinggroup(0, hyperrows[0][0].subrows[0], 2, own(2), 2);
  ASSERT_EQ(moving.members.size(), 2u);
  EXPECT_EQ(moving.members[0].component, cells[1]);  // taken right to left
  modifiedcomponents_list list;
  EXPECT_GE(move_iteratively_components_to_previous_subrows_2D(0, 0, 1, moving, cells[2], 0, 2, 0, list), 0);
  const auto& s1 = hyperrows[0][0].subrows[1];
  ASSERT_EQ(s1.cells.size(), 2u);
  EXPECT_EQ(s1.cells[0].component, cells[0]);
  EXPECT_EQ(s1.cells[1].component, cells[1]);
}

TEST_F(SubrowReassignmentTest, SearchPushesToPlaceACell) {
  // One usable row: a full subrow right of the cells' x pushes into the empty subrow before it.
  for (int order : {1, 2}) {
    subrows({{0, 3.2}, {4, 3.2}});
    for (uint64_t r = 1; r < rownum(0); ++r) hyperrows[0][r].subrows.clear();
    sortedcomponents.clear();
    for (size_t k = 0; k < 3; ++k) {
      const ComponentRec& c = design[0].components[cells[k]];
      sortedcomponents.push_back(sortedcomponents_record{4.0 + 0.8 * double(k), c.y, 1.6, 10, cells[k]});
    }
    int failed = 0;
    if (order == 1)
      for (uint64_t i = 0; i < 3; ++i) failed += bounded_SRR_2D(0, 0, 1, i, 1, 0);
    else
      for (uint64_t i = 3; i-- > 0;) failed += bounded_SRR_2D(0, 0, 1, i, 2, 0);
    EXPECT_EQ(failed, 0) << order;
    const auto& s = hyperrows[0][0].subrows;
    EXPECT_NEAR(s[0].usedwidth + s[1].usedwidth, 4.8, 1e-9) << order;
    EXPECT_EQ(s[0].cells.size() + s[1].cells.size(), 3u) << order;
  }
}

}  // namespace

// The per-gatepin timing tables on the c17 netlist: initial values of both analyses, what a
// reset keeps and drops, clear, growth with the gatepin table and holes left by deletes, the
// copy onto top-level outputs, the fan-out counts in both their forms, the error exits and the flag dump.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/visit_marks.h"
#include "timing/eventgraph/event_graph.h"
#include "timing_session.h"

namespace {

class TimingTables : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    ASSERT_TRUE(load_design("tau2015/c17.v"));
  }
  void TearDown() override {
    eventgraph.reset();
    asyncmodules.clear();
    pessimisticcyclicslewsNOprevannotation = 0;
    TimingSession::TearDown();
  }
  static std::string dump(const TimingTable& t) {
    return captured([&] { dump_gatepins_isconstrained_flag(t, 0); });
  }
};

TEST_F(TimingTables, NewTablesHoldTheInitialValuesOfTheirAnalysis) {
  delaylongestgatepinhash.allpinsnegativeslack = -3.0;
  delayshortestgatepinhash.allpinsnegativeslack = -3.0;
  incrementaltimingoverwritemode = 1;
  init_delaylongestgatepinhash(0);
  init_delayshortestgatepinhash(0);
  for (TimingTable* t : {&delaylongestgatepinhash, &delayshortestgatepinhash}) {
    ASSERT_TRUE(t->exists());
    EXPECT_EQ(t->step(), 0);
    EXPECT_EQ(t->state, TABLE_RESET);
    EXPECT_EQ(t->allpinsnegativeslack, DBL_MAX);
    // One record per used gatepin; every one with the analysis's marker for no requirement.
    EXPECT_EQ(t->recordcount(), design[0].gatepins.count());
    const double none = t->longest() ? DBL_MAX : -DBL_MAX;
    design[0].gatepins.for_each([&](hashref g, const auto&) {
      const delaygatepinhash_record& r = (*t)[g];
      EXPECT_EQ(r.rise_RAT, none);
      EXPECT_EQ(r.fall_RAT, none);
      EXPECT_EQ(r.rise_slack, none);
      EXPECT_EQ(r.fall_slack, none);
      EXPECT_EQ(r.rise_arrival, 0.0);
      EXPECT_EQ(r.constraint_flag, 0);
      EXPECT_EQ(r.constant_value, 'x');
      EXPECT_TRUE(r.previous_rise_gatepin.none());
      EXPECT_FALSE(t->sdc(g));
    });
  }
  EXPECT_EQ(incrementaltimingoverwritemode, 3);
}

// A table made for constraints holds records only for the pins written; reads of the others
// give the initial values, and a reset makes every record, keeping what was written.
TEST_F(TimingTables, TableWithoutRecordsMakesThemAsPinsAreWrittenAndOnReset) {
  for (TimingTable* t : {&delaylongestgatepinhash, &delayshortestgatepinhash}) {
    init_delaygatepinhash(*t, 0, false);
    ASSERT_TRUE(t->exists());
    EXPECT_EQ(t->recordcount(), 0u);
    const hashref out = gatepin("c17/nx22"), inner = gatepin("c17/inst_1/ZN");
    const TimingTable& read = *t;
    EXPECT_EQ(read[inner].rise_RAT, t->none());
    EXPECT_EQ(read[inner].constant_value, 'x');
    ASSERT_EQ(insert_gatepin_SDC_pinload(*t, out, 0.02), 0);
    EXPECT_EQ(t->recordcount(), 1u);
    reset_delaygatepinhash(*t, 0);
    EXPECT_EQ(t->recordcount(), design[0].gatepins.count());
    ASSERT_TRUE(read.sdc(out));
    EXPECT_EQ(read[inner].rise_RAT, t->none());
    EXPECT_EQ(read[inner].rise_slack, t->none());
  }
}

// The records a reset makes are the analysis's initial ones whatever state the table is in
// (clocks marked, an event graph), and loads written to a pin that had no record yet go.
TEST_F(TimingTables, RecordsMadeByAResetHoldTheInitialValues) {
  const hashref out = gatepin("c17/nx22"), inner = gatepin("c17/inst_1/ZN");
  struct Case {
    const char* what;
    int clocksstate;
    bool graph;
  };
  const Case cases[] = {
      {"clocks not marked", 0, false},
      {"clocks marked", 1, false},
      {"clocks marked, event graph", 1, true},
  };
  for (const Case& c : cases) {
    for (TimingTable* t : {&delaylongestgatepinhash, &delayshortestgatepinhash}) {
      SCOPED_TRACE(std::string(c.what) + (t->longest() ? ", setup" : ", hold"));
      init_delaygatepinhash(*t, 0, false);
      ASSERT_EQ(insert_gatepin_SDC_pinload(*t, out, 0.02), 0);
      t->write_loads(inner).total_load = 0.004;
      t->write_loads(inner).net_hpwl = 12.0;
      ASSERT_FALSE(t->has_record(inner));
      t->clocksstate = c.clocksstate;
      if (c.graph) eventgraph = std::make_unique<eventgraph_record>();
      reset_delaygatepinhash(*t, 0);
      eventgraph.reset();
      EXPECT_EQ(t->recordcount(), design[0].gatepins.count());
      EXPECT_EQ(t->loads(inner).total_load, 0.0);
      EXPECT_EQ(t->loads(inner).net_hpwl, 0.0);
      EXPECT_TRUE(t->loads(out).total_load == 0.0 && t->loads(out).rise_load == 0.0);
      ASSERT_TRUE(t->sdc(out));
      const delaygatepinhash_record& init = t->initial();
      design[0].gatepins.for_each([&](hashref g, const auto&) {
        if (g == out) return;
        ASSERT_TRUE(t->has_record(g));
        const delaygatepinhash_record& r = (*t)[g];
        EXPECT_EQ(r.rise_transition, init.rise_transition);
        EXPECT_EQ(r.fall_transition, init.fall_transition);
        EXPECT_EQ(r.rise_arrival, init.rise_arrival);
        EXPECT_EQ(r.fall_arrival, init.fall_arrival);
        EXPECT_EQ(r.rise_RAT, t->none());
        EXPECT_EQ(r.fall_RAT, t->none());
        EXPECT_EQ(r.rise_slack, t->none());
        EXPECT_EQ(r.fall_slack, t->none());
        EXPECT_TRUE(r.previous_rise_gatepin.none() && r.previous_fall_gatepin.none());
        EXPECT_TRUE(r.next_rise_gatepin.none() && r.next_fall_gatepin.none());
        EXPECT_TRUE(t->fanouts(g).zero());
        EXPECT_FALSE(t->sdc(g));
        EXPECT_EQ(t->arcdelay_count(r), 0u);
        EXPECT_EQ(r.constraint_flag, CONSTRAINT_NONE);
        EXPECT_EQ(r.false_path_bits, 0);
        EXPECT_EQ(r.constant_value, 'x');
        EXPECT_EQ(r.rise_from_fall, 0);
        EXPECT_EQ(r.fall_from_rise, 0);
        EXPECT_EQ(r.launch_edges, 0);
      });
      // A second reset finds every record and leaves them as they are.
      reset_delaygatepinhash(*t, 0);
      EXPECT_EQ(t->recordcount(), design[0].gatepins.count());
      EXPECT_EQ((*t)[inner].rise_RAT, t->none());
    }
  }
}

TEST_F(TimingTables, ResetKeepsUserConstraintsAndDropsPropagatedValues) {
  init_delaylongestgatepinhash(0);
  TimingTable& t = delaylongestgatepinhash;
  const hashref in = gatepin("c17/nx1"), out = gatepin("c17/nx22"), inner = gatepin("c17/inst_1/ZN"), queued = gatepin("c17/inst_2/ZN");
  const hashref bare = gatepin("c17/nx2");
  // An annotated input (input transition and delay), an annotated output (a load and its
  // required time), a pin with a record that holds only queue positions, a plain cell pin.
  ASSERT_EQ(insert_delaylongestgatepinhash_rise_transition(in, 0.2), 0);
  t[in].rise_arrival = 1.5;
  t[in].rise_RAT = 7.0;
  ASSERT_EQ(insert_gatepin_SDC_wireload_longest(out, 0.01), 0);
  t[out].rise_RAT = 8.0;
  t[out].rise_arrival = 3.0;
  init_gatepin_SDC_longest(queued)->delay_queue_index = 4;
  t[queued].false_path_bits = 3;
  t[queued].rise_arrival = 2.0;
  t[inner].rise_arrival = 2.5;
  t[inner].rise_slack = -1.0;
  t.write_loads(inner).total_load = 0.004;
  t.write_fanouts(inner).fanout_count = 2;
  t[inner].false_path_bits = 1;
  t[inner].constant_value = '1';
  t[inner].previous_rise_gatepin = in;
  // A top-level input without annotations, written by a walk.
  t[bare].rise_arrival = 0.5;
  t[bare].rise_transition = 0.1;
  t[bare].fall_RAT = 6.0;
  t.state = TABLE_REQUIRED;
  t.allpinsnegativeslack = -1.0;
  t.boolconstantsstate = 1;

  reset_delaylongestgatepinhash(0);
  EXPECT_EQ(t.state, TABLE_RESET);
  EXPECT_EQ(t.boolconstantsstate, 0);
  EXPECT_EQ(t.allpinsnegativeslack, DBL_MAX);
  // The annotated top-level input keeps its slews and arrivals but not its required times.
  EXPECT_EQ(t[in].rise_transition, 0.2);
  EXPECT_EQ(t[in].rise_arrival, 1.5);
  EXPECT_EQ(t[in].rise_RAT, DBL_MAX);
  // The annotated output keeps its required time and its record.
  ASSERT_TRUE(t.sdc(out));
  EXPECT_EQ(t.sdc(out)->wire_load, 0.01);
  EXPECT_EQ(t[out].rise_RAT, 8.0);
  EXPECT_EQ(t[out].rise_arrival, 3.0);
  // A record without user constraints is released, and the false-path bits with it.
  EXPECT_FALSE(t.sdc(queued));
  EXPECT_EQ(t[queued].false_path_bits, 0);
  EXPECT_EQ(t[queued].rise_arrival, 0.0);
  // A plain pin loses everything propagated but its predecessor links.
  EXPECT_EQ(t[inner].rise_arrival, 0.0);
  EXPECT_EQ(t[inner].rise_slack, DBL_MAX);
  EXPECT_EQ(t.loads(inner).total_load, 0.0);
  EXPECT_EQ(t.fanouts(inner).fanout_count, 0);
  EXPECT_EQ(t[inner].false_path_bits, 0);
  EXPECT_EQ(t[inner].constant_value, 'x');
  EXPECT_EQ(hashref(t[inner].previous_rise_gatepin), in);
  // An input without annotations loses its arrival, slew and required time alike.
  EXPECT_EQ(t[bare].rise_arrival, 0.0);
  EXPECT_EQ(t[bare].rise_transition, 0.0);
  EXPECT_EQ(t[bare].fall_RAT, DBL_MAX);
}

TEST_F(TimingTables, HoldResetUsesTheLowestDouble) {
  init_delayshortestgatepinhash(0);
  TimingTable& t = delayshortestgatepinhash;
  const hashref g = gatepin("c17/inst_1/ZN");
  t[g].rise_RAT = 1.0;
  t[g].fall_slack = 2.0;
  reset_delayshortestgatepinhash(0);
  EXPECT_EQ(t[g].rise_RAT, -DBL_MAX);
  EXPECT_EQ(t[g].fall_slack, -DBL_MAX);
}

// What a reset does to a clock-tree pin (flag -32) once clocks have been propagated.
TEST_F(TimingTables, ResetOfClockTreePins) {
  const hashref g = gatepin("c17/inst_1/ZN"), other = gatepin("c17/inst_2/ZN");
  hashref module;
  ASSERT_EQ(get_gatepin_module(0, g, module), 1);
  struct Case {
    const char* what;
    bool graph;
    std::vector<hashref> async;
    int expectflag;
    bool keepsarrival;
  };
  const Case cases[] = {
      {"no event graph: the clock network stays", false, {}, -32, true},
      {"event graph, no asynchronous modules", true, {}, -64, false},
      {"event graph, the pin's module declared", true, {module}, -64, false},
      {"event graph, other modules declared", true, {hashref{module.bucket, module.slot + 1}}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    init_delaylongestgatepinhash(0);
    TimingTable& t = delaylongestgatepinhash;
    t.clocksstate = 1;
    t[g].constraint_flag = CONSTRAINT_CLOCK_TREE;
    t[g].rise_arrival = 0.7;
    t[g].rise_RAT = 5.0;
    t[g].previous_rise_gatepin = other;
    t[other].constraint_flag = CONSTRAINT_ASYNC_GENERATED_CLOCK;
    if (c.graph) eventgraph = std::make_unique<eventgraph_record>();
    asyncmodules = c.async;
    reset_delaylongestgatepinhash(0);
    EXPECT_EQ(t[g].constraint_flag, c.expectflag);
    EXPECT_EQ(t[g].rise_arrival, c.keepsarrival ? 0.7 : 0.0);
    EXPECT_EQ(t[g].rise_RAT, DBL_MAX);
    // The previous links go with an event graph, unless cyclic slews keep them.
    EXPECT_EQ(t[g].previous_rise_gatepin.none(), c.graph);
    EXPECT_EQ(t[other].constraint_flag, CONSTRAINT_ASYNC_GENERATED_CLOCK);
    EXPECT_EQ(t.clocksstate, 1);
    eventgraph.reset();
  }
  pessimisticcyclicslewsNOprevannotation = 1;
  eventgraph = std::make_unique<eventgraph_record>();
  delaylongestgatepinhash[g].previous_rise_gatepin = other;
  reset_delaylongestgatepinhash(0);
  EXPECT_EQ(hashref(delaylongestgatepinhash[g].previous_rise_gatepin), other);
}

TEST_F(TimingTables, ClearReleasesTheTableAndTellsTheStructuresBesideIt) {
  static std::vector<std::pair<timing_analysis, TimingTableEvent>> events;
  static const bool registered = add_timing_table_listener([](TimingTable& t, TimingTableEvent e, int) {
    events.emplace_back(t.analysis(), e);
  });
  ASSERT_TRUE(registered);
  events.clear();
  // Without a table the structures beside it are still released and TNS is reset.
  delayshortestgatepinhash.allpinsnegativeslack = -2.0;
  clear_delayshortestgatepinhash(0);
  EXPECT_EQ(delayshortestgatepinhash.allpinsnegativeslack, DBL_MAX);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].second, TimingTableEvent::Clear);

  init_delaylongestgatepinhash(0);
  delaylongestgatepinhash.worstslack = gatepin("c17/nx22");
  delaylongestgatepinhash.clocksstate = 1;
  reset_delaylongestgatepinhash(0);
  clear_delaylongestgatepinhash(0);
  EXPECT_FALSE(delaylongestgatepinhash.exists());
  EXPECT_TRUE(delaylongestgatepinhash.worstslack.none());
  EXPECT_EQ(delaylongestgatepinhash.clocksstate, 0);
  const std::vector<std::pair<timing_analysis, TimingTableEvent>> expected = {
      {ANALYSIS_SHORTEST, TimingTableEvent::Clear},
      {ANALYSIS_LONGEST, TimingTableEvent::Init},
      {ANALYSIS_LONGEST, TimingTableEvent::Reset},
      {ANALYSIS_LONGEST, TimingTableEvent::Clear}};
  EXPECT_EQ(events, expected);
}

// An edit that deepens a gatepin bucket grows the table; a deleted gatepin leaves a hole that
// walks step over to the pins behind it.
TEST_F(TimingTables, GrowsWithTheGatepinTableAndWalksPastHoles) {
  init_delaylongestgatepinhash(0);
  TimingTable& t = delaylongestgatepinhash;
  const std::vector<std::string> names = same_bucket_names("c17/extra_", gatepinnum(0), 6);
  std::vector<hashref> added;
  for (const std::string& n : names) {
    hashref g;
    ASSERT_EQ(insert_gatepin(0, n, g, 1), 0);
    added.push_back(g);
  }
  const uint64_t b = added[0].bucket;
  ASSERT_GE(design[0].gatepins.depth(b), 6);
  for (hashref g : added) {
    ASSERT_TRUE(t.in_range(g));
    EXPECT_EQ(std::as_const(t)[g].rise_RAT, DBL_MAX);
  }
  // Delete the first of them: the ones behind it are still reset and listed.
  ASSERT_EQ(delete_gatepin(0, names[0]), 0);
  const hashref last = added.back();
  t[last].rise_arrival = 4.0;
  t[last].constraint_flag = -1;
  reset_delaylongestgatepinhash(0);
  EXPECT_EQ(t[last].rise_arrival, 0.0);
  const std::string out = dump(t);
  EXPECT_TRUE(contains(out, "Constrained Gatepins (Rise/Fall or Both) (1):\n"));
  EXPECT_TRUE(contains(out, names.back() + ".\n"));
  EXPECT_FALSE(contains(out, names[0] + ","));
}

TEST_F(TimingTables, ResetAndClearOfAnotherStepsTableLeaveItsPinsAlone) {
  // A design in step 1 too; a table built for step 0 is rebuilt when step 1 is reset.
  ASSERT_EQ(load("tau2015/c17.v", 1).status, TCL_OK);
  init_delaylongestgatepinhash(0);
  reset_delaylongestgatepinhash(1);
  EXPECT_EQ(delaylongestgatepinhash.step(), 1);
  clear_timing_designdata(0);
  EXPECT_TRUE(delaylongestgatepinhash.exists());
  clear_timing_designdata(1);
  EXPECT_FALSE(delaylongestgatepinhash.exists());
}

TEST_F(TimingTables, PartialResetSkipsSpecialPins) {
  init_delaylongestgatepinhash(0);
  TimingTable& t = delaylongestgatepinhash;
  const hashref plain = gatepin("c17/inst_1/ZN"), clock = gatepin("c17/inst_2/ZN");
  for (hashref g : {plain, clock}) {
    t[g].rise_arrival = t[g].fall_transition = 1.0;
    t[g].rise_from_fall = 1;
    t.write_fanouts(g).processed_fanouts = 3;
    t[g].rise_RAT = 6.0;
  }
  t[clock].constraint_flag = CONSTRAINT_CLOCK_TREE;
  reset_delaylongestgatepinhash_delays_slews(0);
  EXPECT_EQ(t[plain].rise_arrival, 0.0);
  EXPECT_EQ(t[plain].fall_transition, 0.0);
  EXPECT_EQ(t[plain].rise_from_fall, 0);
  EXPECT_EQ(t.fanouts(plain).processed_fanouts, 0);
  EXPECT_EQ(t[plain].rise_RAT, 6.0);
  EXPECT_EQ(t[clock].rise_arrival, 1.0);
  EXPECT_EQ(t.fanouts(clock).processed_fanouts, 3);
}

TEST_F(TimingTables, TopLevelOutputsTakeTheTimingOfTheirDrivers) {
  init_delaylongestgatepinhash(0);
  TimingTable& t = delaylongestgatepinhash;
  const hashref d22 = gatepin("c17/inst_5/ZN"), p22 = gatepin("c17/nx22");
  const hashref d23 = gatepin("c17/inst_4/ZN"), p23 = gatepin("c17/nx23");
  t[d22] = delaygatepinhash_record{};
  t[d22].rise_arrival = 1.25;
  t[d22].fall_arrival = 1.5;
  t[d22].rise_transition = 0.1;
  t[d22].fall_transition = 0.2;
  t[d22].constraint_flag = 1;
  t[p22].constraint_flag = 1;
  t[p22].rise_from_fall = 1;
  t[d23].constraint_flag = 3;
  t[p23].constraint_flag = 3;
  std::string out;
  int rc = 1;
  out = captured([&] { rc = insert_toplevel_POs_to_delaylongestgatepinhash(0); });
  EXPECT_EQ(rc, 0) << out;
  EXPECT_EQ(t[p22].rise_arrival, 1.25);
  EXPECT_EQ(t[p22].fall_arrival, 1.5);
  EXPECT_EQ(t[p22].rise_transition, 0.1);
  EXPECT_EQ(t[p22].fall_transition, 0.2);
  EXPECT_EQ(hashref(t[p22].previous_rise_gatepin), d22);
  EXPECT_EQ(hashref(t[p22].previous_fall_gatepin), d22);
  EXPECT_EQ(t[p22].rise_from_fall, 0);
  EXPECT_EQ(t[p22].constraint_flag, 1);
  // Only 1 on both sides stays 1: a port flag of 3 becomes 0.
  EXPECT_EQ(t[p23].constraint_flag, 0);
  // Without a table nothing is copied.
  clear_delayshortestgatepinhash(0);
  EXPECT_EQ(insert_toplevel_POs_to_delayshortestgatepinhash(0), -1);
}

TEST_F(TimingTables, FanoutCountersOfReachedPinsAndTheMissingPinExit) {
  init_delaylongestgatepinhash(0);
  init_gatepinhashv(0);
  TimingTable& t = delaylongestgatepinhash;
  hashref c1, c2;
  ASSERT_EQ(get_componenthash_indices("c17/inst_1", c1, 0), 1);
  ASSERT_EQ(get_componenthash_indices("c17/inst_2", c2, 0), 1);
  const hashref a1 = gatepin("c17/inst_1/A1"), a2 = gatepin("c17/inst_2/A2");
  t.write_fanouts(a1).processed_fanouts = 2;
  t.write_fanouts(a2).processed_fanouts = 5;
  // Library pins of NAND2_X1 by name.
  const auto& pins = library.libhash[design[0].components[c1].libcell].pins;
  int ia1 = -1, ia2 = -1;
  for (size_t i = 0; i < pins.size(); ++i) {
    if (pins[i].name == "A1") ia1 = int(i);
    if (pins[i].name == "A2") ia2 = int(i);
  }
  hashref_list components;
  components.push_back(c1);
  components.push_back(c2);
  components.push_back(hashref{});
  EXPECT_EQ(reinit_successors_list_visited_flags_longest(components, {ia1, ia2, 0}, 0), 0);
  EXPECT_EQ(t.fanouts(a1).processed_fanouts, 0);
  EXPECT_EQ(t.fanouts(a2).processed_fanouts, 0);
  // A pin that is not there: the error line, and the analysis is discarded.
  ASSERT_EQ(delete_gatepin(0, "c17/inst_2/A2"), 0);
  int rc = 0;
  const std::string out =
      captured([&] { rc = reinit_successors_list_visited_flags_longest(components, {ia1, ia2, 0}, 0); });
  EXPECT_EQ(rc, -1);
  EXPECT_TRUE(contains(out, "ERROR: Cannot Find Reachable Component Input Gatepin c17/inst_2/A2.\n")) << out;
  EXPECT_FALSE(t.exists());
  EXPECT_FALSE(gatepinhashv.exists());
}

// The fan-out counts read what was last written whether the table keeps an entry per pin (while
// the walks run) or only the pins not at zero: each change of form keeps every count, a gatepin
// added by an edit included, and a reset clears them in either form but on the clock network it
// keeps.
TEST_F(TimingTables, FanoutCountsKeepTheirValuesInEitherForm) {
  for (const bool dense : {false, true}) {
    SCOPED_TRACE(dense ? "an entry per pin" : "only the counts not at zero");
    init_delaylongestgatepinhash(0);
    TimingTable& t = delaylongestgatepinhash;
    const hashref a = gatepin("c17/inst_1/ZN"), b = gatepin("c17/inst_1/A1"), zeroed = gatepin("c17/inst_2/ZN");
    const hashref clock = gatepin("c17/inst_4/ZN");
    if (dense) t.dense_fanouts();
    hashref added;
    ASSERT_EQ(insert_gatepin(0, dense ? "c17/extra_dense" : "c17/extra_sparse", added, 1), 0);
    t.write_fanouts(a) = fanout_counts{2, 3};
    t.write_fanouts(b).fanout_count = 1;
    t.write_fanouts(added).processed_fanouts = 4;
    t.write_fanouts(clock) = fanout_counts{1, 1};
    t.write_fanouts(zeroed) = fanout_counts{5, 5};
    t.write_fanouts(zeroed) = fanout_counts{};
    t.clear_fanouts(b);
    t.write_fanouts(b).fanout_count = 1;
    auto expect_counts = [&](const char* when) {
      SCOPED_TRACE(when);
      EXPECT_EQ(t.fanouts(a).processed_fanouts, 2);
      EXPECT_EQ(t.fanouts(a).fanout_count, 3);
      EXPECT_EQ(t.fanouts(b).processed_fanouts, 0);
      EXPECT_EQ(t.fanouts(b).fanout_count, 1);
      EXPECT_EQ(t.fanouts(added).processed_fanouts, 4);
      EXPECT_EQ(t.fanouts(added).fanout_count, 0);
      EXPECT_EQ(t.fanouts(clock).fanout_count, 1);
      EXPECT_TRUE(t.fanouts(zeroed).zero());
      EXPECT_TRUE(t.fanouts(gatepin("c17/inst_3/ZN")).zero());
    };
    expect_counts("as written");
    t.sparse_fanouts();
    expect_counts("kept where not zero");
    t.dense_fanouts();
    expect_counts("an entry per pin again");
    t.sparse_fanouts();
    t.clocksstate = 1;
    t[clock].constraint_flag = CONSTRAINT_CLOCK_TREE;
    if (dense) t.dense_fanouts();
    reset_delaylongestgatepinhash(0);
    for (hashref g : {a, b, added, zeroed}) EXPECT_TRUE(t.fanouts(g).zero());
    EXPECT_EQ(t.fanouts(clock).processed_fanouts, 1);
    EXPECT_EQ(t.fanouts(clock).fanout_count, 1);
  }
}

TEST_F(TimingTables, ErrorExitsDiscardTheirAnalysisOnly) {
  init_delaylongestgatepinhash(0);
  init_delayshortestgatepinhash(0);
  // A null format changes nothing.
  EXPECT_EQ(gatepin_error_longest(0, nullptr), 0);
  EXPECT_TRUE(delaylongestgatepinhash.exists());
  init_gatepinhashv(0);
  int rc = 0;
  const std::string out = captured([&] { rc = gatepin_error_shortest(0, "ERROR: Cannot Find PI Gatepin %s.\n", "c17/x"); });
  EXPECT_EQ(rc, -1);
  EXPECT_TRUE(contains(out, "ERROR: Cannot Find PI Gatepin c17/x.\n"));
  EXPECT_FALSE(delayshortestgatepinhash.exists());
  EXPECT_FALSE(gatepinhashv.exists());
  EXPECT_TRUE(delaylongestgatepinhash.exists());
}

TEST_F(TimingTables, ConstraintFlagDump) {
  EXPECT_EQ(dump(delaylongestgatepinhash), "");
  init_delaylongestgatepinhash(0);
  TimingTable& t = delaylongestgatepinhash;
  t[gatepin("c17/nx1")].constraint_flag = 1;
  t[gatepin("c17/nx7")].constraint_flag = -1;
  t[gatepin("c17/inst_1/ZN")].constraint_flag = CONSTRAINT_CLOCK_TREE;
  const std::string out = dump(t);
  const std::string divider(38, '-');
  EXPECT_EQ(out.rfind(divider + "\nDumping gatepins, classified by their isconstrained flag:\n" + divider + "\n", 0), 0u)
      << out;
  // Empty groups are left out; a flag of -1 counts as constrained; the group order is fixed.
  EXPECT_FALSE(contains(out, "Asynchronous"));
  const size_t clock = out.find("Clock Tree Gatepins (1):\n" + divider + "\nc17/inst_1/ZN.\n");
  const size_t unconstrained = out.find("Unconstrained Gatepins (");
  const size_t constrained = out.find("Constrained Gatepins (Rise/Fall or Both) (2):\n");
  ASSERT_NE(clock, std::string::npos) << out;
  ASSERT_NE(unconstrained, std::string::npos);
  ASSERT_NE(constrained, std::string::npos);
  EXPECT_LT(clock, unconstrained);
  EXPECT_LT(unconstrained, constrained);
  EXPECT_TRUE(contains(out.substr(constrained), ", ")) << out;
}

}  // namespace

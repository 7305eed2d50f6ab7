// Local timing: the window round one component (the drivers of its inputs, the component and N
// levels of fan-out), timed again from the values outside it. With the stand-in cell delay every
// arrival is computed by hand; on s27 with the real delay calculation, timing a window of an
// analysed design again without the zero start changes no arrival or slew.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "propagation_session.h"
#include "tau2015_session.h"
#include "timing/graph/incremental_queues.h"
#include "timing/propagation/clock_propagation.h"
#include "timing/propagation/forward_propagation.h"
#include "timing/propagation/local_timing.h"

namespace {

// u1 drives u2 and u3 (reconvergence at u3); u0 gives u1's input an arrival of its own.
const char* kLocal = R"(module top (a, b, c, y, z);
input a, b, c;
output y, z;
wire n0, n1, n2, n3, n4;
BUFX2 u0 (.A(a), .Y(n0));
NAND2X1 u1 (.A(n0), .B(b), .Y(n1));
INVX1 u2 (.A(n1), .Y(n2));
NAND2X1 u3 (.A(n2), .B(n1), .Y(n3));
BUFX2 u4 (.A(n3), .Y(n4));
BUFX2 u5 (.A(n4), .Y(y));
BUFX2 u6 (.A(c), .Y(z));
endmodule
)";

class LocalTiming : public PropagationSession {
 protected:
  void SetUp() override {
    PropagationSession::SetUp();
    ASSERT_EQ(load_text(kLocal).status, TCL_OK);
    std::string out = captured([&] {
      if (propagate_clocks_longest(0, 0, 1) == 0) propagate_delay_longest_BFS(0, 0);
    });
    ASSERT_EQ(rec("top/u5/Y").rise_arrival, 6.0) << out;
  }
  local_timing_window local(const std::string& name, int levels, bool zerostart, std::string* out = nullptr) {
    local_timing_window w;
    const std::string text = captured(
        [&] { get_local_timing_analysis(delaylongestgatepinhash, component(name), levels, w, zerostart, 0, 0); });
    if (out) *out = text;
    return w;
  }
  static std::vector<std::string> names(const hashref_list& list) {
    std::vector<std::string> v;
    for (hashref g : list) v.push_back(g.none() ? "" : design[0].gatepins.name(g).substr(4));
    return v;
  }
};

TEST_F(LocalTiming, OneLevelWindowWithZeroStart) {
  stand_in_delays()["top/u2"] = 5.0;
  const local_timing_window w = local("top/u2", 1, true);
  EXPECT_EQ(names(w.gatepins),
            (std::vector<std::string>{"u1/Y", "u1/A", "u1/B", "u2/A", "u3/B", "u2/Y", "u3/A", ""}));
  EXPECT_EQ(names(w.endpoints), (std::vector<std::string>{"u3/Y", ""}));
  ASSERT_EQ(w.copies.size(), w.gatepins.size() - 1);
  ASSERT_EQ(w.endcopies.size(), 1u);
  // Before: u0/Y 1, u1/Y 2, u2/Y 3, u3/Y 4, u4/Y 5. The driver inputs start from 0, so u1/Y is
  // 1; u2 now takes 5; u3/Y waits for u3/A (6); u4 is beyond the window and keeps its value.
  struct Case {
    const char* pin;
    double now, before;
  };
  const Case cases[] = {{"top/u1/A", 0, 1}, {"top/u1/Y", 1, 2}, {"top/u3/B", 1, 2}, {"top/u2/Y", 6, 3},
                        {"top/u3/A", 6, 3}, {"top/u3/Y", 7, 4}, {"top/u4/A", 4, 4}};
  for (const Case& c : cases) EXPECT_EQ(rec(c.pin).rise_arrival, c.now) << c.pin;
  for (size_t i = 0; i + 1 < w.gatepins.size(); ++i)
    for (const Case& c : cases)
      if (design[0].gatepins.name(w.gatepins[i]) == c.pin) {
        EXPECT_EQ(w.copies[i].rise_arrival, c.before) << c.pin;
      }
  EXPECT_EQ(w.endcopies[0].rise_arrival, 4.0);
  EXPECT_TRUE(delay_incremental_queue(delaylongestgatepinhash).empty());
  // The start marks are gone again: u1's inputs keep their own predecessors.
  EXPECT_EQ(hashref(rec("top/u1/A").previous_rise_gatepin), gatepin("top/u0/Y"));
  EXPECT_EQ(hashref(rec("top/u1/B").previous_rise_gatepin), gatepin("top/b"));
}

TEST_F(LocalTiming, ReconvergenceListsTheOutputTwiceAndRestoringUndoesTheCall) {
  const std::vector<double> before = timing_values(delaylongestgatepinhash);
  stand_in_delays()["top/u1"] = 3.0;
  std::string out;
  const local_timing_window w = local("top/u1", 2, false, &out);
  // u3 is reached from u1 directly (level 1) and through u2 (level 2): annotated once.
  EXPECT_EQ(names(w.gatepins), (std::vector<std::string>{"u0/Y", "u0/A", "u1/A", "u1/Y", "u2/A", "u3/B", "u2/Y",
                                                         "u3/A", "u3/Y", "u4/A", ""}));
  EXPECT_EQ(names(w.endpoints), (std::vector<std::string>{"u3/Y", "u4/Y", ""}));
  EXPECT_NE(out.find("WARNING: Gatepin top/u3/Y is part of a local cycle within the local circuit segment. It will "
                     "NOT be annotated again."),
            std::string::npos)
      << out;
  EXPECT_EQ(rec("top/u3/Y").rise_arrival, 6.0);  // u0 1, u1 4, u2 5, u3 6
  EXPECT_EQ(rec("top/u4/Y").rise_arrival, 7.0);
  EXPECT_EQ(rec("top/u5/A").rise_arrival, 5.0);  // beyond the last level
  // Every copy, the repeated u3/Y included, holds the values from before the call.
  EXPECT_EQ(w.endcopies[0].rise_arrival, 4.0);
  restore_gatepins_timing_values_longest(w.gatepins, w.copies);
  restore_gatepins_timing_values_longest(w.endpoints, w.endcopies);
  EXPECT_EQ(timing_values(delaylongestgatepinhash), before);
}

TEST_F(LocalTiming, RefusalsAndPortDrivenInputs) {
  const std::vector<double> before = timing_values(delaylongestgatepinhash);
  std::string out;
  local_timing_window w = local("top/u1", 0, true, &out);
  EXPECT_NE(out.find("ERROR: Levels Specified must be greater than 0."), std::string::npos);
  EXPECT_TRUE(w.gatepins.empty() && w.endpoints.empty());
  EXPECT_EQ(timing_values(delaylongestgatepinhash), before);
  // u6's input is driven by a top-level port: no backward driver; a queue left by someone else
  // is gone afterwards.
  insert_delay_incremental_queue_element(delaylongestgatepinhash, gatepin("top/u4/A"), 1, 1, 1, 1, 1, -1, 0);
  w = local("top/u6", 1, true);
  EXPECT_EQ(names(w.gatepins), (std::vector<std::string>{"u6/Y", "z", ""}));
  EXPECT_EQ(names(w.endpoints), (std::vector<std::string>{}));
  EXPECT_TRUE(delay_incremental_queue(delaylongestgatepinhash).empty());
}

TEST_F(LocalTiming, Command) {
  struct Case {
    const char* args;
    int status;
    const char* text;
  };
  const Case cases[] = {
      {"top/u2 -corner 0", TCL_ERROR, "wrong # args"},
      {"top/u2 -corner 0 -longest -shortest", TCL_ERROR, "wrong # args"},
      {"top/u2 -corner x -longest", TCL_ERROR, "ERROR: Invalid Corner Number."},
      {"top/u2 -corner 1 -longest", TCL_ERROR, "ERROR: Invalid Corner Number."},
      {"top/u2 -corner 0 -longest -forwardlevels 0", TCL_ERROR, "ERROR: Forward Levels must be greater than 0."},
      {"top/u2 -corner 0 -longest -forwardlevels x", TCL_ERROR, "ERROR: Invalid Forward Levels Number."},
      {"top/nothere -corner 0 -longest", TCL_ERROR, "ERROR: Specified Component top/nothere, does not exist!"},
      {"top/u2 -corner 0 neither", TCL_OK, ""},
      {"top/u2 -corner 0 -longest", TCL_OK, "INFO: Index: 6, Gatepin top/u3/A"},
      {"top/u2 -corner 0 -longest -forwardlevels 2", TCL_OK, "INFO: Index: 0, Endpoint Gatepin top/u4/Y"},
  };
  for (const Case& c : cases) {
    const Result r = run(std::string("get_local_timing ") + c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE((r.out + result()).find(c.text), std::string::npos) << c.args << "\n" << r.out << result();
  }
  // Each touched gatepin is printed with its saved values.
  const Result r = run("get_local_timing top/u2 -corner 0 -longest");
  EXPECT_NE(r.out.find("Gatepin: top/u2/Y"), std::string::npos) << r.out;
}

class LocalTimingS27 : public Tau2015Session {};

TEST_F(LocalTimingS27, WindowOfAnAnalysedDesignComesOutUnchanged) {
  ASSERT_TRUE(load_tau("s27"));
  analyse_as_reference(delaylongestgatepinhash, "s27", 0);
  std::vector<double> before;
  auto values = [&] {
    std::vector<double> v;
    design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>&) {
      const delaygatepinhash_record& r = delaylongestgatepinhash[g];
      v.insert(v.end(), {r.rise_arrival, r.fall_arrival, r.rise_transition, r.fall_transition});
    });
    return v;
  };
  before = values();
  int windows = 0;
  design[0].components.for_each([&](hashref c, const auto&) {
    local_timing_window w;
    captured([&] { get_local_timing_analysis(delaylongestgatepinhash, c, 2, w, false, 0, 0); });
    windows += !w.gatepins.empty();
    const std::vector<double> after = values();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
      ASSERT_NEAR(after[i], before[i], 1e-12) << design[0].components.name(c) << " value " << i;
  });
  EXPECT_GT(windows, 10);
}

}  // namespace

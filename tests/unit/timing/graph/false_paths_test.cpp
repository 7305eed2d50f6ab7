// False paths: the request records, the forward walk in its three modes (with the candidate
// marks the driver would have left), a 40-stage reconvergent ladder, and the reports.
#include <gtest/gtest.h>

#include <string>

#include "../../test_files.h"
#include "timing_session.h"
#include "timing/graph/bfs_frontiers.h"
#include "timing/graph/false_paths.h"
#include "timing/graph/levels.h"
#include "timing/graph/timing_clear.h"
#include "timing/graph/timing_tables.h"

namespace {

const char* kChain = R"(module top (a, y);
input a;
output y;
wire n0, n1, n2;
BUF_X1 s (.A(a), .Z(n0));
INV_X1 u1 (.A(n0), .ZN(n1));
INV_X1 u2 (.A(n1), .ZN(n2));
INV_X1 u3 (.A(n2), .ZN(y));
endmodule
)";

class FalsePaths : public TimingSession {
 protected:
  void SetUp() override {
    clear_all_timing_data();
    TimingSession::SetUp();
  }
  void TearDown() override {
    clear_all_timing_data();
    TimingSession::TearDown();
  }
  uint8_t& word(const std::string& pin) { return delaylongestgatepinhash[gatepin("top/" + pin)].false_path_bits; }
  // Runs the forward walk from the given start pins.
  std::string walk(const std::vector<std::string>& starts, bool through, bool to, int* rc = nullptr) {
    for (const std::string& s : starts) {
      const hashref g = gatepin("top/" + s);
      insert_successoroutputgatepin(g.bucket, g.slot);
    }
    int status = 0;
    std::string out = captured([&] { status = forward_BFS_falsepath_candidates_longest(through, to, 0); });
    if (rc) *rc = status;
    return out;
  }
};

TEST_F(FalsePaths, RequestRecords) {
  falsepath_requests* setup = &falsepathrequestslongest;
  allocate_false_path_request(setup);
  allocate_false_path_request(nullptr);  // nothing
  ASSERT_EQ(setup->size(), 1u);
  EXPECT_EQ((*setup)[0].active, 1);
  insert_false_path_request_from_gatepin(setup, 0, 3, 1, FROM_CANDIDATE_RISE);
  insert_false_path_request_through_gatepin(setup, 0, 4, 0, THROUGH_CANDIDATE_FALL);
  insert_false_path_request_to_gatepin(setup, 0, 5, 2, TO_CANDIDATE_RISE | TO_CANDIDATE_FALL);
  insert_false_path_request_to_gatepin(setup, 1, 5, 2, 0);  // beyond the count
  falsepath_requests other(1);
  insert_false_path_request_to_gatepin(&other, 0, 5, 2, 0);  // not a request array
  EXPECT_TRUE(other[0].to.empty());
  EXPECT_EQ((*setup)[0].from.size(), 1u);
  EXPECT_EQ((*setup)[0].through.size(), 1u);
  ASSERT_EQ((*setup)[0].to.size(), 1u);
  EXPECT_EQ((*setup)[0].to[0].gatepin, (hashref{5, 2}));
  clear_false_path_request(setup, 0);
  EXPECT_EQ((*setup)[0].active, 0);
  EXPECT_TRUE((*setup)[0].to.empty());
  remove_false_path_request_from_list_tail(setup);
  EXPECT_TRUE(setup->empty());
  EXPECT_EQ(setup->capacity(), 0u);
  // Clearing the setup table (even when there is none) takes the setup requests, not the hold ones.
  allocate_false_path_request(setup);
  allocate_false_path_request(&falsepathrequestsshortest);
  clear_delaylongestgatepinhash(0);
  EXPECT_TRUE(falsepathrequestslongest.empty());
  EXPECT_EQ(falsepathrequestsshortest.size(), 1u);
  clear_false_path_requests_list(&falsepathrequestsshortest);
  EXPECT_TRUE(falsepathrequestsshortest.empty());
}

TEST_F(FalsePaths, WordNames) {
  const std::pair<int, const char*> cases[] = {
      {1, "false_rise"},
      {2, "false_fall"},
      {3, "false_all"},
      {4, "false_rise_from_candidate"},
      {8, "false_fall_from_candidate"},
      {12, "false_all_from_candidate"},
      {16, "false_rise_through_candidate"},
      {32, "false_fall_through_candidate"},
      {48, "false_all_through_candidate"},
      {64, "false_rise_to_candidate"},
      {128, "false_fall_to_candidate"},
      {192, "false_all_to_candidate"},
      {5, "-"},
      {0, "-"},
  };
  for (const auto& [bits, text] : cases) EXPECT_EQ(captured([&] { dump_false_path_type(bits); }), text) << bits;
}

TEST_F(FalsePaths, ForwardWalkModes) {
  ASSERT_EQ(load_text(kChain).status, TCL_OK);
  init_delaylongestgatepinhash(0);
  // From and to only: the first pin with both to-candidate marks becomes false and ends the walk.
  word("u2/A") = TO_CANDIDATE_RISE | TO_CANDIDATE_FALL;
  word("u3/A") = TO_CANDIDATE_RISE | TO_CANDIDATE_FALL;
  std::string out = walk({"s/Z"}, false, true);
  EXPECT_TRUE(contains(out, "INFO: Initiating False Paths Forward BFS"));
  EXPECT_TRUE(contains(out, "DEBUG: Reachable Component Input Gatepin is top/u1/A\n"));
  EXPECT_EQ(word("u1/A"), 0);
  EXPECT_EQ(word("u2/A"), FALSE_RISE | FALSE_FALL);
  EXPECT_EQ(word("u3/A"), TO_CANDIDATE_RISE | TO_CANDIDATE_FALL);
  EXPECT_FALSE(contains(out, "top/u3/A"));
  EXPECT_TRUE(bfsfrontiers.current.empty() && bfsfrontiers.next.empty());

  // Through and to: a pin that is both for the rise edge only is false for rise, and the walk
  // goes on through its cell.
  init_delaylongestgatepinhash(0);
  word("u1/A") = THROUGH_CANDIDATE_RISE | TO_CANDIDATE_RISE | TO_CANDIDATE_FALL;
  word("u2/A") = THROUGH_CANDIDATE_FALL | TO_CANDIDATE_FALL;
  word("u3/A") = THROUGH_CANDIDATE_RISE;
  walk({"s/Z"}, true, true);
  EXPECT_EQ(word("u1/A"), FALSE_RISE | TO_CANDIDATE_FALL);
  EXPECT_EQ(word("u2/A"), FALSE_FALL);
  EXPECT_EQ(word("u3/A"), THROUGH_CANDIDATE_RISE);  // no to-candidate mark
  // Through only: through-candidates are enough, and their to marks go too.
  init_delaylongestgatepinhash(0);
  word("u1/A") = THROUGH_CANDIDATE_RISE | TO_CANDIDATE_RISE;
  word("u3/A") = THROUGH_CANDIDATE_FALL;
  walk({"s/Z"}, true, false);
  EXPECT_EQ(word("u1/A"), FALSE_RISE);
  EXPECT_EQ(word("u3/A"), FALSE_FALL);
  // The candidates of one application go; the false bits stay.
  word("u2/A") = FROM_CANDIDATE_RISE | THROUGH_CANDIDATE_FALL | FALSE_FALL;
  invalidate_false_path_candidates(delaylongestgatepinhash, 0);
  EXPECT_EQ(word("u2/A"), FALSE_FALL);

  // A start pin that is a top-level input is not expanded.
  init_delaylongestgatepinhash(0);
  word("s/A") = TO_CANDIDATE_RISE | TO_CANDIDATE_FALL;
  out = walk({"a"}, false, true);
  EXPECT_EQ(word("s/A"), TO_CANDIDATE_RISE | TO_CANDIDATE_FALL);
  EXPECT_FALSE(contains(out, "DEBUG:"));
}

// n_i fans out to two buffers that an AND joins again: 2^40 paths from the start to the end.
// Walked once per path this never ends; each gatepin is expanded once.
TEST_F(FalsePaths, ReconvergentLadderIsWalkedOncePerPin) {
  const int stages = 40;
  std::string v = "module top (a, y);\ninput a;\noutput y;\n";
  for (int i = 0; i <= stages; ++i) v += "wire n" + std::to_string(i) + ", l" + std::to_string(i) + ", r" + std::to_string(i) + ";\n";
  v += "BUF_X1 s (.A(a), .Z(n0));\n";
  for (int i = 0; i < stages; ++i) {
    const std::string k = std::to_string(i), n = std::to_string(i + 1);
    v += "BUF_X1 p" + k + " (.A(n" + k + "), .Z(l" + k + "));\n";
    v += "BUF_X1 q" + k + " (.A(n" + k + "), .Z(r" + k + "));\n";
    v += "AND2_X1 m" + k + " (.A1(l" + k + "), .A2(r" + k + "), .ZN(n" + n + "));\n";
  }
  v += "BUF_X1 e (.A(n" + std::to_string(stages) + "), .Z(y));\nendmodule\n";
  ASSERT_EQ(load_text(v).status, TCL_OK);
  init_delaylongestgatepinhash(0);
  // The driver marked the whole cone as through-candidates for the rise edge only, so no pin
  // becomes false for both edges and the walk runs to the end.
  design[0].gatepins.for_each([&](hashref g, const auto&) { delaylongestgatepinhash[g].false_path_bits = THROUGH_CANDIDATE_RISE; });
  const double t0 = thread_cpu_seconds();
  int rc = -1;
  const std::string out = walk({"s/Z"}, true, false, &rc);
  const double seconds = thread_cpu_seconds() - t0;
  ASSERT_EQ(rc, 0);
  EXPECT_LT(seconds, cpu_bound(1.0));
  for (int i = 0; i < stages; ++i)
    for (const std::string& pin : {"p" + std::to_string(i) + "/A", "m" + std::to_string(i) + "/A1", "m" + std::to_string(i) + "/A2"})
      EXPECT_EQ(word(pin), FALSE_RISE) << pin;
  EXPECT_EQ(word("e/A"), FALSE_RISE);
  EXPECT_EQ(word("s/A"), THROUGH_CANDIDATE_RISE);  // behind the start
  // Each input pin was reached once per driver expansion: one line each.
  size_t lines = 0;
  for (size_t at = out.find("DEBUG: Reachable"); at != std::string::npos; at = out.find("DEBUG: Reachable", at + 1)) ++lines;
  EXPECT_EQ(lines, size_t(4 * stages + 1));
}

TEST_F(FalsePaths, Reports) {
  ASSERT_EQ(load_text(kChain).status, TCL_OK);
  init_delaylongestgatepinhash(0);
  std::string out = captured([] { dump_false_path_request_gatepins(delaylongestgatepinhash, 0, 0); });
  EXPECT_TRUE(contains(out, "No False Paths Found!"));
  falsepath_requests* setup = &falsepathrequestslongest;
  allocate_false_path_request(setup);
  const hashref s = gatepin("top/s/Z"), u2 = gatepin("top/u2/A"), y = gatepin("top/y");
  insert_false_path_request_from_gatepin(setup, 0, s.bucket, s.slot, FROM_CANDIDATE_RISE | FROM_CANDIDATE_FALL);
  insert_false_path_request_through_gatepin(setup, 0, u2.bucket, u2.slot, THROUGH_CANDIDATE_FALL);
  insert_false_path_request_to_gatepin(setup, 0, y.bucket, y.slot, TO_CANDIDATE_RISE);
  out = captured([&] { dump_false_path_requests(setup, 0); });
  EXPECT_TRUE(contains(out, "INFO: False Paths Request 0:\n"));
  EXPECT_TRUE(contains(out, "From:\ntop/s/Z r/f\nThrough:\ntop/u2/A f\nTo:\ntop/y r\n")) << out;
  EXPECT_TRUE(captured([] { dump_false_path_requests(&falsepathrequestsshortest, 0); }).empty());

  word("u1/A") = FALSE_RISE | FALSE_FALL;
  word("u2/A") = THROUGH_CANDIDATE_RISE | TO_CANDIDATE_RISE | TO_CANDIDATE_FALL;
  out = captured([] { dump_false_path_gatepins(delaylongestgatepinhash, 0); });
  EXPECT_TRUE(contains(out, "Dumping all False Path gatepins: (false path type)(constant value)\n"));
  EXPECT_TRUE(contains(out, "top/u1/A (3)(x)")) << out;
  EXPECT_TRUE(contains(out, "top/u2/A (d0)(x)"));
  EXPECT_TRUE(out.find(".\n") != std::string::npos);
  out = captured([] { dump_delaygatepinhash_false_paths_info(delaylongestgatepinhash, 0); });
  EXPECT_TRUE(contains(out, "Gatepin top/u1/A\nFalse Rise\nFalse Fall\nFalse All\n"));
  EXPECT_TRUE(contains(out, "Gatepin top/u2/A\nFalse Rise Through Candidate\nFalse Rise To Candidate\n"
                            "False Fall To Candidate\nFalse All To Candidate\n"));
}

}  // namespace

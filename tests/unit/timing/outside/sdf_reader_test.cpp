// The SDF reader: the values it keeps of an INTERCONNECT entry, the TIMESCALE forms it accepts
// and scales by, what it refuses (with nothing stored), the first-block rule, annotation onto a
// netlist's own table (delay arrays made, side tables grown), whole long lines, files written by
// this system's SDF writer and by the reference analyser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "outside_session.h"
#include "../../../common/shared_data.h"
#include "../../io/real_designs.h"
#include "timing/graph/timing_clear.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/sdf_writer.h"
#include "shell/shell_state.h"
#include "timing/outside/sdf_reader.h"

namespace {

class SdfReader : public OutsideSession {
 protected:
  Read load(const std::string& text, int step = 0) { return load_with(processSDF, text_file("t.sdf", text), step); }
};

// A file with one cell whose interconnect block holds `entries`, after `timescale`.
std::string sdf(const std::string& entries, const std::string& timescale = "(TIMESCALE 1.0 ns)") {
  return "(DELAYFILE\n(SDFVERSION \"3.0\")\n" + timescale + "\n(CELL\n(CELLTYPE \"top\")\n(INSTANCE)\n(DELAY\n(ABSOLUTE\n" +
         entries + "\n)\n)\n)\n)\n";
}

TEST_F(SdfReader, KeepsTheLargestValueOfEachEntry) {
  struct Case {
    const char* what;
    std::string entries;
    const char* from;
    const char* to;
    double value;
  };
  const Case cases[] = {
      {"two triples", "(INTERCONNECT a/Y b/A (0.1:0.2:0.3) (0.4:0.5:0.35))", "a/Y", "b/A", 0.5},
      {"single values", "(INTERCONNECT a/Y b/A (0.7) (0.2))", "a/Y", "b/A", 0.7},
      {"all negative", "(INTERCONNECT a/Y b/A (-0.1:-0.2:-0.3) (-0.4:-0.5:-0.6))", "a/Y", "b/A", -0.1},
      {"empty middle values", "(INTERCONNECT a/Y b/A (0.1::0.3) (0.2::0.25))", "a/Y", "b/A", 0.3},
      {"split over lines", "(INTERCONNECT a/Y\n b/A (0.1:0.2:0.3)\n (0.4:\n0.5:0.35))", "a/Y", "b/A", 0.5},
      {"escaped names", "(INTERCONNECT a\\[3\\]/Y b/A (0.25))", "a[3]/Y", "b/A", 0.25},
      {"a lone backslash is no token", "(INTERCONNECT a/Y \\ b/A (0.25))", "a/Y", "b/A", 0.25},
      {"other control characters belong to names", "(INTERCONNECT a\vb/Y b\x01\x1f/A_of_a_long_name (0.25))", "a\vb/Y",
       "b\x01\x1f/A_of_a_long_name", 0.25},
      {"the same pair twice: the later entry", "(INTERCONNECT a/Y b/A (0.9))\n(INTERCONNECT a/Y b/A (0.3))", "a/Y",
       "b/A", 0.3},
      {"values past the sixth passed over", "(INTERCONNECT a/Y b/A (1:2:3) (4:5:6) (9:9:9))", "a/Y", "b/A", 6.0},
      {"an empty triple is no value", "(INTERCONNECT a/Y b/A (::) (0.3))", "a/Y", "b/A", 0.3},
      {"an empty triple after a value", "(INTERCONNECT a/Y b/A (0.3) ())", "a/Y", "b/A", 0.3},
      {"exponents", "(INTERCONNECT a/Y b/A (1e-3:2E-3:+1.5e-3))", "a/Y", "b/A", 0.002},
  };
  for (const Case& c : cases) {
    clear_designs();
    const Read r = load(sdf(c.entries));
    ASSERT_NE(r.result, OUTSIDE_READ_FAILED) << c.what << "\n" << r.out;
    EXPECT_DOUBLE_EQ(delay(c.from, c.to), c.value) << c.what;
    // The reader makes the connection's fall entry and stores nothing in it.
    EXPECT_EQ(delay(c.from, c.to, 1), 0.0) << c.what;
    EXPECT_EQ(connection(c.to, c.from), -1) << c.what << ": no connection back";
  }
}

TEST_F(SdfReader, ADriversEntriesApartFromEachOther) {
  // A driver's entries broken by another driver's, and a pair met again: one connection list per
  // driver in the order first met, the later value of the pair, every delay array as long.
  const Read r = load(sdf("(INTERCONNECT a/Y b/A (0.1))\n(INTERCONNECT c/Y d/A (0.2))\n(INTERCONNECT a/Y e/A (0.3))\n"
                          "(INTERCONNECT a/Y b/A (0.4))\n(INTERCONNECT c/Y a/Y (0.5))"));
  ASSERT_NE(r.result, OUTSIDE_READ_FAILED) << r.out;
  auto list = [](const char* from) {
    hashref g;
    EXPECT_TRUE(design[0].gatepins.find(from, g)) << from;
    std::string names;
    const GatepinRec& rec = design[0].gatepins[g];
    for (hashref m : rec.cons) names += design[0].gatepins.name(m) + " ";
    EXPECT_EQ(rec.extras->delays.size(), rec.cons.size()) << from;
    return names;
  };
  EXPECT_EQ(list("a/Y"), "b/A e/A ");
  EXPECT_EQ(list("c/Y"), "d/A a/Y ");
  EXPECT_DOUBLE_EQ(delay("a/Y", "b/A"), 0.4);
  EXPECT_DOUBLE_EQ(delay("a/Y", "e/A"), 0.3);
  EXPECT_DOUBLE_EQ(delay("c/Y", "a/Y"), 0.5);
  EXPECT_EQ(design[0].gatepins.count(), 5u);
}

TEST_F(SdfReader, ManyEntriesReadAsOneRun) {
  // Tens of thousands of entries are stored a batch at a time while the next ones are read: runs
  // of a driver cut anywhere, a driver met again far apart, pairs met again with a later value,
  // the largest value met twice (the first one is reported), a driver of hundreds of receivers
  // met one entry at a time (looked up through its index once its list is long). What every driver holds, in order,
  // is what one entry after another makes.
  struct Expected {
    std::vector<std::string> loads;
    std::map<std::string, double> value;
  };
  std::map<std::string, Expected> expected;
  std::string entries;
  size_t count = 0;
  auto entry = [&](const std::string& from, const std::string& to, double v) {
    const std::string value = std::to_string(v);
    entries += "(INTERCONNECT " + from + " " + to + " (" + value + "))\n";
    Expected& e = expected[from];
    if (!e.value.count(to)) e.loads.push_back(to);
    e.value[to] = std::stod(value);
    ++count;
  };
  for (int d = 0; count < 30000; ++d) {
    const std::string from = "u" + std::to_string(d) + "/Y";
    for (int k = 0; k <= d % 5; ++k) entry(from, "u" + std::to_string((d * 7919 + k) % 20000) + "/A" + std::to_string(k), 0.001 * (count % 997));
    if (d % 1000 == 0) entry("far/Y", "u" + std::to_string(d) + "/B", 0.5);
    if (d == 3000) entry("top/Y", "first/A", 9.5);
    if (d == 7000) entry("u5/Y", "u5/C", 0.25);
    if (d == 8000) entry("u10/Y", expected["u10/Y"].loads[0], 0.75);
    if (d == 9000) entry("top/Y", "second/A", 9.5);
    if (d % 20 == 0) entry("wide/Y", "w" + std::to_string(d / 20) + "/A", 0.001 * (d % 89));
    if (d == 9500) entry("wide/Y", "w3/A", 0.125);
    if (d == 9600) entry("wide/Y", "w400/A", 0.375);
  }
  // The same table whether the batches are stored beside the reading or by the reader itself.
  const int saved = maxthreads;
  for (int threads : {1, 8}) {
    clear_designs();
    maxthreads = threads;
    const Read r = load(sdf(entries));
    maxthreads = saved;
    ASSERT_NE(r.result, OUTSIDE_READ_FAILED) << threads << " threads\n" << r.out.substr(0, 500);
    EXPECT_TRUE(contains(r.out, "INFO: Maximum SDF Interconnect Delay: 9.500, Arc (top/Y -> first/A)\n")) << r.out;
    std::set<std::string> names;
    for (const auto& [from, e] : expected) {
      names.insert(from);
      hashref g;
      ASSERT_TRUE(design[0].gatepins.find(from, g)) << threads << " threads: " << from;
      const GatepinRec& rec = design[0].gatepins[g];
      ASSERT_EQ(rec.cons.size(), e.loads.size()) << threads << " threads: " << from;
      for (size_t k = 0; k < e.loads.size(); ++k) {
        names.insert(e.loads[k]);
        ASSERT_EQ(design[0].gatepins.name(rec.cons[k]), e.loads[k]) << threads << " threads: " << from << " " << k;
        EXPECT_DOUBLE_EQ(rec.extras->delays[k].rise, e.value.at(e.loads[k])) << from << " -> " << e.loads[k];
      }
    }
    EXPECT_EQ(design[0].gatepins.count(), names.size()) << threads << " threads";
  }
}

TEST_F(SdfReader, CountsAndReportsTheMaximum) {
  const Read r = load(sdf("(INTERCONNECT a/Y b/A (0.1:0.2:0.3))\n(INTERCONNECT c/Y d/A (0.7))\n"
                          "(INTERCONNECT a/Y e/A (0.4))"));
  EXPECT_EQ(r.count, 6u);
  EXPECT_EQ(r.result, gatepinnum(0));
  EXPECT_TRUE(contains(r.out, "Reading SDF file: ")) << r.out;
  EXPECT_TRUE(contains(r.out, "SDF Contains 6 Interconnect Gate Pin Annotations\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: SDF TIMESCALE is ns\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Maximum SDF Interconnect Delay: 0.700, Arc (c/Y -> d/A)\n")) << r.out;
  EXPECT_EQ(design[0].gatepins.count(), 5u);
  // A pass other than the two prints the maximum (kept since start-up) and reads nothing.
  std::string out = captured([&] { EXPECT_EQ(processSDF(scratch_.file("t.sdf"), 0, 3, 0), 0u); });
  EXPECT_TRUE(contains(out, "Maximum SDF Interconnect Delay: 0.700, Arc (c/Y -> d/A)")) << out;
  // A later, smaller file leaves the maximum where it was.
  clear_designs();
  const Read again = load(sdf("(INTERCONNECT x/Y z/A (0.2))"));
  EXPECT_TRUE(contains(again.out, "Maximum SDF Interconnect Delay: 0.700, Arc (c/Y -> d/A)")) << again.out;
}

TEST_F(SdfReader, TimescaleForms) {
  struct Case {
    const char* line;
    int unit;      // ts after the read; 0: refused
    double scale;  // the stored value of an entry written 0.5
    uint64_t errorline;
  };
  const Case cases[] = {
      {"(TIMESCALE 1.0 ns)", 1, 1, 0},   {"(TIMESCALE 1.0 ps)", 2, 1, 0},   {"(TIMESCALE\t1ns)", 1, 1, 0},
      {"(TIMESCALE 1 ns)", 1, 1, 0},     {"(TIMESCALE 1.0ns)", 1, 1, 0},    {"(TIMESCALE 10ps)", 2, 10, 0},
      {"(TIMESCALE 100 ps)", 2, 100, 0}, {"(TIMESCALE 1ps)", 2, 1, 0},      {"(TIMESCALE 2ns)", 0, 0, 3},
      {"(TIMESCALE 1.0 us)", 0, 0, 3},   {"(TIMESCALE 1.5 ns)", 0, 0, 3},   {"(TIMESCALE 1.0\nns)", 0, 0, 4},
      {"(TIMESCALE 1000ps)", 0, 0, 3},   {"(TIMESCALE ns)", 0, 0, 3},
  };
  for (const Case& c : cases) {
    clear_designs();
    ts = 1;
    const Read r = load(sdf("(INTERCONNECT a/Y b/A (0.5))", c.line));
    if (c.unit == 0) {
      EXPECT_EQ(r.result, OUTSIDE_READ_FAILED) << c.line;
      EXPECT_TRUE(contains(r.out, "ERROR: Syntax Error at Line " + std::to_string(c.errorline) + ": ")) << c.line << "\n"
                                                                                                     << r.out;
      EXPECT_EQ(design[0].gatepins.count(), 0u) << c.line << ": nothing stored";
      EXPECT_EQ(ts, 1) << c.line;
      continue;
    }
    ASSERT_EQ(r.result, gatepinnum(0)) << c.line << "\n" << r.out;
    EXPECT_EQ(ts, c.unit) << c.line;
    EXPECT_DOUBLE_EQ(delay("a/Y", "b/A"), 0.5 * c.scale) << c.line;
    EXPECT_TRUE(contains(r.out, c.unit == 1 ? "INFO: SDF TIMESCALE is ns" : "INFO: SDF TIMESCALE is ps")) << r.out;
  }
  // No TIMESCALE at all: read, and the unit of the file before stays.
  clear_designs();
  ts = 2;
  EXPECT_NE(load(sdf("(INTERCONNECT a/Y b/A (0.5))", "")).result, OUTSIDE_READ_FAILED);
  EXPECT_EQ(ts, 2);
  EXPECT_DOUBLE_EQ(delay("a/Y", "b/A"), 0.5);
}

const std::string kTwoEntries = "(INTERCONNECT a/Y b/A (0.1))\n(INTERCONNECT c/Y d/A (0.2))";

TEST_F(SdfReader, RefusesWithNothingStored) {
  struct Case {
    const char* what;
    std::string text;
    const char* error;  // the whole ERROR line
    bool counted;       // pass 1 accepts it (the error is the annotation pass's)
  };
  const Case cases[] = {
      {"INTERCONNECT before any CELL", "(INTERCONNECT a/Y b/A (0.1))\n(CELL\n(INTERCONNECT a/Y b/A (0.1))\n)\n",
       "ERROR: Syntax Error at Line 1: (INTERCONNECT\n", false},
      {"RELATIVE in a cell", "(CELL\n(INTERCONNECT a/Y b/A (0.1))\n)\n(CELL (RELATIVE\n)\n",
       "ERROR: Syntax Error at Line 4: (RELATIVE\n", true},
      {"the first cell closes before an INTERCONNECT", "(CELL\n(CELLTYPE \"x\")\n)\n(CELL\n(INTERCONNECT a/Y b/A (0.1))\n",
       "ERROR: Syntax Error at Line 5: Check File Format is SDF.\n", false},
      {"no INTERCONNECT at all", "(DELAYFILE\n(CELL\n(CELLTYPE \"x\")\n",
       "ERROR: Syntax Error at Line 3: Check File Format is SDF.\n", false},
      {"an empty file", "", "ERROR: Syntax Error at Line 0: Check File Format is SDF.\n", false},
      {"a bad TIMESCALE after good entries", sdf("(INTERCONNECT a/Y b/A (0.1))") + "(TIMESCALE 3 ns)\n",
       "ERROR: Syntax Error at Line 14: 3\n", true},
      // A file cut short: in its block, in a value, or after its block.
      {"cut in the block", sdf(kTwoEntries).substr(0, sdf(kTwoEntries).find("(INTERCONNECT c")),
       "ERROR: Syntax Error at Line 9: Unexpected End of File.\n", true},
      {"cut in a value", sdf(kTwoEntries).substr(0, sdf(kTwoEntries).find("0.2)")),
       "ERROR: Syntax Error at Line 10: Unexpected End of File.\n", true},
      {"cut after the block", sdf(kTwoEntries).substr(0, sdf(kTwoEntries).size() - 4),
       "ERROR: Syntax Error at Line 12: Unexpected End of File.\n", true},
      {"a closing parenthesis too many", sdf(kTwoEntries) + ")\n",
       "ERROR: Syntax Error at Line 15: Unmatched Closing Parenthesis.\n", true},
      // Values that are no finite numbers, and entries without a value.
      {"nan", sdf("(INTERCONNECT a/Y b/A (0.1:nan:0.3))"), "ERROR: Syntax Error at Line 9: nan\n", true},
      {"inf", sdf("(INTERCONNECT a/Y b/A (inf))"), "ERROR: Syntax Error at Line 9: (inf))\n", true},
      {"beyond a double", sdf("(INTERCONNECT a/Y b/A (1e400))"), "ERROR: Syntax Error at Line 9: (1e400))\n", true},
      {"not a number", sdf("(INTERCONNECT a/Y b/A (0.1:x:0.3))"), "ERROR: Syntax Error at Line 9: x\n", true},
      {"a number with more after it", sdf("(INTERCONNECT a/Y b/A (0.1:0.2ns:0.3))"),
       "ERROR: Syntax Error at Line 9: 0.2ns\n", true},
      {"an entry without values", sdf("(INTERCONNECT a/Y inst_13/A)\n" + kTwoEntries),
       "ERROR: Syntax Error at Line 9: inst_13/A)\n", true},
      {"an entry of empty triples", sdf("(INTERCONNECT a/Y b/A (::) ())"), "ERROR: Syntax Error at Line 9: ())\n", true},
      {"an entry without its receiver", sdf("(INTERCONNECT a/Y (0.1))"), "ERROR: Syntax Error at Line 9: (0.1))\n", true},
      {"a stray token between entries", sdf("(INTERCONNECT a/Y b/A (0.1)) x\n" + kTwoEntries),
       "ERROR: Syntax Error at Line 9: x\n", true},
  };
  for (const Case& c : cases) {
    // Onto a loaded netlist: its gatepins and the delays of an earlier file stay as they were.
    clear_designs();
    ASSERT_EQ(load_text("module top (i, o);\ninput i;\noutput o;\nINV_X1 u1 (.A(i), .ZN(o));\nendmodule\n").status,
              TCL_OK);
    const uint64_t first = load(sdf("(INTERCONNECT top/i top/u1/A (0.125))")).result;
    ASSERT_EQ(first, gatepinnum(0));
    const size_t before = design[0].gatepins.count();
    const double max = maxdelay;
    const Read r = load(c.text);
    EXPECT_EQ(r.result == 0 ? r.count : r.result, OUTSIDE_READ_FAILED) << c.what;
    EXPECT_EQ(r.count != OUTSIDE_READ_FAILED, c.counted) << c.what << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, c.error)) << c.what << "\n" << r.out;
    EXPECT_EQ(design[0].gatepins.count(), before) << c.what;
    EXPECT_EQ(connection("a/Y", "b/A"), -1) << c.what;
    EXPECT_DOUBLE_EQ(delay("top/i", "top/u1/A"), 0.125) << c.what;
    EXPECT_EQ(maxdelay, max) << c.what;
  }
  const Read missing = load_with(processSDF, scratch_.file("absent.sdf"));
  EXPECT_EQ(missing.count, OUTSIDE_READ_FAILED);
  EXPECT_TRUE(contains(missing.out, "ERROR: Unable to open SDF file " + scratch_.file("absent.sdf") + ".\n"));
  // An annotation pass onto a table of another size (or none) is refused.
  init_gatepinhash(1, 10);
  const std::string f = text_file("ok.sdf", sdf("(INTERCONNECT a/Y b/A (0.1))"));
  captured([&] { EXPECT_EQ(processSDF(f, 1, 2, 11), OUTSIDE_READ_FAILED); });
  captured([&] { EXPECT_EQ(processSDF(f, 2, 2, 10), OUTSIDE_READ_FAILED); });
  EXPECT_EQ(design[1].gatepins.count(), 0u);
}

TEST_F(SdfReader, ReadsOnlyTheFirstInterconnectBlock) {
  // The later cell's entries are passed over; a TIMESCALE inside a cell is passed over too.
  Read r = load(sdf("(INTERCONNECT a/Y b/A (0.1))") +
                "(CELL (CELLTYPE \"inv\") (TIMESCALE 1.0 us)\n(DELAY (ABSOLUTE\n(INTERCONNECT c/Y d/A (0.2))\n)))\n");
  ASSERT_NE(r.result, OUTSIDE_READ_FAILED) << r.out;
  EXPECT_EQ(r.count, 2u);
  EXPECT_DOUBLE_EQ(delay("a/Y", "b/A"), 0.1);
  EXPECT_EQ(design[0].gatepins.count(), 2u);
  // An empty triple is an empty value inside its entry, not the end of the block: the entries
  // after it are read too.
  clear_designs();
  r = load(sdf("(INTERCONNECT a/Y b/A (::) (0.3))\n(INTERCONNECT c/Y d/A (0.2))"));
  ASSERT_NE(r.result, OUTSIDE_READ_FAILED) << r.out;
  EXPECT_EQ(delay("a/Y", "b/A"), 0.3);
  EXPECT_EQ(delay("c/Y", "d/A"), 0.2);
}

TEST_F(SdfReader, KnowsKeywordsOnlyWholeAndWithoutBackslashes) {
  // The passes skim what they pass over: a keyword spelt with backslashes, or a closing token
  // written "\)", is still found; one glued to a name (after a character that is no separator)
  // is part of that name.
  struct Case {
    const char* what;
    std::string text;
    const char* error;  // the ERROR line's token; empty: read
    double value;       // of a/Y -> b/A when read
  };
  const std::string later = "(CELL (DELAY (ABSOLUTE\n(INTERCONNECT a/Y b/A (0.9))\n)))\n";
  const Case cases[] = {
      {"an escaped INTERCONNECT opens the block", "(CELL\n(IN\\TERCONNECT a/Y b/A (0.25))\n)\n", "", 0.25},
      {"an escaped INTERCONNECT outside a cell", "(IN\\TERCONNECT a/Y b/A (0.25))\n", "(INTERCONNECT", 0},
      {"a RELATIVE escaped at its start", sdf("(INTERCONNECT a/Y b/A (0.25))") + "(CELL \\(RELATIVE\n", "(RELATIVE", 0},
      {"a RELATIVE escaped after its parenthesis", sdf("(INTERCONNECT a/Y b/A (0.25))") + "(CELL (\\RELATIVE\n",
       "(RELATIVE", 0},
      {"a RELATIVE glued to a name", sdf("(INTERCONNECT a/Y b/A (0.25))") + "(CELL x\v(RELATIVE\n))\n", "", 0.25},
      {"an escaped closing token ends the block", "(CELL\n(INTERCONNECT a/Y b/A (0.25))\n\\)\n" + later, "", 0.25},
      {"an escaped CELL", "(DELAYFILE\n\\(CELL\n(INTERCONNECT a/Y b/A (0.5))\n)\n" + later + ")\n", "", 0.5},
  };
  for (const Case& c : cases) {
    clear_designs();
    const Read r = load(c.text);
    if (*c.error != '\0') {
      EXPECT_TRUE(r.count == OUTSIDE_READ_FAILED || r.result == OUTSIDE_READ_FAILED) << c.what;
      EXPECT_TRUE(contains(r.out, std::string(": ") + c.error + "\n")) << c.what << "\n" << r.out;
      EXPECT_EQ(design[0].gatepins.count(), 0u) << c.what;
      continue;
    }
    ASSERT_EQ(r.result, gatepinnum(0)) << c.what << "\n" << r.out;
    EXPECT_DOUBLE_EQ(delay("a/Y", "b/A"), c.value) << c.what;
  }
}

TEST_F(SdfReader, AnnotatesANetlistsOwnTable) {
  ASSERT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Late.lib}}").status, TCL_OK);
  ASSERT_TRUE(load_design("tau2015/s27.v"));
  TimingTable& table = delaylongestgatepinhash;
  init_delaygatepinhash(table, 0);
  const uint64_t n = gatepinnum(0);
  // The driver's list from the netlist had no delays: its other connections get 0.0 entries.
  hashref drv;
  ASSERT_TRUE(design[0].gatepins.find("s27/inst_13/ZN", drv));
  const size_t fanout = design[0].gatepins[drv].cons.size();
  ASSERT_GT(fanout, 1u);
  ASSERT_FALSE(design[0].gatepins[drv].extras && !design[0].gatepins[drv].extras->delays.empty());
  const hashref existing = design[0].gatepins[drv].cons[1];
  const std::string existingname = design[0].gatepins.name(existing);
  // Many new names in one bucket grow it well past its depth; differing only in case is a new name.
  std::string entries = "(INTERCONNECT s27/inst_13/ZN " + existingname + " (0.5))\n(INTERCONNECT s27/inst_13/ZN S27/INST_13/ZN (0.25))\n";
  for (const std::string& name : same_bucket_names("extra_", n, 9))
    entries += "(INTERCONNECT s27/inst_13/ZN " + name + " (0.125))\n";
  const Read r = load(sdf(entries));
  ASSERT_EQ(r.result, n) << r.out;
  const GatepinRec& rec = design[0].gatepins[drv];
  ASSERT_EQ(rec.cons.size(), fanout + 10);
  ASSERT_EQ(rec.extras->delays.size(), rec.cons.size());
  for (size_t k = 0; k < fanout; ++k)
    EXPECT_EQ(rec.extras->delays[k].rise, rec.cons[k] == existing ? 0.5 : 0.0) << k;
  EXPECT_DOUBLE_EQ(delay("s27/inst_13/ZN", "S27/INST_13/ZN"), 0.25);
  EXPECT_DOUBLE_EQ(delay("s27/inst_13/ZN", same_bucket_names("extra_", n, 9)[8]), 0.125);
  // The timing table (a side table of the gatepins) has grown with every bucket.
  design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
    EXPECT_TRUE(table.in_range(g)) << sl.name;
  });
  clear_all_timing_data();
}

TEST_F(SdfReader, ReadsLinesOfAnyLength) {
  // Also a name longer than the block the file is read in.
  for (const size_t length : {size_t(3000), size_t(1500000)}) {
    clear_designs();
    const std::string from(length, 'f'), to(2500, 't');
    const Read r = load(sdf("(INTERCONNECT " + from + "/Y " + to + "/A (0.1:0.2:0.3))"));
    ASSERT_NE(r.result, OUTSIDE_READ_FAILED) << r.out.substr(0, 500);
    EXPECT_DOUBLE_EQ(delay(from + "/Y", to + "/A"), 0.3) << length;
    EXPECT_EQ(design[0].gatepins.count(), 2u) << length;
  }
}

TEST_F(SdfReader, ReadsAcrossTheBlocksOfTheFile) {
  // The file is read a megabyte at a time: whatever the end of the first block cuts (a keyword,
  // an escaped name, a value whose entry goes on after it, the block's closing token), the file
  // reads as a whole, and an error's line counts the lines of the blocks before.
  constexpr size_t kBlock = size_t(1) << 20;
  const std::string whole = sdf("@");
  const std::string head = whole.substr(0, whole.find('@')), tail = whole.substr(whole.find('@') + 1);
  std::string filler;
  size_t fillers = 0;
  while (head.size() + filler.size() < kBlock - 300) {
    filler += "(INTERCONNECT f" + std::to_string(fillers) + "/Y f" + std::to_string(fillers) + "/A (0.001))\n";
    ++fillers;
  }
  const std::string entry = "(INTERCONNECT x\\[1\\]/Y z/A (0.5:0.75:0.25) (0.125:1.5))";
  struct Case {
    const char* what;
    std::string text;  // after the filler entries
    size_t cut;        // the block ends this far into it
    double value;      // of x[1]/Y -> z/A; NaN: the file is refused
  };
  const Case cases[] = {
      {"in the keyword", entry, 3, 1.5},
      {"in the escaped name", entry, 17, 1.5},
      {"in a value before the largest", entry, 33, 1.5},
      {"before the largest value", entry, entry.find("1.5"), 1.5},
      {"in the closing parentheses", entry, entry.size() - 1, 1.5},
      {"at the block's closing token", "(INTERCONNECT x[1]/Y z/A (0.5))\n)\n(CELL (DELAY (ABSOLUTE\n"
                                         "(INTERCONNECT x[1]/Y z/A (9.0))\n))",
       33, 0.5},
      {"before a refused keyword", "(INTERCONNECT x[1]/Y z/A (0.5))\n)\n(CELL\n(RELATIVE\n", 36, NAN},
  };
  for (const Case& c : cases) {
    clear_designs();
    const size_t before = head.size() + filler.size();
    const std::string pad(kBlock - before - c.cut, ' ');
    const std::string text = head + filler + pad + c.text + tail;
    ASSERT_EQ(text.substr(kBlock - c.cut, 5), c.text.substr(0, 5)) << c.what;
    const Read r = load(text);
    if (std::isnan(c.value)) {
      const size_t at = text.find("(RELATIVE");
      const auto line = std::count(text.begin(), text.begin() + long(at), '\n') + 1;
      EXPECT_EQ(r.result, OUTSIDE_READ_FAILED) << c.what;
      EXPECT_TRUE(contains(r.out, "ERROR: Syntax Error at Line " + std::to_string(line) + ": (RELATIVE\n"))
          << c.what << "\n" << r.out;
      EXPECT_EQ(design[0].gatepins.count(), 0u) << c.what;
      continue;
    }
    ASSERT_EQ(r.result, gatepinnum(0)) << c.what << "\n" << r.out;
    EXPECT_DOUBLE_EQ(delay("x[1]/Y", "z/A"), c.value) << c.what;
    EXPECT_DOUBLE_EQ(delay("f0/Y", "f0/A"), 0.001) << c.what;
    const std::string last = std::to_string(fillers - 1);
    EXPECT_DOUBLE_EQ(delay("f" + last + "/Y", "f" + last + "/A"), 0.001) << c.what;
    EXPECT_EQ(design[0].gatepins.count(), 2 * fillers + 2) << c.what;
  }
}

// The INTERCONNECT lines of a written file: per connection, the largest value of its last entry.
std::map<std::pair<std::string, std::string>, double> written_interconnects(const std::string& text) {
  std::map<std::pair<std::string, std::string>, double> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::string s = line;
    for (char& c : s)
      if (c == '(' || c == ')' || c == ':') c = ' ';
    std::istringstream words(s);
    std::string key, from, to;
    if (!(words >> key) || key != "INTERCONNECT" || !(words >> from >> to)) {
      continue;
    }
    from.erase(std::remove(from.begin(), from.end(), '\\'), from.end());
    to.erase(std::remove(to.begin(), to.end(), '\\'), to.end());
    double best = -INFINITY;
    for (double v; words >> v;) best = std::max(best, v);
    out[{from, to}] = best;
  }
  return out;
}

class SdfRoundTrip : public SdfReader, public ::testing::WithParamInterface<const char*> {};

// What this system's SDF writer leaves is read back onto a fresh step: every connection holds
// the largest value written for it.
TEST_P(SdfRoundTrip, ReadsWhatTheWriterWrote) {
  const std::string top = GetParam();
  const std::string dir = shared_data_dir() + "/tau2015/" + top + "/";
  const std::string netlist = top == "aes_core" ? aes_core_netlist() : dir + top + ".v";
  if (!file_exists(dir + top + "_Late.lib") || netlist.empty()) GTEST_SKIP() << "no shared data";
  ASSERT_EQ(run("load_lib {{" + dir + top + "_Late.lib}}").status, TCL_OK);
  ASSERT_EQ(run("load_verilog " + netlist).status, TCL_OK);
  if (file_exists(dir + top + ".spef")) {
    ASSERT_EQ(run("load_spef " + dir + top + ".spef").status, TCL_OK);
  }
  const Result timed = run("compute_delay -corner 0 -longest");
  ASSERT_EQ(timed.status, TCL_OK) << timed.out.substr(0, 2000);
  // Distinct wire delays on every receiver, rise or fall the larger by turns, so that a value
  // read onto the wrong connection or from the wrong field shows.
  int k = 1;
  design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>&) {
    double* a = delaylongestgatepinhash.arcdelay_entries(delaylongestgatepinhash[g]);
    if (!a) return;
    a[0] += 0.000001 * k;  // rise
    a[1] += (k % 2 ? 0.000002 : -0.000002) * k;  // fall
    ++k;
  });
  const std::string file = scratch_.file(top + ".sdf");
  int rc = -1;
  captured([&] { rc = saveSDF(file, 0, 1, 0); });
  ASSERT_EQ(rc, 0);
  const auto written = written_interconnects(read_file(file));
  ASSERT_GT(written.size(), 100u);
  const Read r = load_with(processSDF, file, 1);
  ASSERT_EQ(r.result, gatepinnum(1)) << r.out.substr(0, 2000);
  EXPECT_EQ(ts, 1);
  size_t checked = 0;
  for (const auto& [pair, value] : written) {
    ASSERT_NEAR(delay(pair.first, pair.second, 0, 1), value, 1e-12) << pair.first << " -> " << pair.second;
    ++checked;
  }
  EXPECT_EQ(checked, written.size());
  clear_all_timing_data();
}

INSTANTIATE_TEST_SUITE_P(Designs, SdfRoundTrip, ::testing::Values("aes_core", "s1494"));

// write_sdf of s27 by the reference analyser (tests/data/opensta/README.md): TIMESCALE 1ps and
// triples with an empty middle value.
TEST_F(SdfReader, ReadsTheReferenceAnalysersFile) {
  const std::string file = kDesignData + "opensta/s27_write_sdf.sdf";
  const Read r = load_with(processSDF, file);
  ASSERT_EQ(r.result, gatepinnum(0)) << r.out;
  EXPECT_EQ(ts, 2);
  const auto written = written_interconnects(read_file(file));
  EXPECT_EQ(r.count, 2 * written.size());
  for (const auto& [pair, value] : written)
    EXPECT_DOUBLE_EQ(delay(pair.first, pair.second), value) << pair.first << " -> " << pair.second;
  EXPECT_DOUBLE_EQ(delay("inst_0/ZN", "inst_15/D"), 0.3191);
}

}  // namespace

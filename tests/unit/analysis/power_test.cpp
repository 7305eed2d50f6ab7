// Power analysis on small designs of OSU 0.18 cells: the SAIF reader's annotation, texts and
// refusals, leakage and switching figures, and static probabilities against exact values.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../timing/graph/timing_session.h"
#include "analysis/power/leakage_power.h"
#include "analysis/power/power_tables.h"
#include "analysis/power/saif_reader.h"
#include "analysis/power/static_probabilities.h"
#include "analysis/power/switching_power.h"
#include "netlist/tables/library_tables.h"
#include "timing/library/leakage_library.h"
#include "timing/library/timing_library.h"

namespace {

// Two inputs through an AND into an OR and an inverter. The OR is named after the SAIF top path
// of the tests ("top") to catch a top path replaced inside instance names.
const char* const kChip = R"(module chip(a, b, c, y, z);
  input a, b, c;
  output y, z;
  wire n1;
  AND2X2 u1 (.A(a), .B(b), .Y(n1));
  OR2X2 u_top_1 (.A(n1), .B(c), .Y(y));
  INVX1 u3 (.A(n1), .Y(z));
endmodule
)";

std::string saif(const std::string& instances, const std::string& timescale = "1 ns",
                 const std::string& duration = "500") {
  return "(SAIFILE\n(SAIFVERSION \"2.0\")\n(DIRECTION \"backward\")\n(DESIGN \"chip\")\n(DATE \"today\")\n"
         "(VENDOR \"v\")\n(PROGRAM_NAME \"p\")\n(PROGRAM_VERSION \"1\")\n(DIVIDER /)\n(TIMESCALE " +
         timescale + ")\n(DURATION " + duration + ")\n(INSTANCE \"chip\" top)\n" + instances + ")\n";
}

class Power : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    use_osu(true);
    const Result r = load_text(kChip);
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
  void TearDown() override {
    for (int s = 0; s < FLOWSTEPNUM; ++s) clear_power_of_step(s);
    TimingSession::TearDown();
  }
  Result load_saif_text(const std::string& text, const std::string& name = "a.saif") {
    const std::string file = scratch_.file(name);
    write_file(file, text);
    return run("load_saif " + file);
  }
  // The power record of a component pin ("u1", "Y").
  static const powercomponenthash_pin_record& pin(const std::string& component, const std::string& libpin) {
    static const powercomponenthash_pin_record none;
    hashref c;
    if (get_componenthash_indices(("chip/" + component).c_str(), c, 0) != 1 || !power_tables_exist(0)) return none;
    const auto& pins = library.libhash[design[0].components[c].libcell].pins;
    int count = 0;
    const powercomponenthash_pin_record* records = find_component_power_pins(*powertables[0], c, &count);
    for (int j = 0; j < count; ++j)
      if (pins[size_t(j)].name == libpin) return records[j];
    return none;
  }
  static const gatepinsaifinfo_record* activity(const std::string& component, const std::string& libpin) {
    return power_tables_exist(0) ? pin_activity(*powertables[0], pin(component, libpin)) : nullptr;
  }
};

TEST_F(Power, SaifDurationsAndProbabilities) {
  struct Case {
    const char* what;
    std::string timescale, duration, ports;
    double T0, T1, TX, p1, p0;
    uint64_t durationns;
  } cases[] = {
      {"unknown time shared out", "1 ns", "500", "(T0 100) (T1 300) (TX 100) (TC 7) (TG 2)", 125, 375, 100, 0.75,
       0.25, 500},
      {"no time at 0: all unknown time at 1", "1 ns", "500", "(T0 0) (T1 400) (TX 100)", 0, 500, 100, 1.0, 0.0, 500},
      {"picoseconds: duration truncated to 1 ns", "1 ps", "1500", "(T0 500) (T1 1000) (TX 0)", 500, 1000, 0, 1.0,
       0.5, 1},
      {"microseconds", "1 us", "2", "(T0 0) (T1 1) (TX 0)", 0, 1, 0, 0.5, 0.0, 2000},
      {"ten nanoseconds a unit", "10 ns", "50", "(T0 10) (T1 40) (TX 0)", 10, 40, 0, 0.8, 0.2, 500},
  };
  for (const Case& c : cases) {
    const Result r = load_saif_text(
        saif("(INSTANCE \"AND2X2\" top/u1 (PORT (Y " + c.ports + ")))\n", c.timescale, c.duration));
    ASSERT_EQ(r.status, TCL_OK) << c.what << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, "SAIF In Complete.")) << c.what;
    EXPECT_FALSE(contains(r.out, "NOT found")) << c.what << "\n" << r.out;
    const gatepinsaifinfo_record* a = activity("u1", "Y");
    ASSERT_NE(a, nullptr) << c.what;
    EXPECT_DOUBLE_EQ(a->T0, c.T0) << c.what;
    EXPECT_DOUBLE_EQ(a->T1, c.T1) << c.what;
    EXPECT_DOUBLE_EQ(a->TX, c.TX) << c.what;
    EXPECT_DOUBLE_EQ(pin("u1", "Y").p1, c.p1) << c.what;
    EXPECT_DOUBLE_EQ(pin("u1", "Y").p0, c.p0) << c.what;
    EXPECT_EQ(pin("u1", "Y").state, PINSTATE_SAIF) << c.what;
    EXPECT_EQ(totalsaifsimulationduration, c.durationns) << c.what;
  }
  EXPECT_EQ(activity("u1", "A"), nullptr);  // pins the file does not name stay without activity
}

TEST_F(Power, SaifEntriesKeepCountersAndMapUnderTheTopPathOnly) {
  // The second entry has no TX: it keeps the 7 of the first (the counters run on between
  // entries). u_top_1 holds the top path's text inside its name and is found all the same.
  const Result r = load_saif_text(saif(
      "(INSTANCE \"AND2X2\" top/u1 (PORT (Y (T0 100) (T1 300) (TX 7) (TC 40)) (A (T0 200) (T1 200) (TC 3))))\n"
      "(INSTANCE \"OR2X2\" top/u_top_1 (NET (Y (T0 250) (T1 250) (TX 0) (TC 9))))\n"
      "(INSTANCE \"INVX1\" top/nosuch (PORT (Y (T0 1) (T1 1))))\n"
      "(INSTANCE \"INVX1\" top/u3 (PORT (Q (T0 1) (T1 1))))\n"));
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  ASSERT_NE(activity("u1", "A"), nullptr);
  EXPECT_DOUBLE_EQ(activity("u1", "A")->TX, 7.0);
  EXPECT_EQ(activity("u1", "A")->TC, 3);
  EXPECT_EQ(activity("u1", "Y")->TC, 40);
  ASSERT_NE(activity("u_top_1", "Y"), nullptr) << r.out;
  EXPECT_EQ(activity("u_top_1", "Y")->TC, 9);
  EXPECT_TRUE(contains(r.out, "DEBUG: SAIF gatepin chip/u1/Y, corresponding Module chip.")) << r.out;
  EXPECT_TRUE(contains(r.out, "WARNING: SAIF gatepin chip/u3/Q is NOT found in netlist.")) << r.out;
  EXPECT_TRUE(contains(r.out, "WARNING: SAIF gatepin chip/nosuch/Y is NOT found in netlist.")) << r.out;
  // The trace of the scanner and the grammar.
  for (const char* line : {"DEBUG: string rule saifParsertext = \"2.0\"", "STRING = \"2.0\"",
                           "DEBUG: SAIF version = \"2.0\"", "DEBUG: state = SAIFDIVIDERCHAR", "CHAR = /",
                           "DEBUG: HIERARCHY DIVIDER = /", "DEBUG: TIMESCALE = ns", "DEBUG: DURATION = 500",
                           "DEBUG: Total simulation duration is 500", "DEBUG: PATH = top/u1",
                           "DEBUG: stored saiftoplevelmodule = top", "DEBUG portname = Y", "DEBUG netname = Y",
                           "DEBUG: timing attribute = 2\nDEBUG: timing attribute value = 7",
                           "DEBUG: toggle attribute = 0\nDEBUG: toggle attribute value = 40",
                           "DEBUG  gatepin = chip/u1/Y ("})
    EXPECT_TRUE(contains(r.out, line)) << line;

  // The listing: every input and output pin, the unannotated ones warned about.
  const Result l = run("list_saif_info");
  ASSERT_EQ(l.status, TCL_OK) << l.out;
  EXPECT_TRUE(contains(l.out, "\tGatepin: chip/u1/Y\n\t\tLogical one duration: 305.250000\n\t\tLogical zero "
                              "duration: 101.750000\n\t\tUknown state duration: 7.000000\n\t\tTransitions toggle "
                              "count: 40\n\t\tTotal glitches: 0\n\t\tLogical one probability: 0.610500\n"))
      << l.out;
  EXPECT_TRUE(contains(l.out, "WARNING: Gatepin chip/u3/A NOT annotated by SAIF!")) << l.out;
}

TEST_F(Power, SaifAttributeTraceInEveryLayout) {
  // The common layout of an attribute is read in one step: it must trace and store as the tokens
  // one by one do, and every other layout must still go token by token.
  struct Case {
    const char* what;
    std::string attribute;
    std::string trace;  // from the entry's name to its mapping
    int TC;
  } cases[] = {
      {"common", "(TC 40)",
       "  DEBUG: [0-9]* ulong rule saifParsertext = 40\nUNSIGNED LONG = 40\nDEBUG: toggle attribute = 0\n"
       "DEBUG: toggle attribute value = 40\n",
       40},
      {"leading zero: the value printed apart from its text", "(TC 040)",
       "  DEBUG: [0-9]* ulong rule saifParsertext = 040\nUNSIGNED LONG = 40\nDEBUG: toggle attribute = 0\n"
       "DEBUG: toggle attribute value = 40\n",
       40},
      {"two spaces", "(TC  41)",
       "   DEBUG: [0-9]* ulong rule saifParsertext = 41\nUNSIGNED LONG = 41\nDEBUG: toggle attribute = 0\n"
       "DEBUG: toggle attribute value = 41\n",
       41},
      {"a line end", "(TC\n42)",
       " DEBUG: [0-9]* ulong rule saifParsertext = 42\nUNSIGNED LONG = 42\nDEBUG: toggle attribute = 0\n"
       "DEBUG: toggle attribute value = 42\n",
       42},
      {"a space before the parenthesis", "(TC 43 )",
       "  DEBUG: [0-9]* ulong rule saifParsertext = 43\nUNSIGNED LONG = 43\n DEBUG: toggle attribute = 0\n"
       "DEBUG: toggle attribute value = 43\n",
       43},
      {"the largest count", "(IG 18446744073709551615) (TC 44)",
       "  DEBUG: [0-9]* ulong rule saifParsertext = 18446744073709551615\nUNSIGNED LONG = 18446744073709551615\n"
       "DEBUG: toggle attribute = 2\nDEBUG: toggle attribute value = 18446744073709551615\n"
       "  DEBUG: [0-9]* ulong rule saifParsertext = 44\nUNSIGNED LONG = 44\nDEBUG: toggle attribute = 0\n"
       "DEBUG: toggle attribute value = 44\n",
       44},
      {"every kind", "(T0 1) (T1 2) (TX 3) (TZ 4) (TB 5) (TC 6) (TG 7) (IG 8) (IK 9)", "", 6},
  };
  const char* const kinds[] = {"timing attribute = 0", "timing attribute = 1", "timing attribute = 2",
                               "timing attribute = 3", "timing attribute = 4", "toggle attribute = 0",
                               "toggle attribute = 1", "toggle attribute = 2", "toggle attribute = 3"};
  for (const Case& c : cases) {
    const Result r = load_saif_text(saif("(INSTANCE \"AND2X2\" top/u1 (PORT (Y " + c.attribute + ")))\n"));
    ASSERT_EQ(r.status, TCL_OK) << c.what << "\n" << r.out;
    const std::string head = "DEBUG: stored saifcurrentpinornetname = Y\n";
    const size_t from = r.out.find(head);
    const size_t to = r.out.find("DEBUG: SAIF gatepin chip/u1/Y");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos && from < to) << c.what << "\n" << r.out;
    const std::string trace = r.out.substr(from + head.size(), to - from - head.size());
    if (!c.trace.empty()) {
      EXPECT_EQ(trace, c.trace) << c.what;
    }
    for (int k = 0; k < 9 && c.trace.empty(); ++k)
      EXPECT_TRUE(contains(trace, std::string(kinds[k]) + "\nDEBUG: " + (k < 5 ? "timing" : "toggle") +
                                      " attribute value = " + std::to_string(k + 1) + "\n"))
          << kinds[k] << "\n" << trace;
    ASSERT_NE(activity("u1", "Y"), nullptr) << c.what;
    EXPECT_EQ(activity("u1", "Y")->TC, c.TC) << c.what;
  }
  EXPECT_TRUE(contains(load_saif_text(saif("(INSTANCE \"AND2X2\" top/u1 (PORT (Y (T0 1) (T1 2) (TX 3) (TZ 4) (TB 5) "
                                           "(TC 6) (TG 7) (IG 8) (IK 9))))\n"))
                           .out,
                       "saifT0count = 1, saifT1count = 2\nDEBUG: saifTXcount = 3, saifTZcount = 4, saifTBcount = 5\n"
                       "DEBUG: Toggle Attribute Information:DEBUG: saifTCcount = 6, saifTGcount = 7\n"
                       "DEBUG: saifIGcount = 8, saifTK = 9\n"));
  // Forms that are no attribute stay syntax errors with their line.
  for (const auto& [attribute, message] : std::vector<std::pair<std::string, std::string>>{
           {"(TC 12abc)", "unexpected IDENTIFIER, expecting ULONG, Token: 12abc \nLine: 12\n"},
           {"(TC 12.5)", "unexpected DOUBLE, expecting ULONG, Token: 12.5 \nLine: 12\n"},
           {"(TC\n\n7 x)", "unexpected IDENTIFIER, expecting ')', Token: x \nLine: 14\n"},
           {"(TC 99999999999999999999)", "ERROR: Number 99999999999999999999 out of range at Line 12."},
           {"(Tc 7)", "unexpected IDENTIFIER, Token: Tc \nLine: 12\n"}}) {
    const Result r = load_saif_text(saif("(INSTANCE \"AND2X2\" top/u1 (PORT (Y " + attribute + ")))\n"));
    EXPECT_EQ(r.status, TCL_ERROR) << attribute;
    EXPECT_TRUE(contains(r.out, message)) << attribute << "\n" << r.out;
  }
}

TEST_F(Power, SaifEntriesOfOneInstanceMapAlike) {
  // The entries of an instance share its mapped path: each must still be found, warned about or
  // refused by its own name, and the next instance must not inherit the path.
  const Result r = load_saif_text(saif("(INSTANCE \"AND2X2\" top/u1 (PORT (Y (TC 1)) (Q (TC 2)) (A (TC 3))))\n"
                                       "(INSTANCE \"INVX1\" elsewhere/u3 (PORT (Y (TC 4)) (A (TC 5))))\n"
                                       "(INSTANCE \"INVX1\" top/u3 (PORT (A (TC 6)) (top/u3/Y (TC 7)) (Y (TC 8))))\n"
                                       "(INSTANCE \"OR2X2\" top (PORT (u_top_1/A (TC 9)) (B (TC 10))))\n"));
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  for (const auto& [component, libpin, TC] : std::vector<std::tuple<std::string, std::string, int>>{
           {"u1", "Y", 1}, {"u1", "A", 3}, {"u3", "A", 6}, {"u3", "Y", 8}, {"u_top_1", "A", 9}}) {
    ASSERT_NE(activity(component, libpin), nullptr) << component << "/" << libpin << "\n" << r.out;
    EXPECT_EQ(activity(component, libpin)->TC, TC) << component << "/" << libpin;
  }
  for (const char* line : {"WARNING: SAIF gatepin chip/u1/Q is NOT found in netlist.",
                           "WARNING: SAIF gatepin elsewhere/u3/Y path is NOT found in netlist.",
                           "WARNING: SAIF gatepin elsewhere/u3/A path is NOT found in netlist.",
                           "WARNING: SAIF gatepin chip/u3/top/u3/Y is NOT found in netlist.",
                           "WARNING: SAIF gatepin chip/B is NOT found in netlist.",
                           "DEBUG: SAIF gatepin chip/u3/Y, corresponding Module chip."})
    EXPECT_TRUE(contains(r.out, line)) << line << "\n" << r.out;
  // A divider of its own: the path's dividers become slashes, the entries' names stay.
  std::string dotted = saif("(INSTANCE \"OR2X2\" top.u_top_1 (PORT (A (TC 11)) (B (TC 12)) (Y (TC 13))))\n");
  dotted.replace(dotted.find("(DIVIDER /)"), 11, "(DIVIDER .)");
  const Result d = load_saif_text(dotted);
  ASSERT_EQ(d.status, TCL_OK) << d.out;
  for (const auto& [libpin, TC] : std::vector<std::pair<std::string, int>>{{"A", 11}, {"B", 12}, {"Y", 13}}) {
    ASSERT_NE(activity("u_top_1", libpin), nullptr) << libpin << "\n" << d.out;
    EXPECT_EQ(activity("u_top_1", libpin)->TC, TC) << libpin;
  }
}

TEST_F(Power, SaifEntryThroughTheDividerFindsItsOwnModule) {
  // An entry's name may reach further down the hierarchy through the divider: its module is
  // looked up for its own path, not taken from the entry before it in the same instance.
  use_osu(true);
  const Result l = load_text("module leaf(a, y);\n  input a;\n  output y;\n  INVX1 u9 (.A(a), .Y(y));\nendmodule\n"
                             "module mid(a, y);\n  input a;\n  output y;\n  leaf l (.a(a), .y(y));\nendmodule\n"
                             "module chip(a, y);\n  input a;\n  output y;\n  mid s (.a(a), .y(y));\nendmodule\n");
  ASSERT_EQ(l.status, TCL_OK) << l.out;
  std::string text = saif("(INSTANCE \"mid\" top.s (PORT (X (TC 1)) (l.u9.A (TC 2))))\n");
  text.replace(text.find("(DIVIDER /)"), 11, "(DIVIDER .)");
  const Result r = load_saif_text(text);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "WARNING: SAIF gatepin chip/s/X is NOT found in netlist.")) << r.out;
  EXPECT_TRUE(contains(r.out, "DEBUG: SAIF gatepin chip/s/l/u9/A, corresponding Module leaf.")) << r.out;
  EXPECT_TRUE(contains(r.out, "DEBUG: saifcurrentgatepin = leaf/u9/A\n")) << r.out;
}

TEST_F(Power, SaifSyntaxErrorsAndRefusalsKeepWhatWasRead) {
  const std::string good = "(INSTANCE \"AND2X2\" top/u1 (PORT (Y (T0 100) (T1 300) (TC 5))))\n";
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      {"two strings on one line are one token",
       "(SAIFILE\n(SAIFVERSION \"2.0\")\n(DIRECTION \"backward\")\n(DESIGN \"chip\") (DATE \"today\")\n(VENDOR \"v\")\n",
       "syntax error, unexpected VENDOR, expecting DATE, Token: VENDOR \nLine: 4\n"},
      {"an instance without its string", saif(good + "(INSTANCE top/u3)\n"),
       "syntax error, unexpected IDENTIFIER, expecting STRING, Token: top/u3 \nLine: 13\n"},
      // (One instance a line: a STRING runs to the last quote of its line.)
      {"nested instances", saif(good + "(INSTANCE \"x\" top/u3\n(INSTANCE \"y\" top/u3/v))\n"),
       "syntax error, unexpected INSTANCE, expecting NET or PORT, Token: INSTANCE \nLine: 14\n"},
      {"a net and a port list", saif(good + "(INSTANCE \"x\" top/u3 (NET (A (T0 1))) (PORT (Y (T0 1))))\n"),
       "syntax error, unexpected '(', expecting ')', Token: ( \nLine: 13\n"},
      {"an attribute of another kind", saif(good + "(INSTANCE \"x\" top/u3 (PORT (Y (TQ 1))))\n"),
       "syntax error, unexpected IDENTIFIER, Token: TQ \nLine: 13\n"},
      {"a double", saif(good + "(INSTANCE \"x\" top/u3 (PORT (Y (T0 1.5))))\n"),
       "syntax error, unexpected DOUBLE, expecting ULONG, Token: 1.5 \nLine: 13\n"},
      {"the end of the file", saif(good).substr(0, saif(good).size() - 2), "syntax error, unexpected $end, expecting "
                                                                            "'(' or ')', Token:  \nLine: 13\n"},
      {"a zero duration", saif(good, "1 ns", "0"), "ERROR: SAIF DURATION 0 is not a duration of 1 ns or more"},
      {"a duration under 1 ns", saif(good, "1 ps", "999"), "ERROR: SAIF DURATION 999 is not a duration of 1 ns"},
      {"a time scale of 2 units", saif(good, "2 ns", "10"), "ERROR: SAIF TIMESCALE 2 ns not supported"},
      {"a number past 64 bits", saif(good, "1 ns", "99999999999999999999999"),
       "ERROR: Number 99999999999999999999999 out of range at Line 10."},
      // A minus sign where the format wants an unsigned number is a syntax error, not dropped.
      {"a negative duration", saif(good, "1 ns", "-1"),
       "syntax error, unexpected DOUBLE, expecting ULONG, Token: -1 \nLine: 10\n"},
      {"a negative time scale", saif(good, "-1 ns"),
       "syntax error, unexpected DOUBLE, expecting ULONG, Token: -1 \nLine: 9\n"},
      {"a negative toggle count", saif(good + "(INSTANCE \"x\" top/u3 (PORT (Y (TC -5))))\n"),
       "syntax error, unexpected DOUBLE, expecting ULONG, Token: -5 \nLine: 13\n"},
      // Times beyond the duration would give probabilities above 1; counts beyond 32 bits would be cut.
      {"T0 + T1 beyond the duration", saif(good + "(INSTANCE \"x\" top/u3 (PORT (Y (T0 400) (T1 300))))\n"),
       "ERROR: SAIF Y: T0 + T1 + TX beyond DURATION 500 at Line 13."},
      {"TX beyond the duration", saif(good + "(INSTANCE \"x\" top/u3 (PORT (Y (T0 0) (T1 0) (TX 501))))\n"),
       "ERROR: SAIF Y: T0 + T1 + TX beyond DURATION 500 at Line 13."},
      {"a toggle count beyond 2^31", saif(good + "(INSTANCE \"x\" top/u3 (PORT (Y (T0 1) (TC 2147483648))))\n"),
       "ERROR: SAIF Y: toggle count 2147483648 beyond 2147483647 at Line 13."},
      {"a glitch count beyond 2^31", saif(good + "(INSTANCE \"x\" top/u3 (PORT (Y (T0 1) (TG 4294967296))))\n"),
       "ERROR: SAIF Y: toggle count 4294967296 beyond 2147483647 at Line 13."},
  };
  for (const Case& c : cases) {
    for (int s = 0; s < FLOWSTEPNUM; ++s) clear_power_of_step(s);
    // A first file annotates u1/A; the bad one (second in the list) fails, and the first stays.
    const std::string first = scratch_.file("first.saif");
    write_file(first, saif("(INSTANCE \"AND2X2\" top/u1 (PORT (A (T0 250) (T1 250) (TC 11))))\n"));
    const std::string bad = scratch_.file("bad.saif");
    write_file(bad, c.text);
    const Result r = run("load_saif {" + first + " " + bad + "}");
    EXPECT_EQ(r.status, TCL_ERROR) << c.what;
    EXPECT_TRUE(contains(r.out, c.message)) << c.what << "\n" << r.out;
    // The failure says why.
    EXPECT_EQ(result().rfind("ERROR: ", 0), 0u) << c.what << ": " << result();
    EXPECT_TRUE(contains(r.out, "SAIF In Complete.")) << c.what;
    ASSERT_NE(activity("u1", "A"), nullptr) << c.what;
    EXPECT_EQ(activity("u1", "A")->TC, 11) << c.what;
    EXPECT_TRUE(std::isfinite(pin("u1", "A").p1) && std::isfinite(pin("u1", "A").p0)) << c.what;
  }
  // Entries before the error stay annotated.
  for (int s = 0; s < FLOWSTEPNUM; ++s) clear_power_of_step(s);
  const Result r = load_saif_text(saif(good + "(INSTANCE \"x\" top/u3\n(INSTANCE \"y\" top/u3/v))\n"));
  EXPECT_EQ(r.status, TCL_ERROR);
  ASSERT_NE(activity("u1", "Y"), nullptr);
  EXPECT_EQ(activity("u1", "Y")->TC, 5);
  // An empty DESIGN is accepted.
  std::string empty = saif(good);
  empty.replace(empty.find("(DESIGN \"chip\")"), 15, "(DESIGN )");
  const Result e = load_saif_text(empty);
  EXPECT_EQ(e.status, TCL_OK) << e.out;
  EXPECT_TRUE(contains(e.out, "DEBUG: empty SAIF design."));
}

TEST_F(Power, SaifTraceOfManyBuffersKeepsItsMessagesInPlace) {
  // A trace of several megabytes, with entries refused along the way and a syntax error at the
  // end: nothing of it is lost, and each message comes right after the trace of its entry.
  std::string instances;
  const int entries = 6000;
  std::vector<int> refusedafter;
  for (int i = 0; i < entries; ++i) {
    instances += "(INSTANCE \"AND2X2\" top/u1 (PORT (Y (T0 100) (T1 300) (TC " + std::to_string(i) + "))))\n";
    if (i % 100 == 99) {
      instances += "(INSTANCE \"INVX1\" top/nosuch" + std::to_string(i) + " (PORT (Y (T0 1))))\n";
      refusedafter.push_back(i);
    }
  }
  instances += "(INSTANCE top/u3)\n";
  const Result r = load_saif_text(saif(instances));
  EXPECT_EQ(r.status, TCL_ERROR);
  ASSERT_NE(activity("u1", "Y"), nullptr);
  EXPECT_EQ(activity("u1", "Y")->TC, entries - 1);
  size_t traced = 0;
  for (size_t at = r.out.find("DEBUG  gatepin = chip/u1/Y ("); at != std::string::npos;
       at = r.out.find("DEBUG  gatepin = chip/u1/Y (", at + 1))
    ++traced;
  EXPECT_EQ(traced, size_t(entries));
  const auto entry = [&](int i) { return r.out.find("saifTCcount = " + std::to_string(i) + ","); };
  for (int i : refusedafter) {
    const size_t warning = r.out.find("WARNING: SAIF gatepin chip/nosuch" + std::to_string(i) + "/Y is NOT found");
    ASSERT_NE(warning, std::string::npos) << i;
    EXPECT_LT(entry(i), warning) << i;
    if (i + 1 < entries) {
      EXPECT_LT(warning, entry(i + 1)) << i;
    }
  }
  const size_t error = r.out.find("syntax error, unexpected IDENTIFIER");
  ASSERT_NE(error, std::string::npos);
  EXPECT_LT(entry(entries - 1), error);
}

// Figures worked by hand from the OSU 0.18 library (leakage in nW, loads in pF, 1.8 V):
// leakage AND2X2 0.090278, OR2X2 0.0895797, INVX1 0.0221741, in all 0.2020318.
// Switching 0.5 V^2 Cl a with a = 0.23 per ns by default:
//   u1/Y drives OR2X2/A (rise 0.015065, fall 0.0150152) and INVX1/A (0.00932196, 0.00932456):
//        Cl = (0.02438696 + 0.02433976) / 2 = 0.02436336, P = 1.62 x 0.02436336 x 0.23 = 0.009077787936;
//   u3/Y: 0.02 on z, SAIF TC 1000 over 10000 ns (a = 0.1): P = 1.62 x 0.02 x 0.1 = 0.00324;
//   u_top_1/Y: 0.02 on y, P = 1.62 x 0.02 x 0.23 = 0.007452.
TEST_F(Power, LeakageAndSwitchingFigures) {
  Result r = run("report_total_leakage_power");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Total Leakage Power: 0.202032\n")) << r.out;
  const PowerStep& p = *powertables[0];
  hashref u1, u3, u2;
  ASSERT_EQ(get_componenthash_indices("chip/u1", u1, 0), 1);
  ASSERT_EQ(get_componenthash_indices("chip/u3", u3, 0), 1);
  ASSERT_EQ(get_componenthash_indices("chip/u_top_1", u2, 0), 1);
  EXPECT_DOUBLE_EQ(adjust_leakage_power(2.5), 2500.0);  // 1nW library: picowatts

  ASSERT_EQ(load_saif_text(saif("(INSTANCE \"INVX1\" top/u3 (PORT (Y (T0 5000) (T1 5000) (TC 1000))))\n", "1 ns",
                                "10000"))
                .status,
            TCL_OK);
  ASSERT_EQ(run("set_load 0.02 -max -pin_load [all_outputs]").status, TCL_OK);
  ASSERT_EQ(run("compute_delay -corner 0 -longest").status, TCL_OK);
  r = run("report_total_switching_power");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NEAR(p.components[u1].switching, 0.009077787936, 1e-12);
  EXPECT_NEAR(p.components[u3].switching, 0.00324, 1e-12);
  EXPECT_NEAR(p.components[u2].switching, 0.007452, 1e-12);
  EXPECT_NEAR(p.modules[design[0].topmodule].switching, 0.019769787936, 1e-12);
  EXPECT_TRUE(contains(r.out, "INFO: Total Switching Power: 0.019770\n")) << r.out;
}

// The roll-up into the module on AND2X2 u1 (a, b) -> n1, INVX1 u2 (n1) -> y, 0.02 pF on y:
// leakage 0.090278 + 0.0221741 = 0.1124521 nW; switching u1 1.62 x 0.00932326 x 0.23 =
// 0.003473846676 (INVX1/A rise 0.00932196, fall 0.00932456), u2 1.62 x 0.02 x 0.23 = 0.007452:
// the module's switching power is the total, 0.010925846676, and its leakage stays.
TEST_F(TimingSession, ModulePowerIsTheSumOfItsComponents) {
  use_osu(true);
  ASSERT_EQ(load_text("module two (a, b, y);\n  input a, b;\n  output y;\n  wire n1;\n"
                      "  AND2X2 u1 (.A(a), .B(b), .Y(n1));\n  INVX1 u2 (.A(n1), .Y(y));\nendmodule\n")
                .status,
            TCL_OK);
  ASSERT_EQ(run("report_total_leakage_power").status, TCL_OK);
  const PowerStep& p = *powertables[0];
  const hashref top = design[0].topmodule;
  EXPECT_NEAR(p.modules[top].leakage, 0.1124521, 1e-9);
  ASSERT_EQ(run("set_load 0.02 -max -pin_load [all_outputs]; compute_delay -corner 0 -longest").status, TCL_OK);
  const Result r = run("report_total_switching_power");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NEAR(p.modules[top].switching, 0.010925846676, 1e-12);
  EXPECT_NEAR(p.modules[top].switching, calculate_total_switching_power(0, 0), 1e-15);
  EXPECT_NEAR(p.modules[top].leakage, 0.1124521, 1e-9);
  for (int s = 0; s < FLOWSTEPNUM; ++s) clear_power_of_step(s);
}

// s27 on its TAU library: eleven CLKBUF_X2 carry clk_net to three DFFR_X2 whose Q is left
// unconnected. The reference analyser's figures (tests/data/opensta/s27_report_power.txt: the
// clock network at the clock's 2 toggles per ns, the flip-flops' QN at 0.23 per ns) are met
// component by component; the unconnected Q pins cost nothing and are no error.
TEST_F(TimingSession, ClockNetworkTogglesAtItsClockRateAndUnconnectedOutputsCostNothing) {
  ASSERT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Late.lib}}").status, TCL_OK);
  ASSERT_TRUE(load_design("tau2015/s27.v"));
  ASSERT_EQ(run("create_clock clk_net -period 1000 -name clk_net").status, TCL_OK);  // ps
  ASSERT_EQ(run("compute_delay -corner 0 -longest").status, TCL_OK);
  const Result r = run("report_total_switching_power");
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
  ASSERT_TRUE(power_tables_exist(0));

  std::map<std::string, double> reference;  // W
  std::istringstream in(read_file(kDesignData + "opensta/s27_report_power.txt"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream row(line);
    double internal = 0, switching = 0, leakage = 0, total = 0;
    std::string name;
    if (row >> internal >> switching >> leakage >> total >> name && name.rfind("inst_", 0) == 0)
      reference[name] = switching;
  }
  const PowerStep& p = *powertables[0];
  int compared = 0;
  for (int k = 14; k <= 28; ++k) {  // inst_14 to inst_16 the flip-flops, inst_18 to inst_28 the buffers
    const std::string name = "inst_" + std::to_string(k);
    if (!reference.count(name)) continue;
    hashref c;
    ASSERT_EQ(get_componenthash_indices(("s27/" + name).c_str(), c, 0), 1) << name;
    const double watts = p.components[c].switching * std::pow(10.0, switchingpowerunit);
    EXPECT_NEAR(watts, reference[name], 1e-6 * reference[name]) << name;
    ++compared;
  }
  EXPECT_EQ(compared, 14);
  for (int s = 0; s < FLOWSTEPNUM; ++s) clear_power_of_step(s);
}

// The toggle rate of a clock buffer's output, from its switching power and load: twice per edge
// pair per period of its clock (of the faster, when a multiplexer passes either of two clocks),
// unless a SAIF file gives the pin its own; the flip-flop output beside it keeps the default rate.
TEST_F(TimingSession, ClockRateOfTheClockNetworkUnlessSaifSetsAnother) {
  use_osu(true);
  ASSERT_EQ(load_text("module chip (clk, clk2, sel, d, q);\n  input clk, clk2, sel, d;\n  output q;\n"
                      "  wire m, c, n;\n  MUX2X1 s (.A(clk), .B(clk2), .S(sel), .Y(m));\n"
                      "  BUFX2 b (.A(m), .Y(c));\n  DFFPOSX1 f1 (.D(d), .CLK(c), .Q(n));\n"
                      "  DFFPOSX1 f2 (.D(n), .CLK(c), .Q(q));\nendmodule\n")
                .status,
            TCL_OK);
  const std::string saiffile = scratch_.file("b.saif");
  write_file(saiffile, saif("(INSTANCE \"BUFX2\" top/b (PORT (Y (T0 500) (T1 500) (TC 100))))\n", "1 ns", "1000"));
  const struct {
    const char* clock;
    bool annotated;
    double rate;  // of b/Y
  } cases[] = {
      {"create_clock clk -period 10 -name clk", false, 0.2},
      {"create_clock clk -period 8 -waveform {0 2 4 6} -name clk", false, 0.5},
      {"create_clock clk -period 10 -name clk", true, 0.1},  // TC 100 over 1000 ns
      {"create_clock clk -period 10 -name clk; create_clock clk2 -period 4 -name clk2", false, 0.5},
      {"create_clock clk2 -period 4 -name clk2; create_clock clk -period 10 -name clk", false, 0.5},
  };
  const double V = 1.8;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clock);
    clear_all_timing_data();
    for (int s = 0; s < FLOWSTEPNUM; ++s) clear_power_of_step(s);
    ASSERT_EQ(run(c.clock).status, TCL_OK);
    if (c.annotated) {
      ASSERT_EQ(run("load_saif " + saiffile).status, TCL_OK);
    }
    ASSERT_EQ(run("set_load 0.02 -max -pin_load [all_outputs]; compute_delay -corner 0 -longest").status, TCL_OK);
    const Result r = run("report_total_switching_power");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    const PowerStep& p = *powertables[0];
    for (const auto& [instance, rate] : {std::pair<const char*, double>{"b", c.rate}, {"f1", DEFAULT_TOGGLE_RATE}}) {
      const driver_load_record& t = delaylongestgatepinhash.loads(gatepin(std::string("chip/") + instance +
                                                                         (instance[0] == 'b' ? "/Y" : "/Q")));
      const double Cl = 0.5 * ((t.rise_load ? t.rise_load : t.total_load) + (t.fall_load ? t.fall_load : t.total_load));
      ASSERT_GT(Cl, 0.0) << instance;
      EXPECT_NEAR(p.components[component(std::string("chip/") + instance)].switching / (0.5 * V * V * Cl), rate, 1e-12)
          << instance;
    }
  }
  for (int s = 0; s < FLOWSTEPNUM; ++s) clear_power_of_step(s);
}

TEST_F(Power, StaticProbabilitiesOfGates) {
  ASSERT_EQ(run("extract_levels -ffname DFF -longest").status, TCL_OK);
  // -all and -startpoints together, and a missing gatepin, are refused.
  EXPECT_EQ(run("set_static_probability -value 0.5 -all -startpoints").status, TCL_ERROR);
  EXPECT_EQ(run("set_static_probability -value 0.5 -gatepin chip/nosuch").status, TCL_ERROR);
  // A port sets the component pins it drives.
  ASSERT_EQ(run("set_static_probability -value 0.3 -gatepin chip/c").status, TCL_OK);
  EXPECT_DOUBLE_EQ(pin("u_top_1", "B").p1, 0.3);
  EXPECT_DOUBLE_EQ(pin("u_top_1", "B").p0, 0.7);
  EXPECT_EQ(pin("u_top_1", "B").state, PINSTATE_USER);
  ASSERT_EQ(run("set_static_probability -value 0.5 -gatepin chip/a").status, TCL_OK);
  ASSERT_EQ(run("set_static_probability -value 0.5 -gatepin chip/b").status, TCL_OK);
  ASSERT_EQ(run("set_static_probability -value 0.2 -gatepin chip/c").status, TCL_OK);
  const Result r = run("list_static_probabilities -significant_digits 6");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NEAR(pin("u1", "Y").p1, 0.25, 1e-15);  // AND of 0.5 and 0.5
  EXPECT_NEAR(pin("u1", "Y").p0, 0.75, 1e-15);
  EXPECT_NEAR(pin("u3", "Y").p1, 0.75, 1e-15);
  EXPECT_NEAR(pin("u_top_1", "A").p1, 0.25, 1e-15);
  EXPECT_NEAR(pin("u_top_1", "Y").p1, 1 - 0.75 * 0.8, 1e-15);  // OR of 0.25 and 0.2
  EXPECT_TRUE(contains(r.out, " |             Gatepin Name |    Logic One Probability |   Logic Zero Probability |")) << r.out;
  // OR of 0.9 and 0.2, computed for the output alone.
  ASSERT_EQ(run("set_static_probability -value 0.9 -gatepin chip/u_top_1/A").status, TCL_OK);
  hashref u2;
  ASSERT_EQ(get_componenthash_indices("chip/u_top_1", u2, 0), 1);
  const auto& pins = library.libhash[design[0].components[u2].libcell].pins;
  int y = 0;
  while (pins[size_t(y)].name != "Y") ++y;
  EXPECT_NEAR(calculate_component_output_gatepin_static_probabilities(*powertables[0], u2, y), 0.92, 1e-15);
  EXPECT_NEAR(pin("u_top_1", "Y").p0, 0.08, 1e-15);
  // A user value on an output stays through a propagation.
  ASSERT_EQ(run("set_static_probability -value 0.5 -gatepin chip/u_top_1/Y").status, TCL_OK);
  ASSERT_EQ(run("list_static_probabilities -significant_digits 3").status, TCL_OK);
  EXPECT_EQ(pin("u_top_1", "Y").p1, 0.5);
  ASSERT_EQ(run("reset_static_probabilities").status, TCL_OK);
  EXPECT_EQ(pin("u_top_1", "Y").p1, 0.0);
  EXPECT_EQ(pin("u_top_1", "Y").p0, 0.0);
  EXPECT_EQ(pin("u_top_1", "Y").state, PINSTATE_UNSET);
}

// A fanout-free forest of random 2-input gates: inputs of every gate are independent, so the
// propagated probabilities must equal the exact recursion over the gates' functions.
TEST_F(Power, ProbabilitiesOfAFanoutFreeForestAreExact) {
  struct Kind {
    const char* cell;
    std::function<double(double, double)> one;
  };
  const Kind kinds[] = {{"AND2X2", [](double a, double b) { return a * b; }},
                        {"OR2X2", [](double a, double b) { return 1 - (1 - a) * (1 - b); }},
                        {"NAND2X1", [](double a, double b) { return 1 - a * b; }},
                        {"NOR2X1", [](double a, double b) { return (1 - a) * (1 - b); }},
                        {"XOR2X1", [](double a, double b) { return a * (1 - b) + b * (1 - a); }},
                        {"XNOR2X1", [](double a, double b) { return a * b + (1 - a) * (1 - b); }}};
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  const int gates = 1000;
  std::vector<std::string> free_outputs;  // gate outputs not yet used
  std::vector<double> pi;                 // primary input probabilities
  std::vector<double> exact(gates);
  std::vector<int> kind(gates);
  std::string body;
  std::map<std::string, double> value;
  for (int g = 0; g < gates; ++g) {
    std::string in[2];
    for (std::string& x : in) {
      if (!free_outputs.empty() && uniform(rng) < 0.6) {
        const size_t k = size_t(rng() % free_outputs.size());
        x = free_outputs[k];
        free_outputs.erase(free_outputs.begin() + long(k));
      } else {
        x = "i" + std::to_string(pi.size());
        pi.push_back(uniform(rng));
        value[x] = pi.back();
      }
    }
    kind[size_t(g)] = int(rng() % 6);
    const std::string out = "n" + std::to_string(g);
    value[out] = kinds[kind[size_t(g)]].one(value[in[0]], value[in[1]]);
    exact[size_t(g)] = value[out];
    free_outputs.push_back(out);
    body += std::string("  ") + kinds[kind[size_t(g)]].cell + " g" + std::to_string(g) + " (.A(" + in[0] + "), .B(" +
            in[1] + "), .Y(" + out + "));\n";
  }
  std::string header = "module forest(", decls;
  for (size_t i = 0; i < pi.size(); ++i) {
    header += "i" + std::to_string(i) + ", ";
    decls += "  input i" + std::to_string(i) + ";\n";
  }
  for (size_t i = 0; i < free_outputs.size(); ++i) {
    header += free_outputs[i] + (i + 1 < free_outputs.size() ? ", " : ");\n");
    decls += "  output " + free_outputs[i] + ";\n";
  }
  std::set<std::string> outs(free_outputs.begin(), free_outputs.end());
  for (int g = 0; g < gates; ++g)
    if (!outs.count("n" + std::to_string(g))) decls += "  wire n" + std::to_string(g) + ";\n";
  clear_design_and_library();
  use_osu(true);
  const Result l = load_text(header + decls + body + "endmodule\n");
  ASSERT_EQ(l.status, TCL_OK) << l.out;
  ASSERT_EQ(run("extract_levels -ffname DFF -longest").status, TCL_OK);
  std::string script;
  for (size_t i = 0; i < pi.size(); ++i) {
    char v[40];
    snprintf(v, sizeof v, "%.17g", pi[i]);
    script += "set_static_probability -value " + std::string(v) + " -gatepin forest/i" + std::to_string(i) + "\n";
  }
  ASSERT_EQ(run(script).status, TCL_OK);
  ASSERT_EQ(run("list_static_probabilities -significant_digits 3").status, TCL_OK);
  const PowerStep& p = *powertables[0];
  for (int g = 0; g < gates; ++g) {
    hashref c;
    ASSERT_EQ(get_componenthash_indices(("forest/g" + std::to_string(g)).c_str(), c, 0), 1);
    const auto& libpins = library.libhash[design[0].components[c].libcell].pins;
    int count = 0;
    const powercomponenthash_pin_record* rec = find_component_power_pins(p, c, &count);
    ASSERT_NE(rec, nullptr);
    for (int j = 0; j < count; ++j) {
      if (libpins[size_t(j)].name != "Y") continue;
      EXPECT_NEAR(rec[j].p1, exact[size_t(g)], 1e-12) << kinds[kind[size_t(g)]].cell << " g" << g;
      EXPECT_NEAR(rec[j].p0, 1 - exact[size_t(g)], 1e-12) << kinds[kind[size_t(g)]].cell << " g" << g;
    }
  }
}

// SAIF of a real simulation: the adder simulated on 1,000 random vectors with the cell models
// of the library, its VCD turned into SAIF by a script that also works out every pin's
// probabilities and toggle rate on its own. Skipped without iverilog or the cell models.
TEST_F(Power, SaifOfASimulationAnnotatesEveryPin) {
  const std::string models = "/usr/share/qflow/tech/osu018/osu018_stdcells.v";
  if (!program_on_path("iverilog") || !program_on_path("vvp") || !program_on_path("python3") ||
      !file_exists(models))
    GTEST_SKIP() << "iverilog, vvp, python3 or the OSU cell models missing";
  const std::string src = TALVO_SOURCE_DIR, netlist = src + "/examples/adder_osu018.v";
  const std::string tb = scratch_.file("tb.v"), vcd = scratch_.file("dump.vcd"), sim = scratch_.file("sim");
  const std::string saiffile = scratch_.file("adder.saif"), expected = scratch_.file("adder.expected");
  auto q = [](const std::string& s) { return "'" + s + "'"; };  // paths of the test's own making
  ASSERT_EQ(std::system(("python3 " + q(src + "/tests/tools/random_vector_testbench.py") + " " + q(netlist) +
                         " adder " + q(tb) + " " + q(vcd) + " 1000 1")
                            .c_str()),
            0);
  ASSERT_EQ(std::system(("iverilog -o " + q(sim) + " " + q(tb) + " " + q(netlist) + " " + q(models) +
                         " 2> /dev/null")
                            .c_str()),
            0);
  ASSERT_EQ(std::system(("cd " + q(scratch_.path) + " && vvp -n " + q(sim) + " > /dev/null").c_str()), 0);
  ASSERT_EQ(std::system(("python3 " + q(src + "/tests/tools/vcd_to_saif.py") + " " + q(vcd) + " tb.dut adder " +
                         q(saiffile) + " " + q(expected) + " " + q(models))
                            .c_str()),
            0);
  clear_design_and_library();
  use_osu(true);
  ASSERT_EQ(run("load_verilog " + netlist).status, TCL_OK);
  const Result r = run("load_saif " + saiffile);
  ASSERT_EQ(r.status, TCL_OK);
  EXPECT_TRUE(contains(r.out, "SAIF In Complete."));
  EXPECT_FALSE(contains(r.out, "NOT found"));
  EXPECT_FALSE(contains(r.out, "ERROR"));
  ASSERT_EQ(run("set_load 0.01 -max -pin_load [all_outputs]").status, TCL_OK);
  ASSERT_EQ(run("compute_delay -corner 0 -longest").status, TCL_OK);

  std::istringstream in(read_file(expected));
  std::string word;
  double duration = 0;
  in >> word >> duration;
  EXPECT_EQ(double(totalsaifsimulationduration), duration);
  const PowerStep& p = *powertables[0];
  double sum = 0.0;
  int pins = 0;
  std::string name;
  double p1 = 0, p0 = 0, rate = 0;
  while (in >> name >> p1 >> p0 >> rate) {
    const size_t slash = name.rfind('/');
    hashref c;
    ASSERT_EQ(get_componenthash_indices(("adder/" + name.substr(0, slash)).c_str(), c, 0), 1) << name;
    const auto& libpins = library.libhash[design[0].components[c].libcell].pins;
    int count = 0;
    const powercomponenthash_pin_record* rec = find_component_power_pins(p, c, &count);
    ASSERT_NE(rec, nullptr) << name;
    int j = 0;
    while (j < count && libpins[size_t(j)].name != name.substr(slash + 1)) ++j;
    ASSERT_LT(j, count) << name;
    EXPECT_NEAR(rec[j].p1, p1, 1e-9) << name;
    EXPECT_NEAR(rec[j].p0, p0, 1e-9) << name;
    ++pins;
    if (libpins[size_t(j)].direction != LIBPIN_OUTPUT) continue;
    const driver_load_record& t = delaylongestgatepinhash.loads(gatepin("adder/" + name));
    sum += 0.5 * ((t.rise_load ? t.rise_load : t.total_load) + (t.fall_load ? t.fall_load : t.total_load)) * rate;
  }
  EXPECT_GT(pins, 2000);
  const double V = 1.8;
  EXPECT_NEAR(calculate_total_switching_power(0, 0), 0.5 * V * V * sum, 1e-9);
}

// Tables made before netlist edits follow them: new components get their records, resized ones
// their new cell's figures.
TEST_F(Power, TablesFollowNetlistEdits) {
  ASSERT_EQ(run("report_total_leakage_power").status, TCL_OK);
  for (int k = 0; k < 12; ++k)  // enough buffers to deepen buckets of the component table
    ASSERT_EQ(run("eco_insert_buffer BUFX2 -from chip/u1/Y").status, TCL_OK);
  ASSERT_EQ(run("eco_upsize_component chip/u3").status, TCL_OK);
  const Result r = run("report_total_leakage_power");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  double sum = 0.0;
  size_t components = 0;
  design[0].components.for_each([&](hashref c, const auto& sl) {
    const hashref cell = sl.rec.libcell;
    if (cell.none()) return;
    const double leakage = timing_cellcorner(cell.bucket, cell.slot, 0)->cellleakagepower;
    EXPECT_DOUBLE_EQ(powertables[0]->components[c].leakage, leakage) << sl.name;
    sum += leakage;
    ++components;
  });
  EXPECT_EQ(components, 15u);
  EXPECT_DOUBLE_EQ(powertables[0]->modules[design[0].topmodule].leakage, sum);
  ASSERT_EQ(run("set_static_probability -value 0.4 -all").status, TCL_OK);
  design[0].components.for_each([&](hashref c, const auto& sl) {
    int count = 0;
    const powercomponenthash_pin_record* pins = find_component_power_pins(*powertables[0], c, &count);
    ASSERT_NE(pins, nullptr) << sl.name;
    const auto& libpins = library.libhash[sl.rec.libcell].pins;
    for (int j = 0; j < count; ++j) {
      if (libpins[size_t(j)].direction == LIBPIN_INPUT) {
        EXPECT_DOUBLE_EQ(pins[j].p1, 0.4) << sl.name;
      }
    }
  });
}

TEST_F(Power, RefusalsWithoutTheirData) {
  EXPECT_EQ(run("list_saif_info").status, TCL_ERROR);
  EXPECT_TRUE(contains(run("list_saif_info").out, "ERROR: Power Data Structures have not been intialized!"));
  EXPECT_EQ(run("clear_power_data").status, TCL_ERROR);
  EXPECT_EQ(run("report_total_switching_power").status, TCL_ERROR);  // no loads yet
  EXPECT_EQ(run("list_static_probabilities -significant_digits 3").status, TCL_ERROR);  // no levels
  EXPECT_TRUE(contains(run("list_static_probabilities -significant_digits 3").out, "No Logic Levels"));
  EXPECT_EQ(run("list_components_power_info -significant_digits").status, TCL_ERROR);
  EXPECT_EQ(run("list_components_power_info -significant_digits 2").status, TCL_OK);
  // A probability lies in 0..1; a refused one changes nothing.
  ASSERT_EQ(run("set_static_probability -value 0.25 -gatepin chip/u1/A").status, TCL_OK);
  for (const char* v : {"1.5", "-0.5", "nan"}) {
    const Result r = run(std::string("set_static_probability -value ") + v + " -gatepin chip/u1/A");
    EXPECT_EQ(r.status, TCL_ERROR) << v;
    EXPECT_TRUE(contains(r.out, "ERROR: Invalid Probability Value!")) << v << "\n" << r.out;
  }
  EXPECT_DOUBLE_EQ(pin("u1", "A").p1, 0.25);
  EXPECT_EQ(run("clear_power_data").status, TCL_OK);
  EXPECT_EQ(run("clear_power_data").status, TCL_ERROR);
  // The tables go with the step's design.
  ASSERT_EQ(run("list_components_power_info -significant_digits 2").status, TCL_OK);
  ASSERT_TRUE(power_tables_exist(0));
  ASSERT_EQ(run("clear_design_data").status, TCL_OK) << run("clear_design_data").out;
  EXPECT_FALSE(power_tables_exist(0));
}

// A library without cell_leakage_power: every component is named, the total leaves them out and
// the command fails; the tables stay usable.
TEST_F(TimingSession, LeakageOfALibraryWithoutLeakageFails) {
  ASSERT_TRUE(load_design("tau2015/c17.v"));
  ASSERT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Late.lib}}").status, TCL_OK);
  const Result r = run("report_total_leakage_power");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Leakage Power Inforamtion not present for component c17/")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Total Leakage Power: 0.000000")) << r.out;
  EXPECT_EQ(run("list_components_power_info -significant_digits 2").status, TCL_OK);
  for (int s = 0; s < FLOWSTEPNUM; ++s) clear_power_of_step(s);
}

TEST(PowerUnits, UnitTextsAndLeakageUnits) {
  const struct {
    int exponent;
    const char* text;
  } units[] = {{-12, "1pW"}, {-4, "100uW"}, {0, "1W"}, {2, "100W"}, {-8, "10nW"}, {4, "10KW"}, {8, "100MW"},
               {-18, "1aW"}, {-21, "1e-21W"}, {9, "1e9W"}};
  for (const auto& u : units) EXPECT_EQ(power_unit_text(u.exponent), u.text) << u.exponent;
  const int saved = leakagepowerunit;
  const struct {
    const char* text;
    int exponent;
  } leak[] = {{"1mW", -3}, {"100uW", -4}, {"10nW", -8}, {"1pW", -12}, {"1W", 1234}, {"5nW", 1234}};
  for (const auto& l : leak) {
    leakagepowerunit = 1234;
    insert_leakage_power_unit(l.text);
    EXPECT_EQ(leakagepowerunit, l.exponent) << l.text;
  }
  leakagepowerunit = saved;
}

}  // namespace

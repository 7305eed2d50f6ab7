// The STA text report reader: the "Point Incr Path" layout, the reference analyser's "Delay Time
// Description" layout and the bordered layout into path records, the delays stored between
// consecutive points, unfinished paths, and what it refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "outside_session.h"
#include "timing/outside/sdf_reader.h"
#include "timing/outside/sta_report_reader.h"

namespace {

const char* kPointTable = R"(****************************************
Report : timing
Design : top
****************************************

  Startpoint: in1 (input port clocked by clk)
  Endpoint: reg (rising edge-triggered flip-flop clocked by clk)
  Path Group: clk
  Path Type: max

  Point                                    Incr       Path
  -----------------------------------------------------------
  clock clk (rise edge)                    0.00       0.00
  clock network delay (ideal)              0.00       0.00
  input external delay                     0.00       0.00 f
  in1 (in)                                 0.05       0.05 f
  U1/A (INVX1)                             0.10       0.15 f
  U1/Y (INVX1)                             0.15       0.30 r
  reg/D (DFFX1)                            0.10       0.40 r
  data arrival time                                   0.40

  clock clk (rise edge)                    1.00       1.00
  clock network delay (ideal)              0.00       1.00
  reg/CK (DFFX1)                                      1.00 r
  library setup time                      -0.10       0.90
  data required time                                  0.90
  -----------------------------------------------------------
  data required time                                  0.90
  data arrival time                                  -0.40
  -----------------------------------------------------------
  slack (MET)                                         0.50
)";

const char* kBordered = R"(Path 1: MET Setup Check with Pin reg/CK
Endpoint:   reg/D (v) checked with  leading edge of 'clk'
Beginpoint: in1   (^) triggered by  leading edge of '@'
Path Groups: {clk}
Other End Arrival Time          0.000
- Setup                         0.100
+ Phase Shift                   1.000
= Required Time                 0.900
- Arrival Time                  0.400
= Slack Time                    0.500
     +----------------------------------------------------------+
     | Instance |     Arc     |  Cell | Delay | Arrival | Required |
     |          |             |       |       |  Time   |   Time   |
     |----------+-------------+-------+-------+---------+----------|
     |          | in1 ^       |       |       |   0.000 |    0.500 |
     | U1       | A ^ -> Y v  | INVX1 | 0.300 |   0.300 |    0.800 |
     | reg      | D v         | DFFX1 | 0.100 |   0.400 |    0.900 |
     +----------------------------------------------------------+
)";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class StaReportReader : public OutsideSession {
 protected:
  Read load(const std::string& text, int step = 0) {
    return load_with(processSTAreport, text_file("r.txt", text), step);
  }
  // The names of a record's points.
  static std::vector<std::string> points(size_t record, int step = 0) {
    std::vector<std::string> out;
    for (hashref g : design[step].paths.at(record).gatepins) out.push_back(design[step].gatepins.name(g));
    return out;
  }
};

using Names = std::vector<std::string>;

TEST_F(StaReportReader, PointTable) {
  // As written, and with a point name too long for its line (its numbers on the next line).
  const std::string wrapped = replaced(kPointTable, "  U1/Y (INVX1)                             0.15       0.30 r\n",
                                       "  U1/Y (INVX1)\n                                           0.15       0.30 r\n");
  for (const std::string& text : {std::string(kPointTable), wrapped}) {
    clear_designs();
    const Read r = load(text);
    ASSERT_EQ(r.result, gatepinnum(0)) << r.out;
    EXPECT_EQ(r.count, 4u);
    EXPECT_TRUE(contains(r.out, "STA file Contains 4 Gate Pin Annotations\n")) << r.out;
    ASSERT_EQ(numpaths(0), 1u);
    EXPECT_EQ(points(0), (Names{"in1", "U1/A", "U1/Y", "reg/D"}));
    const paths_record& p = design[0].paths[0];
    EXPECT_DOUBLE_EQ(p.arrival, 0.40);
    EXPECT_DOUBLE_EQ(p.required, 0.90);
    EXPECT_DOUBLE_EQ(p.slack, 0.50);
    const struct {
      const char *from, *to;
      double incr, path;
    } stages[] = {{"in1", "U1/A", 0.10, 0.15}, {"U1/A", "U1/Y", 0.15, 0.30}, {"U1/Y", "reg/D", 0.10, 0.40}};
    for (const auto& s : stages) {
      EXPECT_DOUBLE_EQ(delay(s.from, s.to, 0), s.incr) << s.from;
      EXPECT_DOUBLE_EQ(delay(s.from, s.to, 1), s.path) << s.from;
    }
    // The capture clock and summary lines add no points.
    EXPECT_EQ(design[0].gatepins.count(), 4u);
    EXPECT_TRUE(contains(r.out, "INFO: Maximum STA Report Gate Delay: 0.150, Arc (U1/A -> U1/Y)\n")) << r.out;
  }
}

TEST_F(StaReportReader, OnlyCompletePathsAreCounted) {
  // A path without its slack line is dropped; the next path is read into a record of its own.
  const std::string unfinished = replaced(kPointTable, "  slack (MET)                                         0.50\n", "");
  const std::string second = replaced(replaced(kPointTable, "in1 (in)", "in2 (in)"), "0.50\n", "0.75\n");
  const Read r = load(unfinished + "\n" + second);
  ASSERT_EQ(r.result, gatepinnum(0)) << r.out;
  ASSERT_EQ(numpaths(0), 1u);
  EXPECT_EQ(points(0), (Names{"in2", "U1/A", "U1/Y", "reg/D"}));
  EXPECT_DOUBLE_EQ(design[0].paths[0].slack, 0.75);
  // Two complete paths, then one whose table has begun: two records, each defined.
  clear_designs();
  const std::string cut = std::string(kPointTable).substr(0, std::string(kPointTable).find("  U1/Y"));
  const Read two = load(std::string(kPointTable) + second + cut);
  ASSERT_EQ(two.result, gatepinnum(0)) << two.out;
  ASSERT_EQ(numpaths(0), 2u);
  EXPECT_EQ(points(1), (Names{"in2", "U1/A", "U1/Y", "reg/D"}));
  // A second report replaces the records; the connections of the first stay.
  const Read again = load(replaced(kPointTable, "in1 (in)", "in3 (in)"));
  ASSERT_EQ(again.result, gatepinnum(0)) << again.out;
  ASSERT_EQ(numpaths(0), 1u);
  EXPECT_EQ(points(0)[0], "in3");
  EXPECT_GE(connection("in2", "U1/A"), 0);
}

TEST_F(StaReportReader, Bordered) {
  const Read r = load(kBordered);
  ASSERT_EQ(r.result, gatepinnum(0)) << r.out;
  ASSERT_EQ(numpaths(0), 1u);
  EXPECT_EQ(points(0), (Names{"in1", "U1/A", "U1/Y", "reg/D"}));
  const paths_record& p = design[0].paths[0];
  EXPECT_DOUBLE_EQ(p.required, 0.900);
  EXPECT_DOUBLE_EQ(p.arrival, 0.400);
  EXPECT_DOUBLE_EQ(p.slack, 0.500);
  // Only the arcs inside rows are connections.
  EXPECT_DOUBLE_EQ(delay("U1/A", "U1/Y", 0), 0.300);
  EXPECT_DOUBLE_EQ(delay("U1/A", "U1/Y", 1), 0.300);
  EXPECT_EQ(connection("in1", "U1/A"), -1);
  EXPECT_EQ(connection("U1/Y", "reg/D"), -1);
  EXPECT_TRUE(contains(r.out, "INFO: Maximum STA Report Gate Delay: 0.300, Arc (U1/A -> U1/Y)")) << r.out;
}

TEST_F(StaReportReader, BorderedRows) {
  struct Case {
    const char* what;
    std::string text;
    Names points;
    const char* message;
  };
  const Case cases[] = {
      {"an instance name wrapped over two rows",
       replaced(kBordered, "     | U1       | A ^ -> Y v  | INVX1 | 0.300 |   0.300 |    0.800 |\n",
                "     | U1_very_lo | A ^ -> Y v  | INVX1 | 0.300 |   0.300 |    0.800 |\n"
                "     | ng_name  |             |       |       |         |          |\n"),
       {"in1", "U1_very_long_name/A", "U1_very_long_name/Y", "reg/D"}, nullptr},
      {"a single pin in the middle",
       replaced(kBordered, "     | reg      |",
                "     | U2       | A ^         | BUFX1 | 0.050 |   0.350 |    0.850 |\n     | reg      |"),
       {"in1", "U1/A", "U1/Y", "reg/D"}, "WARNING: Ignoring single transition STA Gate Pin U2/A\n"},
  };
  for (const Case& c : cases) {
    clear_designs();
    const Read r = load(c.text);
    ASSERT_EQ(r.result, gatepinnum(0)) << c.what << "\n" << r.out;
    ASSERT_EQ(numpaths(0), 1u) << c.what;
    EXPECT_EQ(points(0), c.points) << c.what;
    if (c.message) {
      EXPECT_TRUE(contains(r.out, c.message)) << c.what << "\n" << r.out;
    }
  }
}

TEST_F(StaReportReader, Refuses) {
  struct Case {
    const char* what;
    std::string text;
    const char* error;
    bool counted;
  };
  const Case cases[] = {
      {"no layout", "nothing to see here\n", "ERROR: Syntax Error at Line 1: Check File Format is an STA Report.\n",
       false},
      {"no table", "Startpoint: a\nEndpoint: b\n\n", "ERROR: Syntax Error at Line 3: Check File Format is an STA Report.\n",
       false},
      {"a bordered row of 7 tokens", replaced(kBordered, "| U1       | A ^ -> Y v  | INVX1 | 0.300 |   0.300 |    0.800 |",
                                               "| U1 | A ^ -> Y"),
       "ERROR: Syntax Error at Line 17: |\n", true},
      {"a point line of 4 tokens", replaced(kPointTable, "U1/A (INVX1)                             0.10       0.15 f",
                                            "U1/A (INVX1) 0.10 0.15"),
       "ERROR: Syntax Error at Line 18: U1/Y\n", false},
      // Numbers that are not finite, in every place a number is read.
      {"a stage delay nan", replaced(kPointTable, "U1/A (INVX1)                             0.10", "U1/A (INVX1) nan"),
       "ERROR: Syntax Error at Line 17: nan\n", true},
      {"a slack inf", replaced(kPointTable, "0.50\n", "inf\n"), "ERROR: Syntax Error at Line 31: inf\n", true},
      {"a bordered delay beyond a double", replaced(kBordered, "| 0.300 |   0.300 |", "| 1e400 |   0.300 |"),
       "ERROR: Syntax Error at Line 16: 1e400\n", false},
      {"a bordered required time nan", replaced(kBordered, "= Required Time                 0.900", "= Required Time nan"),
       "ERROR: Syntax Error at Line 8: nan\n", false},
  };
  for (const Case& c : cases) {
    clear_designs();
    // Onto a step holding a report already: what it holds stays.
    const uint64_t first = load(kPointTable).result;
    ASSERT_EQ(first, gatepinnum(0));
    const size_t before = design[0].gatepins.count();
    const Read r = load(c.text);
    EXPECT_EQ(r.count != OUTSIDE_READ_FAILED, c.counted) << c.what << "\n" << r.out;
    if (c.counted) {
      EXPECT_EQ(r.result, OUTSIDE_READ_FAILED) << c.what;
    }
    EXPECT_TRUE(contains(r.out, c.error)) << c.what << "\n" << r.out;
    EXPECT_EQ(design[0].gatepins.count(), before) << c.what;
    ASSERT_EQ(numpaths(0), 1u) << c.what;
    EXPECT_EQ(points(0)[0], "in1") << c.what;
  }
  const Read missing = load_with(processSTAreport, scratch_.file("absent.txt"));
  EXPECT_EQ(missing.count, OUTSIDE_READ_FAILED);
  EXPECT_TRUE(contains(missing.out, "ERROR: Unable to open STA file ")) << missing.out;
}

// The reference analyser's full report of aes_core's 10 worst setup paths (see
// tests/data/opensta/README.md), against the numbers of its own lines.
TEST_F(StaReportReader, ReadsTheReferenceAnalysersReport) {
  const std::string file = kDesignData + "opensta/aes_core_report_checks_full.txt";
  const Read r = load_with(processSTAreport, file);
  ASSERT_EQ(r.result, gatepinnum(0)) << r.out;
  // Per path: the points (pin lines with a transition) up to the arrival line, and the times.
  struct Expected {
    Names points;
    double arrival = 0, required = NAN, slack = 0;
  };
  std::vector<Expected> expected;
  std::ifstream in(file);
  static const std::regex pin(R"(^\s*(-?[0-9.]+)\s+(-?[0-9.]+)\s+[\^v]\s+(\S+)\s+\()");
  static const std::regex time(R"(^\s*(-?[0-9.]+)\s+(data arrival time|data required time|slack))");
  bool body = false;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (line.find("Startpoint:") == 0) {
      expected.emplace_back();
      body = true;
    } else if (std::regex_search(line, m, time)) {
      const double v = std::stod(m[1]);
      if (m[2] == "data arrival time" && body) expected.back().arrival = v, body = false;
      else if (m[2] == "data required time" && std::isnan(expected.back().required)) expected.back().required = v;
      else if (m[2] == "slack") expected.back().slack = v;
    } else if (body && std::regex_search(line, m, pin)) {
      expected.back().points.push_back(m[3]);
    }
  }
  ASSERT_EQ(expected.size(), 10u);
  ASSERT_EQ(numpaths(0), 10u);
  for (size_t p = 0; p < expected.size(); ++p) {
    EXPECT_EQ(points(p), expected[p].points) << p;
    EXPECT_DOUBLE_EQ(design[0].paths[p].arrival, expected[p].arrival) << p;
    EXPECT_DOUBLE_EQ(design[0].paths[p].required, expected[p].required) << p;
    EXPECT_DOUBLE_EQ(design[0].paths[p].slack, expected[p].slack) << p;
  }
  EXPECT_EQ(points(0).front(), "inst_792/CK");
  EXPECT_EQ(points(0).back(), "inst_805/SI");
  EXPECT_DOUBLE_EQ(design[0].paths[0].slack, -487.87);
  EXPECT_DOUBLE_EQ(delay("inst_20154/ZN", "inst_20988/ZN", 0), 110.32);
  EXPECT_DOUBLE_EQ(delay("inst_20154/ZN", "inst_20988/ZN", 1), 366.43);
}

}  // namespace

namespace {

// Cut short anywhere, or with bytes replaced, a report or an SDF file is read or refused, never
// a crash, and every record kept is a whole path of existing gatepins.
TEST_F(StaReportReader, DamagedFilesAreReadOrRefused) {
  const std::vector<std::pair<std::string, Reader>> files = {
      {std::string(kPointTable) + kPointTable, processSTAreport},
      {kBordered, processSTAreport},
      {read_file(kDesignData + "opensta/aes_core_report_checks_full.txt").substr(0, 6000), processSTAreport},
      {read_file(kDesignData + "opensta/s27_write_sdf.sdf"), processSDF},
  };
  uint64_t seed = 12345;
  auto random = [&](uint64_t n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return (seed >> 33) % n;
  };
  const char noise[] = "()|:-+ \n\\x0.5#*";
  for (const auto& [text, reader] : files) {
    std::vector<std::string> variants;
    for (size_t cut = 0; cut < text.size(); cut += 1 + text.size() / 40) variants.push_back(text.substr(0, cut));
    for (int k = 0; k < 40; ++k) {
      std::string t = text;
      for (int flips = 0; flips < 8; ++flips) t[random(t.size())] = noise[random(sizeof noise - 1)];
      variants.push_back(t);
    }
    for (const std::string& v : variants) {
      clear_designs();
      const Read r = load_with(reader, text_file("damaged.txt", v));
      if (r.count == OUTSIDE_READ_FAILED || r.result == OUTSIDE_READ_FAILED) {
        EXPECT_TRUE(contains(r.out, "ERROR: ")) << v;
        continue;
      }
      EXPECT_EQ(r.result, gatepinnum(0));
      for (const paths_record& p : design[0].paths)
        for (hashref g : p.gatepins) ASSERT_TRUE(design[0].gatepins.valid(g)) << v;
    }
  }
}

}  // namespace

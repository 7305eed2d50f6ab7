// Wirelength of a real placement against an independent computation, its incremental update
// after random moves, the flyline crossing test, the density map and the largest-net sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../floorplan/floorplan_session.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/blockages.h"
#include "netlist/design/placement_positions.h"
#include "placement/global/spreading_state.h"
#include "placement/netmetrics/density_map.h"
#include "placement/netmetrics/largest_nets.h"
#include "placement/netmetrics/wirelength.h"

namespace {

// A placed design as a DEF file gives it: cells with their corner and orientation, pins
// with their point, nets as lists of (cell, pin) or pins. Coordinates in microns.
struct def_design {
  struct cell {
    std::string type;
    double x = 0, y = 0;
    std::string orientation;
  };
  std::map<std::string, cell> cells;
  std::map<std::string, std::pair<double, double>> pins;
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> nets;  // "PIN" for pins
};

// Reads the COMPONENTS, PINS and NETS sections of a DEF file of the simple form the placer
// writes ("( x y )" points, one statement per "- ... ;").
def_design read_def_sections(const std::string& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  std::istringstream words(all.str());
  def_design d;
  double scale = 1;
  std::string w, section;
  while (words >> w) {
    if (w == "UNITS") {
      std::string distance, microns;
      words >> distance >> microns >> scale;
    } else if (w == "COMPONENTS" || w == "PINS" || w == "NETS") {
      section = w;
    } else if (w == "END") {
      words >> w;
      section.clear();
    } else if (w == "-" && !section.empty()) {
      std::vector<std::string> st;
      while (words >> w && w != ";") st.push_back(w);
      if (section == "COMPONENTS") {
        def_design::cell c;
        c.type = st[1];
        for (size_t i = 0; i + 4 < st.size(); ++i)
          if (st[i] == "PLACED" || st[i] == "FIXED") {
            c.x = std::stod(st[i + 2]) / scale;
            c.y = std::stod(st[i + 3]) / scale;
            c.orientation = st[i + 5];
          }
        d.cells[st[0]] = c;
      } else if (section == "PINS") {
        for (size_t i = 0; i + 3 < st.size(); ++i)
          if (st[i] == "PLACED" || st[i] == "FIXED")
            d.pins[st[0]] = {std::stod(st[i + 2]) / scale, std::stod(st[i + 3]) / scale};
      } else {
        std::vector<std::pair<std::string, std::string>> members;
        for (size_t i = 1; i + 3 < st.size() + 1; ++i)
          if (st[i] == "(" && i + 3 < st.size() + 1 && st[i + 3] == ")") members.push_back({st[i + 1], st[i + 2]});
        d.nets.push_back({st[0], members});
      }
    }
  }
  return d;
}

// Cell sizes and output pins of a LEF file, read without the program's reader.
struct lef_cells {
  std::map<std::string, std::pair<double, double>> size;
  std::set<std::pair<std::string, std::string>> outputs;  // (cell, pin)
};
lef_cells read_lef_cells(const std::string& path) {
  std::ifstream in(path);
  lef_cells l;
  std::string w, macro, pin;
  while (in >> w) {
    if (w == "MACRO") {
      in >> macro;
    } else if (w == "SIZE" && !macro.empty()) {
      double a = 0, b = 0;
      std::string by;
      in >> a >> by >> b;
      l.size[macro] = {a, b};
    } else if (w == "PIN" && !macro.empty()) {
      in >> pin;
    } else if (w == "DIRECTION" && !pin.empty()) {
      std::string dir;
      in >> dir;
      if (dir == "OUTPUT") l.outputs.insert({macro, pin});
    } else if (w == "END") {
      std::string name;
      in >> name;
      if (name == pin) pin.clear();
      else if (name == macro) macro.clear();
    }
  }
  return l;
}

std::string port_word(const std::string& pin) {
  std::string s = pin;
  for (char& c : s)
    if (c == '[' || c == ']') c = '_';
  return "p_" + s;
}

// The adder as graywolf placed it, loaded from a netlist written from the DEF's own nets and
// placed by location commands.
class PlacedAdder : public FloorplanSession {
 protected:
  void SetUp() override {
    FloorplanSession::SetUp();
    const std::string def = shared_data_dir() + "/def/adder_qflow.def";
    if (!std::ifstream(def)) GTEST_SKIP() << "no " << def;
    use_osu();
    d_ = read_def_sections(def);
    lef_ = read_lef_cells(kOsuLef);
    ASSERT_EQ(d_.cells.size(), 710u);
    // The netlist: one wire per net, the net of a pin named after the pin.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> cellpins;  // cell -> (pin, net)
    std::string ports, decls;
    for (size_t n = 0; n < d_.nets.size(); ++n) {
      std::string netname = "n" + std::to_string(n);
      std::string pin;
      bool driven = false;
      for (const auto& m : d_.nets[n].second) {
        if (m.first == "PIN")
          pin = m.second;
        else
          driven = driven || lef_.outputs.count({d_.cells[m.first].type, m.second});
      }
      if (!pin.empty()) {
        netname = port_word(pin);
        ports += (ports.empty() ? "" : ", ") + netname;
        decls += std::string(driven ? " output " : " input ") + netname + ";\n";
      } else {
        decls += " wire " + netname + ";\n";
      }
      for (const auto& m : d_.nets[n].second)
        if (m.first != "PIN") cellpins[m.first].push_back({m.second, netname});
    }
    std::string text = "module adder (" + ports + ");\n" + decls;
    for (const auto& [name, c] : d_.cells) {
      text += " " + c.type + " " + name + " (";
      const auto& pins = cellpins[name];
      for (size_t i = 0; i < pins.size(); ++i)
        text += (i ? ", ." : ".") + pins[i].first + "(" + pins[i].second + ")";
      text += ");\n";
    }
    text += "endmodule\n";
    ASSERT_EQ(load_text(text, "adder_from_def.v").status, TCL_OK);
    ASSERT_EQ(run("initialise_floorplan -corewidth 800 -coreheight 700 -dietocoreoffset {1 1} -exactcore").status,
              TCL_OK);
    std::string script;
    for (const auto& [name, c] : d_.cells)
      script += "set_component_location -coordinate {" + std::to_string(c.x) + " " + std::to_string(c.y) +
                "} -orientation " + c.orientation + " adder/" + name + "\n";
    for (const auto& [name, p] : d_.pins)
      script += "set_port_location -forcecoordinates -coordinate {" + std::to_string(p.first) + " " +
                std::to_string(p.second) + "} " + port_word(name) + "\n";
    const Result placed = run(script);
    ASSERT_EQ(placed.status, TCL_OK) << placed.out.substr(0, 2000);
    // The pins land on the nearest die side (graywolf put some beyond the die): the reference
    // takes them where they were placed.
    const auto& placedports = moduleports_of_record(0);
    for (auto& [name, p] : d_.pins) {
      size_t k = 0;
      while (k < placedports.size() && placedports[k].name != port_word(name)) ++k;
      placement_position at;
      ASSERT_TRUE(toplevel_port_location(long(k), 0, at)) << name;
      p = {at.x, at.y};
    }
  }
  // The cell centre of a DEF cell (its orientation keeps width along x: N, S, FN, FS).
  // `moves` cells drawn from `cells` (seeded by `seed`), each moved to a point drawn in [lo, hi)
  // on both axes and told to the followed measure.
  static void follow_random_moves(const std::vector<hashref>& cells, unsigned seed, int moves, double lo, double hi) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> pick(0, cells.size() - 1);
    std::uniform_real_distribution<double> anywhere(lo, hi);
    for (int move = 0; move < moves; ++move) {
      const hashref c = cells[pick(random)];
      design[0].components[c].x = anywhere(random);
      design[0].components[c].y = anywhere(random);
      compute_placement_connections_cost_HPWL_followed({c}, 0);
    }
  }
  std::pair<double, double> centre(const std::string& cell) {
    const auto& c = d_.cells.at(cell);
    const auto& s = lef_.size.at(c.type);
    return {c.x + s.first / 2, c.y + s.second / 2};
  }
  double reference_hpwl() {
    double total = 0;
    for (const auto& net : d_.nets) {
      double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
      for (const auto& m : net.second) {
        const auto p = m.first == "PIN" ? d_.pins.at(m.second) : centre(m.first);
        xmin = std::min(xmin, p.first);
        xmax = std::max(xmax, p.first);
        ymin = std::min(ymin, p.second);
        ymax = std::max(ymax, p.second);
      }
      if (!net.second.empty()) total += (xmax - xmin) + (ymax - ymin);
    }
    return total;
  }
  def_design d_;
  lef_cells lef_;
};

TEST_F(PlacedAdder, PinLevelHpwlEqualsAnIndependentComputation) {
  const Result r = run("report_placement_HPWL");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Current Placement THPWL = "), std::string::npos);
  const double reference = reference_hpwl();
  ASSERT_GT(reference, 0);
  EXPECT_NEAR(THPWL, reference, 1e-6 * reference);
  EXPECT_GT(IOHPWL, 0);
  EXPECT_LT(IOHPWL, THPWL);
  // The CC model joins a cell to the successors of all its outputs in one box; every cell of
  // the adder has one output, so both models hold the same nets here.
  ASSERT_EQ(run("report_placement_CCs_HPWL").status, TCL_OK);
  EXPECT_NEAR(THPWL, reference, 1e-6 * reference);
}

// Cells taken out of the placement leave the measure as a measure of the placed cells alone:
// a port net keeps its pin and its placed cells, any other net counts when its driver is placed,
// over its placed cells. Every seventh cell is out, so that drivers and loads of port nets and of
// the other nets are among them; the moves followed afterwards stay the full measure.
TEST_F(PlacedAdder, PinLevelHpwlLeavesOutUnplacedCells) {
  ASSERT_EQ(run("report_placement_HPWL").status, TCL_OK);
  std::set<std::string> out;
  size_t k = 0;
  for (const auto& [name, c] : d_.cells) {
    if (k++ % 7 != 3) continue;
    hashref r;
    ASSERT_TRUE(design[0].components.find("adder/" + name, r)) << name;
    (*cccomponenthash[0])[r].state = CC_NOTPLACED;
    out.insert(name);
  }
  double total = 0, io = 0;
  for (const auto& net : d_.nets) {
    bool port = false, driven = false;
    std::vector<std::pair<double, double>> points;
    for (const auto& m : net.second) {
      if (m.first == "PIN") {
        port = true;
        points.push_back(d_.pins.at(m.second));
      } else if (!out.count(m.first)) {
        points.push_back(centre(m.first));
        driven = driven || lef_.outputs.count({d_.cells.at(m.first).type, m.second});
      }
    }
    if (points.empty() || (!port && !driven)) continue;
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    for (const auto& p : points) {
      xmin = std::min(xmin, p.first);
      xmax = std::max(xmax, p.first);
      ymin = std::min(ymin, p.second);
      ymax = std::max(ymax, p.second);
    }
    total += (xmax - xmin) + (ymax - ymin);
    if (port) io += (xmax - xmin) + (ymax - ymin);
  }
  const Result r = run("report_placement_HPWL");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("WARNING: " + std::to_string(out.size()) + " of 710 Movable Components are NOT Placed"),
            std::string::npos)
      << r.out;
  ASSERT_LT(total, reference_hpwl());
  EXPECT_NEAR(THPWL, total, 1e-6 * total);
  EXPECT_NEAR(IOHPWL, io, 1e-6 * io);
  // The index the measure left behind follows moves of placed and unplaced cells alike.
  std::vector<hashref> cells;
  design[0].components.for_each([&](hashref c, auto&) { cells.push_back(c); });
  testing::internal::CaptureStdout();
  follow_random_moves(cells, 3, 300, 100, 600);
  const double followed = THPWL, followedio = IOHPWL;
  compute_placement_connections_cost_HPWL(0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(followed, THPWL);
  EXPECT_EQ(followedio, IOHPWL);
}

TEST_F(PlacedAdder, IncrementalHpwlFollowsRandomMoves) {
  ASSERT_EQ(run("report_placement_HPWL").status, TCL_OK);
  std::vector<hashref> cells;
  design[0].components.for_each([&](hashref c, auto&) { cells.push_back(c); });
  std::mt19937 random(7);
  std::uniform_int_distribution<size_t> pick(0, cells.size() - 1);
  // Anywhere, and on a coarse grid where many pins share a box edge and a move often takes
  // one of several pins off an edge (the box must keep the edge) or the last one (it must shrink).
  std::uniform_real_distribution<double> anywhere(100, 600);
  std::uniform_int_distribution<int> grid(1, 6);
  const struct {
    const char* name;
    std::function<double()> where;
  } placements[] = {{"anywhere", [&] { return anywhere(random); }},
                    {"coarse grid", [&] { return 100.0 * grid(random); }}};
  for (const auto& placement : placements)
    for (int move = 1; move <= 2000; ++move) {
      const hashref c = cells[pick(random)];
      ComponentRec& r = design[0].components[c];
      const std::vector<double> oldx{r.x}, oldy{r.y};
      r.x = placement.where();
      r.y = placement.where();
      compute_placement_connections_cost_HPWL_incremental({c}, oldx, oldy, 0);
      if (move % 250 == 0) {
        const double incremental = THPWL, io = IOHPWL;
        captured([] { compute_placement_connections_cost_HPWL(0); });
        ASSERT_NEAR(incremental, THPWL, 1e-6 * THPWL) << placement.name << " after " << move << " moves";
        ASSERT_NEAR(io, IOHPWL, 1e-6 * IOHPWL) << placement.name << " after " << move << " moves";
      }
    }
  // Two moved cells at once, one of them driving the other, and a move back to the start.
  const hashref a = cells[3], b = cells[4];
  const double ax = design[0].components[a].x, ay = design[0].components[a].y;
  const double bx = design[0].components[b].x, by = design[0].components[b].y;
  const double before = THPWL;
  design[0].components[a].x += 50;
  design[0].components[b].y -= 40;
  compute_placement_connections_cost_HPWL_incremental({a, b}, {ax, bx}, {ay, by}, 0);
  design[0].components[a].x = ax;
  design[0].components[b].y = by;
  compute_placement_connections_cost_HPWL_incremental({a, b}, {ax + 50, bx}, {ay, by - 40}, 0);
  EXPECT_NEAR(THPWL, before, 1e-9 * before);
}

// Batches of moves (a cell listed twice, cells that stay) followed in the index give the full
// measure's totals to the bit, its lines too, as the adaptive cluster optimiser relies on: its
// choices compare these costs.
TEST_F(PlacedAdder, FollowedHpwlIsTheFullMeasureToTheBit) {
  ASSERT_EQ(run("report_placement_HPWL").status, TCL_OK);
  std::vector<hashref> cells;
  design[0].components.for_each([&](hashref c, auto&) { cells.push_back(c); });
  std::mt19937 random(11);
  std::uniform_int_distribution<size_t> pick(0, cells.size() - 1);
  std::uniform_int_distribution<int> grid(1, 6), count(1, 12);
  std::uniform_real_distribution<double> anywhere(100, 600);
  for (int batch = 0; batch < 300; ++batch) {
    std::vector<hashref> moved;
    for (int k = count(random); k > 0; --k) {
      const hashref c = cells[pick(random)];
      moved.push_back(c);
      if (k % 3 == 0) continue;  // listed, but staying
      ComponentRec& r = design[0].components[c];
      r.x = batch % 2 ? 100.0 * grid(random) : anywhere(random);
      r.y = batch % 2 ? 100.0 * grid(random) : anywhere(random);
    }
    if (!moved.empty()) moved.push_back(moved.front());
    testing::internal::CaptureStdout();
    compute_placement_connections_cost_HPWL_followed(moved, 0);
    const std::string followedlines = testing::internal::GetCapturedStdout();
    const double followed = THPWL, io = IOHPWL;
    if (batch % 5 != 4) continue;  // follows upon follows, then the full measure's index anew
    testing::internal::CaptureStdout();
    compute_placement_connections_cost_HPWL(0);
    const std::string fulllines = testing::internal::GetCapturedStdout();
    ASSERT_EQ(followed, THPWL) << "batch " << batch;
    ASSERT_EQ(io, IOHPWL) << "batch " << batch;
    ASSERT_EQ(followedlines, fulllines) << "batch " << batch;
  }
}

// The CC measure made on the console thread and taken on another (as the spreading loop takes it
// beside its solves) reports the console measure's figures and lines, and leaves the other
// thread's own totals and the console's as they were until the report.
TEST_F(PlacedAdder, CcMeasureTakenOnAnotherThreadReportsTheConsoleMeasure) {
  ASSERT_EQ(run("report_placement_CCs_HPWL").status, TCL_OK);
  testing::internal::CaptureStdout();
  compute_placement_connections_cost_CCs_HPWL(0);
  const std::string lines = testing::internal::GetCapturedStdout();
  const double total = THPWL, io = IOHPWL;
  ASSERT_GT(total, 0);
  ASSERT_NE(lines.find("(THPWL) = "), std::string::npos);
  THPWL = IOHPWL = -1;
  ccnet_hpwl_job job(0);
  double workertotal = 0, workerio = 0;
  std::thread worker([&] {
    THPWL = 7;
    IOHPWL = 3;
    job.run();
    workertotal = THPWL;
    workerio = IOHPWL;
  });
  worker.join();
  EXPECT_EQ(workertotal, 7);
  EXPECT_EQ(workerio, 3);
  EXPECT_EQ(THPWL, -1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(job.report(), total);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), lines);
  EXPECT_EQ(THPWL, total);
  EXPECT_EQ(IOHPWL, io);
}

// The kept totals are a function of the placement alone: hundreds of followed moves that end
// with every cell back where it started give the first measure's totals to the bit (a total
// that added each move's change would drift), and so does a fresh measure of the same cells.
TEST_F(PlacedAdder, FollowedHpwlComesBackWithThePlacement) {
  testing::internal::CaptureStdout();
  compute_placement_connections_cost_HPWL(0);
  testing::internal::GetCapturedStdout();
  const double total = THPWL, io = IOHPWL;
  std::vector<hashref> cells;
  std::vector<std::pair<double, double>> start;
  design[0].components.for_each([&](hashref c, auto& slot) {
    cells.push_back(c);
    start.emplace_back(slot.rec.x, slot.rec.y);
  });
  testing::internal::CaptureStdout();
  follow_random_moves(cells, 5, 400, 0.3, 700.7);
  // Back in another order than they left.
  for (size_t i = cells.size(); i-- > 0;) {
    design[0].components[cells[i]].x = start[i].first;
    design[0].components[cells[i]].y = start[i].second;
    compute_placement_connections_cost_HPWL_followed({cells[i]}, 0);
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(THPWL, total);
  EXPECT_EQ(IOHPWL, io);
}

// A try taken back leaves the measure as it was to the last bit: the same moves committed with
// and without tries between them give the same totals after every move. The tries move several
// cells at once on a coarse grid (boxes that must shrink or keep an edge), list cells that stay,
// and list one cell twice.
TEST_F(PlacedAdder, TriesTakenBackLeaveTheMeasureAsItWas) {
  ASSERT_EQ(run("report_placement_HPWL").status, TCL_OK);
  std::vector<hashref> cells;
  design[0].components.for_each([&](hashref c, auto&) { cells.push_back(c); });
  std::vector<placement_position> start;
  for (hashref c : cells) start.push_back(placement_position{design[0].components[c].x, design[0].components[c].y});
  auto move_to = [&](const std::vector<hashref>& which, const std::vector<placement_position>& to) {
    std::vector<double> ox, oy;
    for (size_t i = 0; i < which.size(); ++i) {
      ComponentRec& r = design[0].components[which[i]];
      ox.push_back(r.x);
      oy.push_back(r.y);
      r.x = to[i].x;
      r.y = to[i].y;
    }
    return std::make_pair(ox, oy);
  };
  std::vector<std::pair<double, double>> totals[2];
  for (int withtries = 0; withtries < 2; ++withtries) {
    for (size_t i = 0; i < cells.size(); ++i) {
      design[0].components[cells[i]].x = start[i].x;
      design[0].components[cells[i]].y = start[i].y;
    }
    captured([] { compute_placement_connections_cost_HPWL(0); });
    ASSERT_GT(THPWL, 0);
    std::mt19937 random(11);
    std::uniform_int_distribution<size_t> pick(0, cells.size() - 1);
    std::uniform_int_distribution<int> grid(1, 6);
    auto where = [&] { return placement_position{100.0 * grid(random), 100.0 * grid(random)}; };
    for (int move = 0; move < 1500; ++move) {
      if (withtries) {
        std::vector<hashref> tried;
        std::vector<placement_position> to;
        for (int k = 0; k < 4; ++k) {
          tried.push_back(cells[pick(random)]);
          to.push_back(where());
        }
        const hashref stays = cells[pick(random)];
        tried.push_back(stays);
        to.push_back(placement_position{design[0].components[stays].x, design[0].components[stays].y});
        tried.push_back(tried[0]);  // listed twice: its second entry stays where the first put it
        to.push_back(to[0]);
        const double th = THPWL, io = IOHPWL;
        std::vector<placement_position> back;
        for (hashref c : tried) back.push_back(placement_position{design[0].components[c].x, design[0].components[c].y});
        const auto old = move_to(tried, to);
        try_placement_connections_cost_HPWL_incremental(tried, old.first, old.second, 0);
        for (size_t i = tried.size(); i-- > 0;) {
          design[0].components[tried[i]].x = back[i].x;
          design[0].components[tried[i]].y = back[i].y;
        }
        undo_placement_connections_cost_HPWL_try();
        THPWL = th;
        IOHPWL = io;
      } else {
        // The same draws as the tries take, so that both runs commit the same moves.
        for (int k = 0; k < 4; ++k) {
          pick(random);
          where();
        }
        pick(random);
      }
      const hashref c = cells[pick(random)];
      const auto old = move_to({c}, {where()});
      compute_placement_connections_cost_HPWL_incremental({c}, old.first, old.second, 0);
      totals[withtries].emplace_back(THPWL, IOHPWL);
    }
  }
  ASSERT_EQ(totals[0].size(), totals[1].size());
  for (size_t i = 0; i < totals[0].size(); ++i) {
    ASSERT_EQ(totals[0][i].first, totals[1][i].first) << "after move " << i;
    ASSERT_EQ(totals[0][i].second, totals[1][i].second) << "after move " << i;
  }
  // And the totals are the full measure's.
  const double incremental = THPWL;
  captured([] { compute_placement_connections_cost_HPWL(0); });
  EXPECT_NEAR(incremental, THPWL, 1e-6 * THPWL);
}

TEST_F(PlacedAdder, PlacementCostAndCentreOfMass) {
  struct Case {
    const char* command;
    int status;
    const char* text;
  } cases[] = {
      {"report_placement_cost -noFI", TCL_OK, "Total Flyline Intersections (TFI) = 0.000"},
      {"report_placement_cost -nofi", TCL_ERROR, "ERROR: Unknown switch -nofi"},
      {"report_placement_cost", TCL_OK, "INFO: Current Placement Cost = "},
      {"report_placement_centre_of_mass", TCL_OK, "INFO: Centre of Mass Stardard Deviation Values: ("},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, c.status) << c.command << "\n" << r.out;
    EXPECT_NE((r.out + result()).find(c.text), std::string::npos) << c.command << "\n" << r.out;
  }
}

TEST(FlylineCrossings, SideTestsAndSharedEnds) {
  plsite.width = 0.32;
  struct Case {
    double l1[4], l2[4];
    double crossings;
  } cases[] = {
      {{0, 5, 10, 5}, {5, 0, 5, 10}, 2.0},   // a vertical line through a horizontal one
      {{0, 0, 10, 10}, {10, 10, 20, 0}, 0},  // a shared end
      {{0, 0, 10, 0}, {2, 0, 8, 0}, 0},      // collinear and overlapping
      {{0, 0, 10, 10}, {20, 0, 30, 10}, 0},  // boxes apart
      {{0, 0, 10, 10}, {10.1, 0, 20, 10}, 0},  // boxes meeting within half a site
      {{0, 0, 10, 10}, {0, 10, 10, 0}, 2.0},
  };
  for (const Case& c : cases) {
    const double* a = c.l1;
    const double* b = c.l2;
    EXPECT_EQ(compute_two_lines_FI_cost(a[0], a[1], a[2], a[3], std::min(a[0], a[2]), std::max(a[0], a[2]),
                                        std::min(a[1], a[3]), std::max(a[1], a[3]), b[0], b[1], b[2], b[3],
                                        std::min(b[0], b[2]), std::max(b[0], b[2]), std::min(b[1], b[3]),
                                        std::max(b[1], b[3])),
              c.crossings)
        << a[0] << "," << a[1] << " " << b[0] << "," << b[1];
  }
  EXPECT_EQ(cw_threepoints(0, 0, 1, 0, 0.5, -1), 1);
  EXPECT_EQ(cw_threepoints(0, 0, 1, 0, 0.5, 1), 0);
  EXPECT_EQ(intersect(0, 0, 2, 0, 1, -1, 1, 1), 1);
  EXPECT_EQ(intersect(0, 0, 2, 0, 1, 0, 1, 1), 0);
  EXPECT_EQ(intersect(0, 0, 2, 0, 1, -1, 1, 0), 1);
}

TEST(LargestNets, SortIsNonIncreasingPermutationWithLaterChunkFirstOnTies) {
  for (const size_t n : {size_t(7), size_t(9999), size_t(200003)}) {
    std::vector<net_entry> entries(n);
    std::mt19937 random(11);
    std::discrete_distribution<int> sizes({0, 0, 60, 25, 10, 3, 1, 1});
    for (size_t i = 0; i < n; ++i) entries[i] = net_entry{i, int(i % 7), 0, 1, uint64_t(sizes(random))};
    sort_largest_size_nets(entries);
    std::vector<bool> seen(n, false);
    for (size_t i = 0; i < n; ++i) {
      ASSERT_LT(entries[i].key, n);
      ASSERT_FALSE(seen[entries[i].key]);
      seen[entries[i].key] = true;
      if (i) {
        ASSERT_GE(entries[i - 1].size, entries[i].size) << i;
      }
    }
    // Equal sizes: stable within the whole list when short; the later chunk first when long.
    for (size_t i = 1; i < n; ++i)
      if (entries[i - 1].size == entries[i].size) {
        const uint64_t chunk = std::max<uint64_t>(n / 8, 1), a = std::min<uint64_t>(entries[i - 1].key / chunk, 7),
                       b = std::min<uint64_t>(entries[i].key / chunk, 7);
        if (n <= 10000) {
          ASSERT_LT(entries[i - 1].key, entries[i].key);
        } else if (a != b) {
          ASSERT_GT(a, b);
        } else {
          ASSERT_LT(entries[i - 1].key, entries[i].key);
        }
      }
  }
  topn_list top(3);
  const double values[] = {2, 5, 5, 1, 7};
  for (size_t i = 0; i < 5; ++i) top.offer(net_entry{i, 0, 0, 1, 0}, values[i]);
  EXPECT_EQ(top.entries[0].key, 4u);
  EXPECT_EQ(top.entries[1].key, 1u);  // the first of two equal values stays ahead
  EXPECT_EQ(top.entries[2].key, 2u);
  // A value equal to the last loses to it, a NaN to every one; a larger one goes before the
  // first smaller value.
  top.offer(net_entry{5, 0, 0, 1, 0}, 5);
  top.offer(net_entry{6, 0, 0, 1, 0}, std::nan(""));
  top.offer(net_entry{7, 0, 0, 1, 0}, 6);
  EXPECT_EQ(top.entries[0].key, 4u);
  EXPECT_EQ(top.entries[1].key, 7u);
  EXPECT_EQ(top.entries[2].key, 1u);
  EXPECT_EQ(top.values[2], 5.0);
}

class DensityMap : public FloorplanSession {
 protected:
  void TearDown() override {
    FloorplanSession::TearDown();
    densitybinsx = densitybinsy = -1;
    densitymapnotation = 0;
    clear_netbins();
  }
  // Three INV_X1 in a chain on a 40 x 28 core.
  void load_three_inverters() {
    ASSERT_EQ(load_text("module top (a, y);\n input a;\n output y;\n wire n1, n2;\n"
                        " INV_X1 u1 (.A(a), .ZN(n1));\n INV_X1 u2 (.A(n1), .ZN(n2));\n"
                        " INV_X1 u3 (.A(n2), .ZN(y));\nendmodule\n")
                  .status,
              TCL_OK);
    ASSERT_EQ(run("initialise_floorplan -corewidth 40 -coreheight 28 -dietocoreoffset {10 12} -exactcore").status,
              TCL_OK);
  }
};

TEST_F(DensityMap, CoveredAreaOnAFineGridIsTheAreaInsideTheCore) {
  ASSERT_NO_FATAL_FAILURE(load_three_inverters());
  // u3 hangs 0.19 over the core's right edge; the blockage covers 4 x 2.8 inside.
  place_components({"{20 20} top/u1", "{30.3 20} top/u2", "{49.81 30} top/u3"});
  ASSERT_EQ(run("create_placement_blockage -bbox {14 15.6 18 18.4}").status, TCL_OK);
  ASSERT_EQ(plblockages[0].size(), 1u);
  const plblockages_record& b = plblockages[0][0];
  const double inside = 2 * 0.38 * 1.4 + 0.19 * 1.4 + b.width * b.height;
  densitybinsx = densitybinsy = 1024;
  densitymapnotation = 1;
  density_result d;
  ASSERT_TRUE(compute_placement_density(d, 1, 1, 0));
  ASSERT_EQ(d.map.size(), 1024u * 1024u);
  double sum = 0;
  for (double v : d.map) sum += v;
  EXPECT_NEAR(sum, inside, 1e-9 * inside);
  // A cell filling bins reports them full.
  EXPECT_GE(d.fullbins, 1u);
  EXPECT_NEAR(d.maxdensity, 1.0, 1e-9);

  // The congestion map: a 1024 x 1024 grid sorts without deep recursion, bins follow the core
  // corner, and every net puts one entry in each bin of its L.
  ASSERT_EQ(run("set_port_location -forcecoordinates -coordinate {10 12} a").status, TCL_OK);
  const Result r = run("report_net_congestion 3");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Reporting Top 3 Net Congestion Bins:"), std::string::npos);
  EXPECT_EQ(netbins.size(), 1025u * 1025u);
  // Port a at the core corner is the first bin.
  EXPECT_FALSE(netbins[0].entries.empty());
  for (size_t k = 1; k < sortednetbins.size(); ++k)
    ASSERT_LE(netbins[sortednetbins[k - 1]].entries.size(), netbins[sortednetbins[k]].entries.size());
  EXPECT_EQ(run("list_net_bin 1050625").status, TCL_ERROR);
  EXPECT_EQ(run("list_net_bin 0").status, TCL_OK);
  EXPECT_EQ(run("remove_net_bins").status, TCL_OK);
  EXPECT_EQ(run("list_net_bins").status, TCL_ERROR);
}

TEST_F(DensityMap, DerivedBinsHoldAboutTenAverageCells) {
  ASSERT_NO_FATAL_FAILURE(load_three_inverters());
  ASSERT_EQ(densitybinsx, -1);
  ASSERT_EQ(binnumx, -1);
  ASSERT_EQ(kw2state->KW2binsx, -1);
  // INV_X1 is 0.38 x 1.4: a bin of ten is 5.32 square units, 2.3065 on a side, so the core takes
  // 17 x 12 of them (a side taken as the area itself gave 8 x 5, bins of 35 cells).
  density_result d;
  ASSERT_TRUE(compute_placement_density(d, 1, 1, 0));
  EXPECT_EQ(d.binsx, 17u);
  EXPECT_EQ(d.binsy, 12u);
  const double bin = 40.0 / double(d.binsx) * 28.0 / double(d.binsy), cell = 0.38 * 1.4;
  EXPECT_NEAR(bin / cell, 10.0, 1.0);
}

TEST_F(DensityMap, BinCountsAndEmptyDesigns) {
  ASSERT_EQ(load_text("module top (a);\n input a;\nendmodule\n").status, TCL_OK);
  // A floorplan needs cells; the core alone is what the map reads.
  coreareax[0] = 40;
  coreareay[0] = 28;
  // No component: nothing to derive a bin size from, one bin and no NaN.
  density_result d;
  ASSERT_TRUE(compute_placement_density(d, 1, 1, 0));
  EXPECT_EQ(d.binsx, 1u);
  EXPECT_EQ(d.binsy, 1u);
  EXPECT_EQ(d.overlapmetric, 0.0);
  EXPECT_FALSE(std::isnan(d.map[0]));
  binnumx = 3;
  binnumy = 2;
  ASSERT_TRUE(compute_placement_density(d, 1, 1, 0));
  EXPECT_EQ(d.binsx * 10 + d.binsy, 32u);
  binnumx = binnumy = -1;
  EXPECT_EQ(run("report_net_congestion 3").status, TCL_ERROR);
}

}  // namespace

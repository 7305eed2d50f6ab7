// Arc delays and slews of every cell of the TAU 2015 Late library against the values OpenSTA
// reported for the same arcs at the same slew and load (tests/data/tau2015/opensta_late_dcalc.txt).
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "delay_session.h"
#include "timing/delay/nldm_delay.h"

namespace {

class OpenStaComparison : public DelaySession {};

TEST_F(OpenStaComparison, EveryLateCellArcMatches) {
  const std::string data = TALVO_SOURCE_DIR "/tests/data/tau2015/";
  clear_design_and_library();
  ASSERT_EQ(run("load_lib {{" + data + "c17_Late.lib}}").status, TCL_OK);
  std::ifstream in(data + "opensta_late_dcalc.txt");
  ASSERT_TRUE(in.good());
  std::set<std::string> cells;
  size_t compared = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string cell, from, to, table;
    double slew = 0, load = 0, value = 0;
    ASSERT_TRUE(bool(words >> cell >> from >> to >> table >> slew >> load >> value)) << line;
    const hashref c = libcell(cell);
    const int out = libpin(c, to);
    const timinghash_pin_record* p = timing_pin(c.bucket, c.slot, 0, out);
    ASSERT_NE(p, nullptr) << line;
    const int related = libpin(c, from);
    int container = -1, groups = 0;
    for (int k = 0; k < p->containercount(); ++k)
      if (p->containers[size_t(k)].relatedpin == related) container = k, ++groups;
    // Arcs split by when conditions are reported per condition: compare the single ones.
    if (groups != 1) continue;
    const int edge = table.find("rise") != std::string::npos ? 1 : 0;
    double rd = 0, fd = 0, rs = 0, fs = 0;
    const double delay = get_NLDM_delay_and_slew_lumped(c.bucket, c.slot, out, 0, container, slew / 1000,
                                                        load / 1000, edge, rd, fd, rs, fs);
    const double ours = table.rfind("cell_", 0) == 0 ? delay : (edge == 1 ? rs : fs);
    EXPECT_NEAR(ours, value / 1000, 1e-6) << line;
    cells.insert(cell);
    ++compared;
  }
  EXPECT_GT(compared, 1000u);
  EXPECT_GE(cells.size(), 100u);
}

}  // namespace

// Radiation-hardened groups on a real design: the EPFL sqrt (OSU 0.18 um) with 60 of its cells
// triplicated, each original with its two replicas a group kept 15 um apart and within 150 um,
// from a random placement of a 70 % full core. The RADHARD legaliser leaves no violator, a
// legal placement and every cell legal (checked again by the independent checker in the DEF it
// writes); one pass of detail_place -optmode 2 then keeps the minimum spacing and legality and
// does not lengthen the nets. Times: bench/rh_legalise_sqrt.sh.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../placement_session.h"
#include "netlist/design/design_state.h"
#include "placement/detailed/rh_groups.h"
#include "placement/detailed/rh_halos.h"

namespace {

class RHSqrt : public PlacementSession {
 protected:
  void TearDown() override {
    clear_RHgroups();
    clear_RHcomponentsmapping();
    PlacementSession::TearDown();
  }
  // The Tcl list of words, as strings.
  std::vector<std::string> words(const std::string& list) {
    std::vector<std::string> out;
    int n = 0;
    Tcl_Obj** items = nullptr;
    Tcl_Obj* l = Tcl_NewStringObj(list.c_str(), -1);
    Tcl_IncrRefCount(l);
    if (Tcl_ListObjGetElements(nullptr, l, &n, &items) == TCL_OK)
      for (int i = 0; i < n; ++i) out.emplace_back(Tcl_GetString(items[i]));
    Tcl_DecrRefCount(l);
    return out;
  }
};

TEST_F(RHSqrt, TriplicatedCellsKeepTheirSpacing) {
  const std::string netlist = shared_data_dir() + "/epfl/sqrt_osu018.v";
  if (access(netlist.c_str(), R_OK) != 0) GTEST_SKIP() << "sqrt not in the shared data";
  use_osu();
  ASSERT_EQ(run("load_lib {{" + kDesignData + "osu/osu018_stdcells.lib}}").status, TCL_OK);
  ASSERT_EQ(load_file(netlist).status, TCL_OK);
  const std::vector<std::string> all = words(result_of("get_components"));
  ASSERT_GT(all.size(), 6000u);
  std::vector<std::string> listed;
  for (size_t i = 0; i < 60; ++i) listed.push_back(all[(i * 97) % all.size()]);
  for (const std::string& c : listed) ASSERT_EQ(run("eco_tmr_component " + c).status, TCL_OK) << c;
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
  ASSERT_EQ(run("io_place").status, TCL_OK);
  ASSERT_EQ(run("set_placementstate 9 {1 0 0 0 0}").status, TCL_OK);
  const std::string lef = kDesignData + "osu/osu018_stdcells.lef";
  const std::string fp = scratch_.file("fp.def"), random = scratch_.file("random.def");
  ASSERT_EQ(run("save_def -nets " + fp).status, TCL_OK);
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  ASSERT_EQ(std::system(("python3 " TALVO_SOURCE_DIR "/tests/tools/random_placement_def.py " + lef + " " + fp + " " +
                         random + " --seed 5 >/dev/null 2>&1")
                            .c_str()),
            0);
  ASSERT_EQ(run("load_def " + random).status, TCL_OK);
  ASSERT_EQ(run("set_placementstate 9 {1 0 0 0 0}").status, TCL_OK);
  ASSERT_EQ(run("legalise_components -order 0 -blockagesmethod 0").status, TCL_OK);
  const size_t cells = words(result_of("get_components")).size();

  // The groups, named as the DEF names them for the checker.
  const std::string groups = scratch_.file("groups.txt");
  std::string grouplines;
  for (size_t k = 0; k < listed.size(); ++k) {
    const std::string& c = listed[k];
    const std::string dir = c.substr(0, c.find('/') + 1);
    std::string flat = c;
    for (char& ch : flat)
      if (ch == '/') ch = '_';
    const std::string r1 = dir + flat + "_tmr_replica_1", r2 = dir + flat + "_tmr_replica_2";
    const std::string g = "g" + std::to_string(k);
    ASSERT_EQ(run("create_RH_group -name " + g + " -members {" + c + " " + r1 + " " + r2 + "}").status, TCL_OK);
    ASSERT_EQ(run("set_RH_group_spacing -name " + g + " -min 15 -max 150").status, TCL_OK);
    grouplines += g + " 15 150 " + c.substr(dir.size()) + " " + r1.substr(dir.size()) + " " + r2.substr(dir.size()) +
                  "\n";
  }
  write_file(groups, grouplines);

  Result r = run("legalise_RH_components -order 0 -blockagesmethod 0");
  ASSERT_EQ(r.status, TCL_OK) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
  EXPECT_TRUE(contains(r.out, "INFO: RADHARD Components (RADHARD) Number: 180\n"));
  EXPECT_TRUE(contains(r.out, "INFO: Total Legal Components: " + std::to_string(cells) + "\n")) << cells;
  EXPECT_TRUE(contains(run("report_RH_spacing_violators").out, "INFO: Number of RADHARD Violators: 0\n"));
  EXPECT_TRUE(contains(run("check_placement_is_legal").out, "INFO: Current Placement is legal."));
  auto checker = [&](const std::string& file, const std::string& groups) {
    const std::string out = scratch_.file("check.txt");
    const int rc = std::system(("python3 " TALVO_SOURCE_DIR "/tests/tools/check_legal_placement.py --lef " + lef + " " +
                                file + " --rh-groups " + groups + " > " + out + " 2>&1")
                                   .c_str());
    const std::string text = read_file(out);
    EXPECT_EQ(rc, 0) << text.substr(0, 3000);
    EXPECT_TRUE(contains(text, "overlaps: 0\nviolations: 0\n")) << text.substr(0, 3000);
    EXPECT_TRUE(contains(text, "rh spacing violations: 0\n")) << text.substr(0, 3000);
  };
  const std::string legal = scratch_.file("rh.def");
  ASSERT_EQ(run("save_def -nets " + legal).status, TCL_OK);
  checker(legal, groups);

  // One pass of radiation-hardened detailed placement keeps the minimum spacing (the maximum
  // may give way to wirelength), a legal placement and no longer nets.
  auto hpwl = [&]() {
    const Result h = run("report_HPWL");
    const size_t at = h.out.rfind("(THPWL) = ");
    return at == std::string::npos ? -1.0 : std::stod(h.out.substr(at + 10));
  };
  const double before = hpwl();
  ASSERT_GT(before, 0);
  // Bins of at most 200 cells each, as the grid setter requires.
  ASSERT_EQ(run("set_detail_place_density_bins_constraints -horizontal 16 -vertical 16 -target 1.0").status, TCL_OK);
  ASSERT_EQ(run("set_detail_place_dpmaxiterations 1").status, TCL_OK);
  r = run("detail_place -optmode 2");
  ASSERT_EQ(r.status, TCL_OK) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
  EXPECT_TRUE(contains(r.out, "REPORT: DP Complete.\n"));
  EXPECT_LE(hpwl(), before);
  EXPECT_TRUE(contains(run("report_RH_spacing_violators -min").out, "INFO: Number of RADHARD Violators: 0\n"));
  EXPECT_TRUE(contains(run("check_placement_is_legal").out, "INFO: Current Placement is legal."));
  std::string minimum = grouplines;
  for (size_t at = 0; (at = minimum.find(" 15 150 ", at)) != std::string::npos;) minimum.replace(at, 8, " 15 inf ");
  const std::string mingroups = scratch_.file("minimum.txt");
  write_file(mingroups, minimum);
  const std::string placed = scratch_.file("dp2.def");
  ASSERT_EQ(run("save_def -nets " + placed).status, TCL_OK);
  checker(placed, mingroups);
}

}  // namespace

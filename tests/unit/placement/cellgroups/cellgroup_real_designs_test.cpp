// Cell groups of real netlists: a RISC-V core whose flip-flops keep their register names, and two
// netlists whose instances are all named inst_<n> (one seed group of every flip-flop, divided).
#include <gtest/gtest.h>

#include "../../../common/shared_data.h"
#include "cellgroup_fixture.h"

namespace {

class RealCellGroups : public CellGroupSession {
 protected:
  std::string shared(const std::string& file) {
    const std::string path = shared_data_dir() + "/" + file;
    return !shared_data_dir().empty() && file_exists(path) ? path : "";
  }
};

TEST_F(RealCellGroups, RiscvRegistersGrowAsTheScriptPredicts) {
  const std::string netlist = shared("picorv32/picorv32_osu018.v");
  if (netlist.empty() || !program_on_path("python3")) GTEST_SKIP() << "picorv32 or python3 absent";
  use_osu();
  ASSERT_EQ(load_file(netlist).status, TCL_OK);
  const Result r = run("extract_cellgroups -ffname DFF");
  ASSERT_EQ(r.status, TCL_OK) << r.out.substr(0, 4000);
  EXPECT_NE(r.out.find("Total Grouped Cells = 1529, "), std::string::npos);
  EXPECT_NE(r.out.find("INFO: Clustering Result Verified OK."), std::string::npos);
  EXPECT_EQ(script_check(netlist, "--lib " + kDesignData + "osu/osu018_stdcells.lib", "--seeds"), 0);
}

TEST_F(RealCellGroups, NumberedInstancesMakeOneDividedSeedGroup) {
  struct Case {
    const char* design;
    unsigned long grouped, pieces, rest;
  };
  const Case cases[] = {{"aes_core", 530, 16, 18}, {"ac97_ctrl", 2199, 68, 23}};
  for (const Case& k : cases) {
    const std::string netlist = shared(std::string("tau2015/") + k.design + "/" + k.design + ".v");
    if (netlist.empty() || !program_on_path("python3")) GTEST_SKIP() << k.design << " or python3 absent";
    ASSERT_EQ(run("remove_cellgroups").status, TCL_OK);
    clear_design_and_library();
    ASSERT_EQ(run("load_lef {" + kNangateLefs + "}").status, TCL_OK);
    ASSERT_EQ(load_file(netlist).status, TCL_OK);
    ASSERT_EQ(run("set_groupsmaxsize -1").status, TCL_OK);
    Result r = run("extract_cellgroups -ffname DFF");
    ASSERT_EQ(r.status, TCL_OK);
    EXPECT_NE(r.out.find("Total Grouped Cells = " + std::to_string(k.grouped) + ", "), std::string::npos) << k.design;
    ASSERT_EQ(run("set_groupsmaxsize 32").status, TCL_OK);
    r = run("extract_cellgroups -ffname DFF");
    ASSERT_EQ(r.status, TCL_OK);
    // The first flip-flop of the module names the seed group and its pieces.
    std::string first;
    for (hashref c : design[0].modules[top()].components) {
      const hashref lc = design[0].components[c].libcell;
      if (!lc.none() && get_libcell_name(lc.bucket, lc.slot).find("DFF") != std::string::npos) {
        first = design[0].components.name(c);
        break;
      }
    }
    EXPECT_NE(r.out.find("INFO: Dividing Seed Group " + first + " into " + std::to_string(k.pieces) +
                         " Groups of Size 32 and one more Group of Size " + std::to_string(k.rest) + "."),
              std::string::npos)
        << k.design;
    std::vector<std::string> roots;
    for (const cellgroup_record& g : groups())
      if (g.level == 0) roots.push_back(g.name);
    ASSERT_EQ(roots.size(), size_t(k.pieces + 1));
    for (size_t p = 0; p < roots.size(); ++p) EXPECT_EQ(roots[p], first + "_VuruzavuvudarDG_" + std::to_string(p));
    EXPECT_EQ(script_check(netlist, "--lib " + kDesignData + "nangate45/NangateOpenCellLibrary.macro.mod.lef"), 0)
        << k.design;
  }
}

}  // namespace

// The cell-group reports and their commands: the tables with names cut into column segments, the
// cluster contents, the flat sorted lists, one group, the group connections, and the summary of
// a real netlist read back line by line.
#include "placement/cellgroups/cellgroup_reports.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "../../../common/shared_data.h"
#include "cellgroup_fixture.h"
#include "netlist/ccnets/cc_model.h"
#include "placement/cellgroups/cluster_place_parameters.h"

namespace {

const std::string kLongName = "a_module_name_that_is_forty_characters__";

// Eight register bits, each fed by two inverters in a chain: a cluster of three groups of 8,
// inside a module with a 40-character name.
std::string long_module_design() {
  std::string s = "module " + kLongName + " (clk, a, q);\n  input clk;\n  input [7:0] a;\n  output [7:0] q;\n";
  s += "  wire [7:0] i, j;\n";
  for (int k = 0; k < 8; ++k) {
    const std::string b = std::to_string(k);
    s += "  INVX1 j_" + b + "_g (.A(a[" + b + "]), .Y(j[" + b + "]));\n";
    s += "  INVX1 i_" + b + "_g (.A(j[" + b + "]), .Y(i[" + b + "]));\n";
    s += "  DFFPOSX1 r_reg_" + b + "_ (.D(i[" + b + "]), .CLK(clk), .Q(q[" + b + "]));\n";
  }
  s += "endmodule\nmodule top (clk, a, q);\n  input clk;\n  input [7:0] a;\n  output [7:0] q;\n";
  s += "  " + kLongName + " u (.clk(clk), .a(a), .q(q));\nendmodule\n";
  return s;
}

class CellGroupReports : public CellGroupSession {
 protected:
  void SetUp() override {
    CellGroupSession::SetUp();
    use_osu();
    ASSERT_EQ(load_text(long_module_design()).status, TCL_OK);
    const Result r = run("extract_cellgroups -ffname DFF");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
  void TearDown() override {
    listcellgroupsmaxcolumnwidth = 16;
    clear_cccomponenthash(0);
    CellGroupSession::TearDown();
  }
  // The groups live in the module of the flip-flops.
  const std::vector<cellgroup_record>& groups() {
    hashref m;
    EXPECT_TRUE(design[0].modules.find(kLongName, m));
    return plmodule(0, m).cellgroups;
  }
  static std::string pad(const std::string& s, size_t w) {
    return s + std::string(w > s.size() ? w - s.size() : 0, ' ');
  }
};

TEST(CellGroupReportWidth, LongestNameCappedByTheSettingAndNeverBelowTwo) {
  struct Case {
    uint64_t longest;
    bool summary;
    int setting, width;
  } cases[] = {{5, true, 0, 13},   {11, true, 0, 13},  {12, true, 0, 13}, {14, true, 16, 15},
               {40, true, 16, 16}, {40, true, 0, 41},  {3, false, 16, 4}, {40, false, 0, 41},
               {40, true, 1, 2},   {40, false, -3, 2}, {5, true, 20, 13}};
  const int saved = listcellgroupsmaxcolumnwidth;
  for (const Case& k : cases) {
    listcellgroupsmaxcolumnwidth = k.setting;
    EXPECT_EQ(cellgroup_report_column_width(k.longest, k.summary), k.width)
        << k.longest << " " << k.summary << " " << k.setting;
  }
  listcellgroupsmaxcolumnwidth = saved;
}

TEST_F(CellGroupReports, SummaryTableCutsLongNamesIntoColumnPieces) {
  Result r = run("list_cellgroups");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  // Width 16: segments of 15 characters; the row, then two continuation lines and an empty line.
  EXPECT_NE(r.out.find("\n" + pad(kLongName.substr(0, 15), 16)), std::string::npos) << r.out;
  const std::string more =
      pad(kLongName.substr(15, 15), 16) + pad("", 16) + "\n" + pad(kLongName.substr(30), 16) + pad("", 16) + "\n\n";
  EXPECT_NE(r.out.find(more), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(std::string(160, '-') + "\n"), std::string::npos);
  // The top module's physical container has no row; the top module has one, of four zeros.
  EXPECT_EQ(r.out.find("\ntop/ "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("               0               0               0               0\n"), std::string::npos);
  // The module's figures: 3 groups, the largest of 8, a tree 3 deep and 3 large.
  EXPECT_NE(r.out.find("               3               8               3               3\n"), std::string::npos)
      << r.out;
  // A width of 1 leaves no room for a segment of a name: one character per line, and the table ends.
  listcellgroupsmaxcolumnwidth = 1;
  r = run("list_cellgroups");
  ASSERT_EQ(r.status, TCL_OK);
  EXPECT_NE(r.out.find("\na t 100.0"), std::string::npos) << r.out.substr(0, 3000);
  EXPECT_NE(r.out.find("\n_ o \nm p \no / \nd u \nu   \nl   \n"), std::string::npos) << r.out.substr(0, 3000);
  listcellgroupsmaxcolumnwidth = 16;
  r = run("list_cellgroups -details");
  ASSERT_EQ(r.status, TCL_OK);
  EXPECT_NE(r.out.find("Module: " + kLongName + ", Total Level 0 (FF) Groups: 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("FF Group Name   Group Size      Tree Size       Tree Depth      \n"), std::string::npos);
  EXPECT_EQ(run("list_cellgroups -bogus").status, TCL_ERROR);
  EXPECT_EQ(run("list_cellgroups -details -total_sort_list").status, TCL_ERROR);
}

TEST_F(CellGroupReports, ClusterContentsAndFlatSortedLists) {
  Result r = run("report_clusters_cellgroups");
  ASSERT_EQ(r.status, TCL_OK);
  ASSERT_EQ(groups().size(), 3u);
  const std::string root = groups()[0].name;
  EXPECT_NE(r.out.find("Level 0 Group 1 - Group Name: " + root + ", Group Size: 8, Total Cluster Size: 24:\n"),
            std::string::npos)
      << r.out;
  for (int k = 1; k <= 3; ++k)
    EXPECT_NE(r.out.find("Group Index " + std::to_string(k) + " : " + groups()[k - 1].name + " (" + std::to_string(k) +
                         ")\n"),
              std::string::npos)
        << r.out;
  // Physical containers appear in the plain reports, marked.
  EXPECT_NE(r.out.find("Module: top/ (*)\n"), std::string::npos);
  r = run("report_cellgroups_summary");
  ASSERT_EQ(r.status, TCL_OK);
  std::string expected;
  for (int k = 0; k < 3; ++k)
    expected += "Module: " + kLongName + ", Group " + std::to_string(k + 1) + " - Group Name: " + groups()[k].name +
                ", Level: " + std::to_string(k) + ", Size: 8, Flat Sorted Group ID: " + std::to_string(k) + "\n";
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(run("list_cellgroups -total_sort_list").out, expected);
  r = run("report_cellgroups_parameters");
  EXPECT_NE(r.out.find("Flat Sorted Group ID: 0\nGroup Physical Parameters:\nStrides (x, y): (0.000, 0)"),
            std::string::npos)
      << r.out;
  r = run("report_cellgroups");
  ASSERT_EQ(r.status, TCL_OK);
  EXPECT_NE(r.out.find("Dumping Total Sorted Cell Groups accross all Placeable Modules (3 Total Groups):\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("Group 2 - Group Name: " + groups()[1].name +
                       ", Level: 1, Size: 8\nFlat Sorted Group ID: 1\n"
                       "Group Members: "),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("0: Relative Group Index 2\n"), std::string::npos);
  EXPECT_NE(r.out.find("No Relatives to this Group.\n"), std::string::npos);
  r = run("list_placeable_modules -sort");
  EXPECT_NE(r.out.find("Sorted Group 1 - Group Name: " + root + " - Level: 0 - Size: 8\n"), std::string::npos);
  EXPECT_EQ(run("report_cellgroups_summary x").status, TCL_ERROR);
}

TEST_F(CellGroupReports, OneGroupByMemberOrNameAndTheGroupConnections) {
  ASSERT_EQ(groups().size(), 3u);
  const std::string member = design[0].components.name(groups()[1].members[2]);
  Result r = run("report_cellgroup " + member);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Component " + member + ", Associated Cluster 1 - Group Name " + groups()[0].name + "."),
            std::string::npos);
  // The group's position counted from 0 here.
  EXPECT_NE(
      r.out.find("Module: " + kLongName + ", Global Hierarchy Name: top/u/, Group 1 - Group Name: " + groups()[1].name +
                 ", Level: 1, Size: 8\n"
                 "Group Members: "),
      std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Strides"), std::string::npos);
  r = run("report_cellgroup_constraints " + groups()[2].name);
  EXPECT_NE(r.out.find("Group 2 - Group Name: " + groups()[2].name), std::string::npos);
  EXPECT_NE(r.out.find("Strides (x, y): (0.000, 0)"), std::string::npos) << r.out;
  r = run("report_cellgroup nosuch");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Specified Cell Group nosuch does not exist!"), std::string::npos);

  // Listing the connections keeps the placement states of the cells.
  r = run("list_group_CCs");
  ASSERT_EQ(r.status, TCL_OK) << r.out.substr(0, 2000);
  EXPECT_NE(r.out.find("INFO: Design is in CC State: "), std::string::npos);
  const hashref bit = groups()[0].members[0];
  (*cccomponenthash[0])[bit].state = CC_PLACED;
  r = run("list_group_CCs -intragroupCCs");
  ASSERT_EQ(r.status, TCL_OK);
  EXPECT_EQ(CCstate[0], CC_INTRAGROUP);
  EXPECT_EQ((*cccomponenthash[0])[bit].state, CC_PLACED);
  EXPECT_EQ(run("list_group_CCs -x").status, TCL_ERROR);
  ASSERT_EQ(run("remove_cellgroups").status, TCL_OK);
  r = run("list_group_CCs");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Module Groups do NOT exist! You must Extract Groups to inspect Group CCs."),
            std::string::npos);
  r = run("report_cellgroup " + member);
  EXPECT_EQ(r.status, TCL_ERROR);
}

// The summary of a real netlist read as a script would: IDs 0 to n - 1, sizes not increasing,
// equal sizes in the order the groups are walked, sizes adding up to the grouped cells.
class CellGroupRealSummary : public CellGroupSession {};

TEST_F(CellGroupRealSummary, AesCoreSummaryIsTheFlatSortedOrder) {
  const std::string netlist = shared_data_dir().empty() ? "" : shared_data_dir() + "/tau2015/aes_core/aes_core.v";
  if (netlist.empty() || !file_exists(netlist)) GTEST_SKIP() << "aes_core absent";
  ASSERT_EQ(load_file(netlist).status, TCL_OK);
  ASSERT_EQ(run("set_groupsmaxsize 32").status, TCL_OK);
  Result r = run("extract_cellgroups -ffname DFF");
  ASSERT_EQ(r.status, TCL_OK);
  const size_t at = r.out.rfind("Total Grouped Cells = ");
  ASSERT_NE(at, std::string::npos);
  const unsigned long grouped = std::stoul(r.out.substr(at + 22));
  r = run("report_cellgroups_summary");
  ASSERT_EQ(r.status, TCL_OK);
  static const std::regex line(
      R"(Module: (.*), Group (\d+) - Group Name: (.*), Level: (-?\d+), Size: (\d+), Flat Sorted Group ID: (\d+))");
  std::istringstream in(r.out);
  std::string text;
  unsigned long id = 0, sum = 0, previous = ~0ul;
  std::map<std::string, long> lastgroup;  // per module, the last group index seen at this size
  while (std::getline(in, text)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m, line)) << text;
    const unsigned long size = std::stoul(m[5]), group = std::stoul(m[2]);
    EXPECT_EQ(std::stoul(m[6]), id++);
    EXPECT_LE(size, previous);
    if (size != previous) lastgroup.clear();
    if (lastgroup.count(m[1])) {
      EXPECT_GT(long(group), lastgroup[m[1]]) << text;
    }
    lastgroup[m[1]] = long(group);
    previous = size;
    sum += size;
  }
  EXPECT_GT(id, 1u);
  EXPECT_EQ(id, get_total_cellgroups(0));
  EXPECT_EQ(sum, grouped);
}

}  // namespace

// What the outside partitioners are given and how their results are read back.
#include <gtest/gtest.h>
#include <tcl.h>

#include <fstream>

#include "../../test_files.h"
#include "placement/partitioning/outside/outside_parameters.h"
#include "placement/partitioning/outside/partitioner_runs.h"

namespace {

TEST(PartitionerRuns, ArgumentVectorsAndNames) {
  // The script is quoted by Tcl's list objects: the library is started, as the program's
  // interpreter has it.
  Tcl_Interp* tcl = Tcl_CreateInterp();
  const std::string odd = "top; $(touch x) name";  // passed as one word, never through a shell
  const auto h = tool_arguments(outside_tool::hmetis, "/bin/hm", odd + ".hgr", 4);
  EXPECT_EQ(h, (std::vector<std::string>{"/bin/hm", odd + ".hgr", "4", "5", "20", "2", "2", "2", "0", "32"}));
  EXPECT_EQ(joined_arguments(h), "/bin/hm " + odd + ".hgr 4 5 20 2 2 2 0 32");
  const auto f = tool_arguments(outside_tool::khmetis, "k", "top.hgr", 3, "kmetis_fixed_objects_file.txt");
  EXPECT_EQ(f, (std::vector<std::string>{"k", "top.hgr", "kmetis_fixed_objects_file.txt", "3", "10", "20", "2", "1",
                                         "2", "32"}));
  const auto ka = tool_arguments(outside_tool::kahypar, "kh", "top.txt", 4);
  EXPECT_EQ(ka, (std::vector<std::string>{"kh", "-h", "top.txt", "-k", "4", "-e", "0.030000", "-o", "cut", "-m",
                                          "direct", "-p", "io/kahypar/config/cut_kKaHyPar_sea20.ini"}));
  EXPECT_EQ(tool_arguments(outside_tool::patoh, "p", "top.txt", 4), (std::vector<std::string>{"p", "top.txt", "4"}));
  EXPECT_EQ(tool_arguments(outside_tool::tritonpart, "t", "/run/triton_part.tcl", 4),
            (std::vector<std::string>{"t", "/run/triton_part.tcl"}));
  EXPECT_EQ(triton_part_script("top.hgr", 4),
            "triton_part_hypergraph -hypergraph_file top.hgr -num_parts 4 -balance_constraint 5 -seed 2\nexit\n");
  EXPECT_EQ(result_file_name(outside_tool::hmetis, "top.hgr", 4), "top.hgr.part.4");
  EXPECT_EQ(result_file_name(outside_tool::kahypar, "top.txt", 4), "top.txt.part4.epsilon0.03.seed0.KaHyPar");
  const double saved = kahyparMTarearatio;
  kahyparMTarearatio = 0.1;  // the name follows the ratio passed
  EXPECT_EQ(result_file_name(outside_tool::mtkahypar, "top.txt", 2), "top.txt.part2.epsilon0.1.seed0.KaHyPar");
  kahyparMTarearatio = saved;
  Tcl_DeleteInterp(tcl);
}

TEST(PartitionerRuns, ResultFilesAreCheckedLineByLine) {
  const ScratchDir dir;
  const struct {
    const char* text;
    bool ok;
    const char* message;
  } cases[] = {
      {"0\n1\n2\n3\n", true, ""},
      {"0\n1\n2\n3", true, ""},          // a last line without its line end
      {"0\r\n1\r\n2\r\n3\r\n", true, ""},
      {"0\n1\n4\n3\n", false, "line 3: partition outside"},
      {"0\n-1\n2\n3\n", false, "line 2: partition outside"},
      {"0\n1\n2\n", false, "line 4: fewer lines"},
      {"0\n1\n2\n3\n0\n", false, "line 5: more lines"},
      {"0\nx\n2\n3\n", false, "line 2: not an integer"},
      {"0\n1 2\n2\n3\n", false, "line 2: more than one value"},
      {"0\n\n2\n3\n", false, "line 2: no partition"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = dir.file("r.part.4");
    write_file(path, c.text);
    std::vector<int> parts;
    testing::internal::CaptureStdout();
    EXPECT_EQ(read_partition_result(path, 4, 4, parts), c.ok);
    const std::string out = testing::internal::GetCapturedStdout();
    if (c.ok) {
      EXPECT_EQ(parts, (std::vector<int>{0, 1, 2, 3}));
    } else {
      EXPECT_TRUE(parts.empty());
      EXPECT_NE(out.find(c.message), std::string::npos) << out;
      EXPECT_NE(out.find(path), std::string::npos) << out;
    }
  }
  std::vector<int> parts;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(read_partition_result(dir.file("none"), 4, 4, parts));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: Unable to open"), std::string::npos);
}

}  // namespace

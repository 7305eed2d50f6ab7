// A failing command's Tcl result says why it failed: the first ERROR line it printed, so that a
// script's catch can report it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "../command_session.h"

namespace {

class CommandErrorResult : public CommandSession {
 protected:
  void SetUp() override {
    CommandSession::SetUp();
    clear_design_and_library();
  }
};

// The first printed line that starts with "ERROR", and how many times that line was printed.
std::pair<std::string, int> first_error_line(const std::string& out) {
  std::istringstream lines(out);
  std::string line, first;
  int count = 0;
  while (std::getline(lines, line)) {
    if (first.empty() && line.rfind("ERROR", 0) == 0) first = line;
    if (!first.empty() && line == first) ++count;
  }
  return {first, count};
}

TEST_F(CommandErrorResult, IsTheFirstErrorLineTheCommandPrinted) {
  struct Case {
    const char* area;
    const char* command;
    const char* line;    // the first ERROR line printed ("" for none)
    const char* result = nullptr;  // the result, when the handler gave its own (else the line)
  };
  const char* const nodesign = "ERROR: No Design Information Loaded For the Current Flow Step.";
  const Case cases[] = {
      {"io", "load_lef /nonexistent/cells.lef", "ERROR: Unable to open LEF file /nonexistent/cells.lef."},
      {"io", "load_verilog /nonexistent/top.v", "ERROR: Unable to open VERILOG file /nonexistent/top.v."},
      {"io", "load_def /nonexistent/top.def", "ERROR: No LEF Library Loaded For the Current Flow Step."},
      {"io", "save_def /nonexistent/top.def", nodesign},
      {"timing", "load_lib /nonexistent/cells.lib", "ERROR: File /nonexistent/cells.lib Does NOT Exist!"},
      {"timing", "report_TNS", nodesign},
      {"timing", "create_clock -period 1 -name c clk", nodesign},
      // A command that runs another: the line the inner one printed, once.
      {"timing", "all_inputs", nodesign},
      {"placement", "initialise_floorplan -utilisation 70 -aspectratio 1", nodesign},
      {"placement", "io_place", "ERROR: No LEF Library Loaded For the Current Flow Step."},
      {"placement", "legalise_components -order 0 -blockagesmethod 0", nodesign},
      {"placement", "extract_cellgroups -ffname DFF", nodesign},
      {"partitioning", "mlpartition -partitions 2", nodesign},
      {"partitioning", "get_partitions", "ERROR: No VERILOG Netlist or DEF File Loaded For the Current Flow Step."},
      {"analysis", "load_saif /nonexistent/run.saif", nodesign},
      {"analysis", "load_g /nonexistent/graph.g", "ERROR: fopen: No such file or directory (/nonexistent/graph.g)"},
      {"shell", "set_tempoutputdirectory /nonexistent/a/b",
       "ERROR: Directory /nonexistent/a/b/ produces System Error: No such file or directory!"},
      {"shell", "close_log_output_file", "ERROR: Log Output File is Not Activated!"},
      {"shell", "set_maxthreads 0", "ERROR: maxthreads value must be greater than zero."},
      {"shell", "set_flowstep 9", "ERROR: Flowstep index must be between 0 and 5."},
      // A result the handler or the check of its words gave stays.
      {"placement", "detail_place", "",
       "wrong # args: should be \"detail_place -optmode <0 (WL) | 1 (TIMING) | 2 (RH)>\""},
      {"shell", "set_tempoutputdirectory -x", "ERROR: Unknown switch -x for set_tempoutputdirectory.",
       "should be \"set_tempoutputdirectory <custom directory>\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.area) + ": " + c.command);
    const std::string want = c.result ? c.result : c.line;
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << r.out;
    EXPECT_EQ(result(), want) << r.out;
    const auto [first, count] = first_error_line(r.out);
    EXPECT_EQ(first, c.line) << r.out;
    EXPECT_EQ(count, *c.line ? 1 : 0) << r.out;
    // What a script sees.
    ASSERT_EQ(run(std::string("catch {") + c.command + "} m; set m").status, TCL_OK);
    EXPECT_EQ(result(), want);
  }
}

}  // namespace

// The switch scanner: a misspelt or unknown switch is refused before the command does anything,
// and every switch a command shows in its usage still reaches it.
#include <gtest/gtest.h>

#include <tcl.h>

#include <cstring>
#include <string>
#include <vector>

#include "../command_session.h"
#include "shell/switches.h"

namespace {

class Switches : public CommandSession {
 protected:
  struct Result {
    int status;
    std::string out;
  };
  Result run(const std::string& line) {
    testing::internal::CaptureStdout();
    const int status = Tcl_Eval(interp_, line.c_str());
    return {status, testing::internal::GetCapturedStdout()};
  }
  std::string result() const { return Tcl_GetStringResult(interp_); }
};

TEST_F(Switches, UnknownSwitchIsRefusedWithTheUsage) {
  struct Case {
    const char* line;
    const char* word;     // the refused word
    const char* command;  // as named in the message
    const char* usage;
  };
  const Case cases[] = {
      {"list_component X -bogus", "-bogus", "list_component", "<componentname> ?-CCs? ?-pinsCCs? ?-cluster?"},
      {"list_component X -CC", "-CC", "list_component", "?-CCs?"},  // a prefix is no switch
      {"list_component_by_hierarchyname X -cluster -pinsCC", "-pinsCC", "list_component_by_hierarchyname", "?-pinsCCs?"},
      {"load_lef -bogus f", "-bogus", "load_lef", "{<filenames>}"},  // not taken for a wrong word count
      {"read_lef f -bogus", "-bogus", "read_lef", "{<filenames>}"},  // an alias names itself
      {"report_design -v", "-v", "report_design", ""},
      {"report_design --help", "--help", "report_design", ""},
      {"load_lib {{a.lib}} -error", "-error", "load_lib", "?-errors?"},
      {"save_lib f -corner 0 -forcetimeunits ns", "-forcetimeunits", "save_lib", "-corner <cornerindex>"},
      {"clear_design_data -def", "-def", "clear_design_data", "-lef | -verilog (default)"},
      {"eco_insert_buffer BUF -form a/Y", "-form", "eco_insert_buffer", "-from <gatepin name>"},
      {"list_component_connections -successors X -allios", "-allios", "list_component_connections",
       "?-predecessors | -successors? <componentname>"},
      {"list_library_cell_boolean_info X -expand", "-expand", "list_library_cell_boolean_info", "?-expand_min?"},
      {"log_output_to_file x.log -apend", "-apend", "log_output_to_file", "<filename> ?-append?"},
      {"set_tempoutputdirectory -x", "-x", "set_tempoutputdirectory", "<custom directory>"},
  };
  for (const auto& c : cases) {
    const Result r = run(c.line);
    EXPECT_EQ(r.status, TCL_ERROR) << c.line;
    EXPECT_NE(r.out.find(std::string("ERROR: Unknown switch ") + c.word + " for " + c.command + ".\n"),
              std::string::npos)
        << c.line << "\n" << r.out;
    // Only that line: the command itself never ran.
    EXPECT_EQ(r.out.find("ERROR:"), r.out.rfind("ERROR:")) << c.line << "\n" << r.out;
    EXPECT_NE(result().find(std::string("should be \"") + c.command), std::string::npos) << c.line << ": " << result();
    EXPECT_NE(result().find(c.usage), std::string::npos) << c.line << ": " << result();
    EXPECT_EQ(result().find("wrong # args"), std::string::npos) << c.line << ": " << result();
  }
}

TEST_F(Switches, ShownSwitchesNumbersListsAndValuesPass) {
  // Each line reaches its handler (which may then refuse it for its own reasons: no design here).
  const char* const lines[] = {
      "list_component X -CCs",
      "list_component X -cluster -pinsCCs",
      "list_component_by_hierarchyname X -cluster -CCs",
      "report_area -cellgroups",
      "list_library_info -pinshapes",
      "clear_design_data -verilog",
      "load_lib {{/nonexistent/a.lib}} -errors",  // recognised only to be ignored
      "save_lib f -corner 0 -forcetimeunit 1ns -forcecapacitanceunit 1pf",
      "eco_insert_buffer BUF -from a/Y -to {b/A c/A}",
      "eco_insert_buffer BUF -from -odd/Y",  // a switch's value may start with "-"
      "eco_insert_new_component -name n -type INV -predecessors {a/Y} -successors {{b/A}}",
      "eco_replicate_component -component c -successors {{b/A}} -name r",
      "eco_set_component_libcell_type -component c -type INV -overlapsmethod 0 -legalisation -order 1 "
      "-blockagesmethod 0",
      "eco_upsize_component c -overlapsmethod 1",
      "eco_downsize_component c -overlapsmethod 1",
      "eco_move_cell -coordinate {-1.5 2} -orientation FN c",  // a list value holding a negative number
      "list_components_connections_pins_all -allios -predecessors",
      "list_gatepins_connections -allios -successors",
      "list_gatepin_connections -allios -predecessors g",
      "list_stored_gatepin_connections -successors g",
      "list_library_cell_boolean_info X -recalculate -cofactorvector 0 1 -unateness -offset -expand_min "
      "-expand_min_except 0",
      "compute_PCE_boolean_operation -operation union -vector_a 1 2 -vector_b 2 1",
      "set_flowstep -1",     // a negative number is a value, not a switch
      "set_maxthreads -2.5",
      "list_gatepin -",      // a lone dash names something
  };
  for (const char* line : lines) {
    const Result r = run(line);
    EXPECT_EQ(r.out.find("Unknown switch"), std::string::npos) << line << "\n" << r.out;
  }
  clear_design_and_library();
}

// The switches of a usage text are read once a text: a text written over one the scanner read
// before, at the same address, is read afresh (commands may build their usage at run time).
TEST_F(Switches, AUsageTextChangedInPlaceIsReadAgain) {
  char usage[] = "?-alpha <x>?";
  auto accepts = [&](const char* word) {
    Tcl_Obj* objv[] = {Tcl_NewStringObj("cmd", -1), Tcl_NewStringObj(word, -1), Tcl_NewStringObj("1", -1)};
    for (Tcl_Obj* o : objv) Tcl_IncrRefCount(o);
    bool ok = true;
    testing::internal::CaptureStdout();
    try {
      CommandArgs args(interp_, 3, objv, usage);
    } catch (const unknown_switch&) {
      ok = false;
    }
    testing::internal::GetCapturedStdout();
    for (Tcl_Obj* o : objv) Tcl_DecrRefCount(o);
    return ok;
  };
  EXPECT_TRUE(accepts("-alpha"));
  EXPECT_FALSE(accepts("-gamma"));
  std::memcpy(usage, "?-gamma <x>?", sizeof usage);
  EXPECT_TRUE(accepts("-gamma"));
  EXPECT_FALSE(accepts("-alpha"));
}

TEST(SwitchesOfUsage, SwitchesAndTheirValuesFromTheText) {
  struct Case {
    const char* usage;
    std::vector<std::string> flags;
    std::vector<std::string> valued;
  };
  const Case cases[] = {
      {"<cell type> -from <gatepin name> ?-to {gatepin list}?", {}, {"-from", "-to"}},
      {"-lef | -verilog (default)", {"-lef", "-verilog"}, {}},
      {"?-allios? ?-predecessors | -successors? <gatepinname>", {"-allios", "-predecessors", "-successors"}, {}},
      {"-operation [union|sharp] -vector_a [<0|1> ...]", {}, {"-operation", "-vector_a"}},
      // Dashes inside words and before blanks or digits belong to the explanation.
      {"-overlapsmethod <method (0 | 1)>\n- 0: do nothing\n?-blockagesmethod <0 (Subrow Assignment - SRA)>?"
       " <non-negative value> <x-1>",
       {},
       {"-overlapsmethod", "-blockagesmethod"}},
      {"[-successors {{1st} ... {nth}}] ?-legalisation (after the change)?", {"-legalisation"}, {"-successors"}},
      // A group in parentheses opens with its switch.
      {"(-gatepin <gatepin name> | -pimodel <cnear> <r> <cfar>) {<list>}", {}, {"-gatepin", "-pimodel"}},
      // Alternatives joined by "/" with no blank between them.
      {"-startingy <y_coordinate>/-startingrow <row> -height <value>/-heightinrows <value>",
       {},
       {"-startingy", "-startingrow", "-height", "-heightinrows"}},
      {"", {}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> flags, valued;
    for (const auto& s : switches_of_usage(c.usage)) (s.takes_value ? valued : flags).push_back(s.name);
    EXPECT_EQ(flags, c.flags) << c.usage;
    EXPECT_EQ(valued, c.valued) << c.usage;
  }
}

// The one numeric reader of the commands: finite numbers, integers that fit without wrapping,
// and the range asked for.
TEST_F(Switches, NumberReaderTakesFiniteNumbersThatFitTheirTypeAndRange) {
  struct Case {
    const char* word;
    number_read as_double;  // in [-10, 10]
    number_read as_int;     // in [0, INT_MAX]
    number_read as_long;    // any long
  };
  const number_read ok = number_read::ok, bad = number_read::unreadable, out = number_read::out_of_range;
  const Case cases[] = {
      {"3", ok, ok, ok},
      {"-3", ok, out, ok},
      {"2.5", ok, bad, bad},
      {"1e1", ok, bad, bad},
      {"0x10", out, ok, ok},
      {"abc", bad, bad, bad},
      {"", bad, bad, bad},
      {"inf", bad, bad, bad},
      {"-inf", bad, bad, bad},
      {"nan", bad, bad, bad},
      {"1e400", bad, bad, bad},
      {"-1e400", bad, bad, bad},
      {"1e-400", ok, bad, bad},  // below the smallest double: 0
      {"2147483648", out, bad, ok},
      {"4294967297", out, bad, ok},
      {"9223372036854775807", out, bad, ok},
      {"9223372036854775808", out, bad, bad},
      {"18446744073709551615", out, bad, bad},  // Tcl alone would read -1
      {"-18446744073709551615", out, bad, bad},
      {"99999999999999999999999", out, bad, bad},
  };
  for (const Case& c : cases) {
    Tcl_Obj* word = Tcl_NewStringObj(c.word, -1);
    Tcl_IncrRefCount(word);
    double d = 7.0;
    int i = 7;
    long l = 7;
    EXPECT_EQ(read_number(word, d, -10.0, 10.0), c.as_double) << c.word;
    EXPECT_EQ(read_number(word, i, 0), c.as_int) << c.word;
    EXPECT_EQ(read_number(word, l), c.as_long) << c.word;
    // A refused word leaves the variable as it was.
    if (c.as_double != ok) {
      EXPECT_EQ(d, 7.0) << c.word;
    }
    if (c.as_int != ok) {
      EXPECT_EQ(i, 7) << c.word;
    }
    if (c.as_long != ok) {
      EXPECT_EQ(l, 7) << c.word;
    }
    Tcl_DecrRefCount(word);
  }
}

}  // namespace

// Console line evaluation: which lines are source commands, file sourcing and internal commands.
#include <gtest/gtest.h>

#include <tcl.h>

#include <string>

#include "run_talvo.h"
#include "shell/evaluation.h"
#include "shell/shell_state.h"

namespace {

class Evaluation : public ::testing::Test {
 protected:
  void SetUp() override {
    Tcl_FindExecutable(nullptr);
    interp_ = Tcl_CreateInterp();
    Tcl_Eval(interp_, "set dir /data; set ran_quit 0; proc quit {} { set ::ran_quit 1; return q.tcl }");
  }
  void TearDown() override { Tcl_DeleteInterp(interp_); }
  Tcl_Interp* interp_ = nullptr;
};

TEST_F(Evaluation, SourceCommandsByFirstWordOnly) {
  struct Case {
    const char* line;
    int kind;
    const char* file;
  };
  const Case cases[] = {
      {"source a.tcl", 1, "a.tcl"},
      {"  source   a.tcl  ", 1, "a.tcl"},
      {"source $dir/a.tcl", 1, "/data/a.tcl"},
      {"source \"$dir/my file.tcl\"", 1, "/data/my file.tcl"},
      {"source {$dir/b.tcl}", 1, "$dir/b.tcl"},  // braces: no substitution
      {"source quit", 1, "quit"},                // a word, never a command to run
      {"puts \"source a.tcl\"", 0, ""},          // "source " inside an argument
      {"set x 1; source a.tcl", 0, ""},
      {"source a.tcl; puts x", 0, ""},           // more than one command: the interpreter's own source
      {"source -encoding utf-8 a.tcl", 0, ""},
      {"source", 0, ""},
      {"sourcex a.tcl", 0, ""},
      {"source $nosuchvariable", -1, ""},
  };
  for (const auto& c : cases) {
    std::string file;
    EXPECT_EQ(source_command_file(interp_, c.line, file), c.kind) << c.line;
    if (c.kind == 1) {
      EXPECT_EQ(file, c.file) << c.line;
    }
  }
  EXPECT_STREQ(Tcl_GetVar(interp_, "ran_quit", 0), "0");
}

// A command built as a list runs with its words whole, at global level, in the interpreter given.
TEST_F(Evaluation, WrapEvalOfACommandObject) {
  Tcl_Obj* words[] = {Tcl_NewStringObj("set", -1), Tcl_NewStringObj("::held", -1),
                      Tcl_NewStringObj("a b; [exit] $x", -1)};
  testing::internal::CaptureStdout();
  const int ok = tclwrapeval(interp_, Tcl_NewListObj(3, words));
  const int failed = tclwrapeval(interp_, Tcl_NewStringObj("error refused", -1));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(failed, 0);
  EXPECT_STREQ(Tcl_GetVar(interp_, "held", TCL_GLOBAL_ONLY), "a b; [exit] $x");
  EXPECT_EQ(out, "a b; [exit] $x\nrefused\n");
}

TEST_F(Evaluation, FileEvalAndWrapEval) {
  ScratchDir dir;
  write_file(dir.file("ok.tcl"), "set loaded yes\n");
  write_file(dir.file("bad.tcl"), "error failing\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(tclfileeval(interp_, dir.file("ok.tcl")), TCL_OK);
  EXPECT_EQ(tclfileeval(interp_, dir.file("bad.tcl")), TCL_ERROR);
  EXPECT_EQ(tclfileeval(interp_, dir.file("missing.tcl")), TCL_ERROR);
  Tcl_Interp* saved = tclinterp;
  tclinterp = interp_;
  const int ok = tclwrapeval("set value 5");
  const int failed = tclwrapeval("no_such_command");
  tclinterp = saved;
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(failed, 0);
  EXPECT_NE(out.find("yes\n"), std::string::npos) << out;
  EXPECT_NE(out.find("failing\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ERROR: TCL Error for File \"" + dir.file("bad.tcl") + "\"."), std::string::npos) << out;
  EXPECT_NE(out.find("ERROR: TCL Error for File \"" + dir.file("missing.tcl") + "\"."), std::string::npos) << out;
  // The internal interface prints a non-empty result even when only the status is wanted.
  EXPECT_NE(out.find("5\n"), std::string::npos) << out;
  EXPECT_NE(out.find("invalid command name \"no_such_command\""), std::string::npos) << out;
}

}  // namespace

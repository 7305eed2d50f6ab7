// The words of every command are checked before the command does anything: each one refuses a
// switch its usage does not show, and the placement run commands take each switch once and no
// stray word.
#include <gtest/gtest.h>

#include <tcl.h>

#include <string>
#include <vector>

#include "../command_session.h"
#include "shell/command_registry.h"
#include "shell/switches.h"

namespace {

class CommandWords : public CommandSession {
 protected:
  struct Outcome {
    words_verdict verdict;
    std::string out;
  };
  // Only the check: no command runs past it, so none ends the program, opens a window, reads
  // the console or starts another program here.
  Outcome check(const std::vector<std::string>& words) {
    std::vector<Tcl_Obj*> objv;
    for (const auto& w : words) {
      objv.push_back(Tcl_NewStringObj(w.c_str(), -1));
      Tcl_IncrRefCount(objv.back());
    }
    testing::internal::CaptureStdout();
    const words_verdict v = check_command_words(interp_, int(objv.size()), objv.data());
    Outcome o{v, testing::internal::GetCapturedStdout()};
    for (Tcl_Obj* w : objv) Tcl_DecrRefCount(w);
    return o;
  }
};

TEST_F(CommandWords, EveryCommandRefusesAnUnknownSwitchBeforeDoingAnything) {
  int refused = 0;
  for (const std::string& name : all_command_names()) {
    const Outcome o = check({name, "-zzbogus"});
    // A command that is not built yet refuses every call with its own line.
    if (o.verdict == words_verdict::unbound) continue;
    // Words handed on as they are (another program's options, names that may start with "-")
    // are the receiver's business.
    if (o.verdict == words_verdict::passed_on) continue;
    EXPECT_EQ(o.verdict, words_verdict::refused) << name << "\n" << o.out;
    // The refusal is the first and only thing the command printed.
    EXPECT_EQ(o.out.find("ERROR: Unknown switch -zzbogus for " + name + ".\n"), 0u) << name << "\n" << o.out;
    EXPECT_EQ(o.out.find("ERROR:", 1), std::string::npos) << name << "\n" << o.out;
    EXPECT_EQ(result().rfind("should be \"" + name, 0), 0u) << name << ": " << result();
    ++refused;
  }
  // The walk reached the commands (an empty registry would pass the loop).
  EXPECT_GT(refused, 100);
}

TEST_F(CommandWords, ABindingUsageIsCheckedBeforeTheHandler) {
  // These handlers never look at their words: the binding says they take none.
  struct Case {
    std::vector<std::string> words;
    words_verdict verdict;
    const char* line;  // the refusal, when there is one
  };
  const Case cases[] = {
      {{"all_inputs"}, words_verdict::accepted, nullptr},
      {{"all_inputs", "-inputs"}, words_verdict::refused, "ERROR: Unknown switch -inputs for all_inputs.\n"},
      {{"all_outputs", "x"}, words_verdict::refused, "ERROR: Unexpected argument x for all_outputs.\n"},
      {{"clear_all_particle_profiles", "-all"}, words_verdict::refused,
       "ERROR: Unknown switch -all for clear_all_particle_profiles.\n"},
  };
  for (const auto& c : cases) {
    const Outcome o = check(c.words);
    EXPECT_EQ(o.verdict, c.verdict) << c.words[0] << "\n" << o.out;
    if (c.line) {
      EXPECT_EQ(o.out, c.line) << c.words[0];
    }
  }
}

TEST_F(CommandWords, TheWrapperRefusesASwitchAfterAHandlerThatNeverCheckedItsWords) {
  // A handler bound without a usage that forgets to check: the switch still fails the command.
  // Bound here, after the session listed the commands, so the walk above never meets it.
  static int runs = 0;
  static const CommandRegistrar forgetful({{"zz_forgetful_test_command", [](ClientData, Tcl_Interp*, int,
                                                                              Tcl_Obj* const[]) {
                                              ++runs;
                                              return TCL_OK;
                                            }}});
  const Outcome plain = check({"zz_forgetful_test_command"});
  EXPECT_EQ(plain.verdict, words_verdict::unchecked);
  EXPECT_EQ(plain.out, "");
  const Outcome bogus = check({"zz_forgetful_test_command", "-zzbogus"});
  EXPECT_EQ(bogus.verdict, words_verdict::unchecked);
  EXPECT_EQ(bogus.out, "ERROR: Unknown switch -zzbogus for zz_forgetful_test_command.\n");
  EXPECT_EQ(runs, 2);
}

// The run commands: no word that is neither a switch nor a value (a misplaced number would
// otherwise be dropped without a word); a repeated switch takes its first value.
TEST_F(CommandWords, RunCommandsRefuseStrayWords) {
  struct Case {
    std::vector<std::string> words;
    const char* line;  // the refusal; null when the words pass
  };
  const std::vector<std::string> run_commands = {"global_place", "global_place_MT", "global_place_cellgroups",
                                                 "global_place_openMP_MT"};
  for (const std::string& cmd : run_commands) {
    const Case cases[] = {
        {{cmd, "-solver", "1", "-gradient", "2"}, nullptr},
        {{cmd, "-solver", "1", "-gradient", "2", "-qc", "3", "-iterations", "-5", "-incremental"}, nullptr},
        {{cmd, "-solver", "1", "-gradient", "2", "-qc", "2", "-qc", "3"}, nullptr},
        {{cmd, "-solver", "1", "-gradient", "2", "-incremental", "-incremental"}, nullptr},
        {{cmd, "-solver", "1", "-gradient", "2", "extra"}, "ERROR: Unexpected argument extra for "},
        {{cmd, "-solver", "1", "2", "-gradient", "2"}, "ERROR: Unexpected argument 2 for "},
        {{cmd, "-solver", "1", "-gradient", "2", "-incremental", "1"}, "ERROR: Unexpected argument 1 for "},
        {{cmd, "-solver", "1", "-gradient", "2", "-qx", "1"}, "ERROR: Unknown switch -qx for "},
    };
    for (const auto& c : cases) {
      const Outcome o = check(c.words);
      std::string line;
      for (const auto& w : c.words) line += w + " ";
      if (!c.line) {
        EXPECT_EQ(o.verdict, words_verdict::accepted) << line << "\n" << o.out;
        continue;
      }
      EXPECT_EQ(o.verdict, words_verdict::refused) << line;
      EXPECT_EQ(o.out, std::string(c.line) + cmd + ".\n") << line;
      EXPECT_EQ(result().rfind("should be \"" + cmd + " -solver", 0), 0u) << line << ": " << result();
    }
  }
}

}  // namespace

// A command whose subsystem is not built yet is an error, never a silent no-op; the answer
// holds whatever names are still unbound at the time.
TEST_F(CommandWords, ACommandNotBuiltYetFailsLoudly) {
  Tcl_Obj* word = Tcl_NewStringObj("partition_the_moon", -1);
  Tcl_IncrRefCount(word);
  testing::internal::CaptureStdout();
  const int status = command_not_available(nullptr, interp_, 1, &word);
  const std::string out = testing::internal::GetCapturedStdout();
  Tcl_DecrRefCount(word);
  EXPECT_EQ(status, TCL_ERROR);
  EXPECT_NE(out.find("ERROR: Command partition_the_moon is not available yet.\n"), std::string::npos) << out;
}

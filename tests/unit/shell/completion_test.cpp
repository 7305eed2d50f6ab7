// Tab completion through its generators, as the line editor calls them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "shell/command_registry.h"
#include "shell/completion.h"

namespace {

std::vector<std::string> commands_for(const char* text) {
  std::vector<std::string> out;
  for (int state = 0;; ++state) {
    char* m = match_generator(text, state);
    if (!m) break;
    out.emplace_back(m);
    free(m);
  }
  return out;
}

std::vector<std::string> switches_for(const char* line, const char* text) {
  std::vector<std::string> out;
  for (int state = 0;; ++state) {
    char* m = params_match_generator_for_line(line, text, state);
    if (!m) break;
    out.emplace_back(m);
    free(m);
  }
  return out;
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
  for (const auto& x : v)
    if (x == s) return true;
  return false;
}

TEST(Completion, CommandNames) {
  const auto glob = commands_for("glob");
  EXPECT_TRUE(contains(glob, "global_place"));
  EXPECT_TRUE(contains(glob, "global"));  // the Tcl command
  EXPECT_TRUE(contains(glob, "global_mlplace"));
  for (const auto& m : glob) EXPECT_EQ(m.rfind("glob", 0), 0u) << m;

  EXPECT_EQ(commands_for("help"), std::vector<std::string>{"help"});
  EXPECT_EQ(commands_for("report_fork_sk"), std::vector<std::string>{"report_fork_skewness"});
  EXPECT_TRUE(commands_for("save_multilevel_ver").empty());
  EXPECT_TRUE(commands_for("zzz").empty());
  // A repeated walk starts again from the first row.
  EXPECT_EQ(commands_for("histor"), commands_for("histor"));
}

TEST(Completion, SwitchWords) {
  EXPECT_EQ(switches_for("global_place -so", "-so"), std::vector<std::string>{"-solver"});
  EXPECT_EQ(switches_for("log_output_to_file out.log -", "-"), std::vector<std::string>{"-append"});
  EXPECT_EQ(switches_for("optimise_floorplan -d", "-d"), (std::vector<std::string>{"-deltaiter", "-deltacutoff"}));
  EXPECT_EQ(switches_for("compute_PCE_boolean_operation s", "s"), (std::vector<std::string>{"superset", "sharp"}));
  // No row, no matching word, a line that starts with a blank, a command without a blank yet:
  // nothing, so the line editor completes file names.
  EXPECT_TRUE(switches_for("no_such_command -s", "-s").empty());
  EXPECT_TRUE(switches_for("global_place x", "x").empty());
  EXPECT_TRUE(switches_for(" global_place -so", "-so").empty());
  EXPECT_TRUE(switches_for("global_place", "global_place").empty());
  EXPECT_TRUE(switches_for("ls -", "-").empty());
  // Only the listings that accept -allios offer it.
  EXPECT_EQ(switches_for("list_component_connections_pins_all -a", "-a"), std::vector<std::string>{"-allios"});
  for (const char* cmd : {"list_component_connections", "list_component_connections_pins",
                          "list_stored_gatepin_connections"})
    EXPECT_TRUE(switches_for((std::string(cmd) + " -a").c_str(), "-a").empty()) << cmd;
}

TEST(Completion, TableAgainstTheRegisteredCommands) {
  ASSERT_EQ(completioncommands.size(), 1230u);
  size_t with_words = 0;
  std::set<std::string> offered;
  for (const auto& row : completioncommands) {
    offered.insert(row.name);
    if (!row.switches.empty()) ++with_words;
  }
  EXPECT_GT(with_words, 300u);
  const std::set<std::string> not_offered = {"extract_multi_level_ports_hiearchy", "remove_mlobjectsCCs",
                                             "save_TILOS_hmetis_format_mlpartitions",
                                             "remove_mlpartition_fix_file", "save_multilevel_verilog",
                                             "list_library_flop_trays"};
  std::set<std::string> registered;
  for (const auto& name : all_command_names()) {
    registered.insert(name);
    EXPECT_NE(offered.count(name), not_offered.count(name)) << name;
  }
  // Besides the commands: the console's words, the Tcl built-ins and one unregistered name.
  size_t extra = 0;
  for (const auto& name : offered)
    if (!registered.count(name)) ++extra;
  EXPECT_EQ(extra, 2u + 93u - 1u + 1u);  // help, history; the built-ins less exit; report_fork_skewness
}

}  // namespace

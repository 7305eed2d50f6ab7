// Files that fight back: every writer command on a device that takes nothing fails with its ERROR
// and leaves the device node, writes into an existing file leave no temporary beside it, and
// every reader given a folder, a pipe or an endless device refuses it by name instead of
// aborting or waiting for ever.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "placed_adder.h"

namespace {

class HostileFiles : public PlacedAdderSession {
 protected:
  void SetUp() override {
    DesignSession::SetUp();
    reset();
    ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
  }
  void place() {
    place_adder_cells(false);
    ASSERT_EQ(run("create_placement_blockage -bbox {30 30 40 50}").status, TCL_OK);
  }
  std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  ScratchDir dir_;
};

// Every writer command, with the word before the file name.
const char* const kWriters[] = {
    "save_def",          "save_def -nets",          "save_def -legal",          "save_components_DEF_mapping",
    "save_placement",    "save_io_placement",       "save_placement_blockages", "save_fixed_components",
    "save_practicalformat", "save_design_binary",   "save_verilog",
};

TEST_F(HostileFiles, WritersOnAFullDeviceFailAndKeepTheNode) {
  const std::string full = full_device();
  if (full.empty()) GTEST_SKIP() << "no private full device node (mknod refused)";
  place();
  if (HasFatalFailure()) return;
  for (const char* w : kWriters) {
    const Result r = run(std::string(w) + " " + full);
    EXPECT_EQ(r.status, TCL_ERROR) << w << "\n" << r.out;
    const bool named = r.out.find("ERROR: Unable to write ") != std::string::npos ||
                       r.out.find("ERROR: Cannot Save Design Binary " + full) != std::string::npos;
    EXPECT_TRUE(named) << w << "\n" << r.out;
    EXPECT_EQ(r.out.find("Complete"), std::string::npos) << w << "\n" << r.out;
    struct stat st;
    ASSERT_EQ(stat(full.c_str(), &st), 0) << w;
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << w << ": the device node was replaced";
  }
}

TEST_F(HostileFiles, WritersReplaceAFileAndLeaveNothingBeside) {
  place();
  if (HasFatalFailure()) return;
  const std::string out = dir_.file("out");
  for (const char* w : kWriters) {
    write_file(out, "old");
    const Result r = run(std::string(w) + " " + out);
    ASSERT_EQ(r.status, TCL_OK) << w << "\n" << r.out;
    EXPECT_NE(read_file(out), "old") << w;
    EXPECT_EQ(names_in(dir_.path), std::vector<std::string>{"out"}) << w;
  }
  // One file of a Bookshelf set that cannot be made: none of the six replaces its old file.
  const std::string base = dir_.file("set");
  write_file(base + ".aux", "old");
  ASSERT_EQ(mkdir((base + ".nets").c_str(), 0700), 0);
  const Result r = run("save_bookshelf " + base);
  EXPECT_EQ(r.status, TCL_ERROR) << r.out;
  EXPECT_NE(r.out.find("ERROR: Unable to save BOOKSHELF file set " + base + "."), std::string::npos) << r.out;
  EXPECT_EQ(read_file(base + ".aux"), "old");
  EXPECT_EQ(names_in(dir_.path), (std::vector<std::string>{"out", "set.aux", "set.nets"}));
}

// A folder, a pipe nobody writes and a device of endless zeros, to every reader.
TEST_F(HostileFiles, ReadersRefuseWhatIsNoRegularFile) {
  const std::string folder = dir_.file("folder"), pipe = dir_.file("pipe");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::vector<std::string> specials = {folder, pipe};
  const std::string zero = private_device_node("zero", 5);
  if (!zero.empty()) specials.push_back(zero);
  // Readers of a step without a design, then those that need one.
  const std::vector<std::string> empty = {"load_def {}", "load_design_binary {}", "load_verilog {}", "load_lib {{{}}}",
                                          "load_captable {}"};
  const std::vector<std::string> placed = {"load_innovus_io {}", "load_primetime_global_slack_report {}",
                                           "load_spef {}"};
  auto check = [&](const std::vector<std::string>& commands) {
    for (const std::string& c : commands)
      for (const std::string& s : specials) {
        const std::string command = c.substr(0, c.find("{}")) + s + c.substr(c.find("{}") + 2);
        const Result r = run(command);
        EXPECT_EQ(r.status, TCL_ERROR) << command << "\n" << r.out;
        EXPECT_NE(r.out.find("ERROR: " + s + " is not a regular file."), std::string::npos) << command << "\n" << r.out;
      }
  };
  check(empty);
  // A design directory whose file is a link to the endless device.
  if (!zero.empty()) {
    const std::string design = dir_.file("design");
    ASSERT_EQ(mkdir(design.c_str(), 0700), 0);
    ASSERT_EQ(symlink(zero.c_str(), (design + "/sourcefiles.1").c_str()), 0);
    ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
    const Result r = run("load_design " + design);
    EXPECT_EQ(r.status, TCL_ERROR) << r.out;
    EXPECT_NE(r.out.find("is not a regular file."), std::string::npos) << r.out;
    ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
  }
  place();
  if (HasFatalFailure()) return;
  check(placed);
}

}  // namespace

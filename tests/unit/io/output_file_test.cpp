// The one writer of files: a file is replaced whole or left as it was, a device is written in
// place and never removed, a link keeps pointing where it did, and no temporary is left behind.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../test_files.h"
#include "io/output_file.h"
#include "shell/messages.h"

namespace {

// The names in a directory, sorted.
std::string listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out += n + " ";
  return out;
}

bool write_through(const std::string& path, const std::string& text, bool commit = true) {
  OutputFile f;
  if (!f.open(path)) return false;
  fputs(text.c_str(), f.get());
  return commit ? f.commit("test") : (f.discard(), true);
}

TEST(OutputFile, ReplacesWholeFilesAndLeavesNoTemporary) {
  ScratchDir dir;
  const std::string file = dir.file("out.txt");
  struct Case {
    const char* what;
    std::string old;  // empty: no file before
    mode_t mode;
  } cases[] = {{"new file", "", 0}, {"existing file keeps its permissions", "old text\n", 0640}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(file);
    if (!c.old.empty()) {
      write_file(file, c.old);
      chmod(file.c_str(), c.mode);
    }
    ASSERT_TRUE(write_through(file, "new text\n"));
    EXPECT_EQ(read_file(file), "new text\n");
    EXPECT_EQ(listing(dir.path), "out.txt ");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    if (c.mode) {
      EXPECT_EQ(st.st_mode & 0777, c.mode);
    }
  }
  // A writer that gives up leaves the old file as it was.
  ASSERT_TRUE(write_through(file, "half", false));
  EXPECT_EQ(read_file(file), "new text\n");
  EXPECT_EQ(listing(dir.path), "out.txt ");
}

TEST(OutputFile, LinksDevicesAndFolders) {
  ScratchDir dir;
  // A link stays a link; the file it names is replaced.
  write_file(dir.file("target"), "old");
  ASSERT_EQ(symlink("target", dir.file("link").c_str()), 0);
  ASSERT_TRUE(write_through(dir.file("link"), "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link")));
  EXPECT_EQ(read_file(dir.file("target")), "new");
  EXPECT_EQ(listing(dir.path), "link target ");
  // A folder is no file to write.
  OutputFile f;
  EXPECT_FALSE(f.open(dir.path));
  const std::string full = full_device();
  if (full.empty()) GTEST_SKIP() << "no private full device node (mknod refused)";
  // A device is written in place: the failure is reported and the node stays.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(write_through(full, std::string(100000, 'x')));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR: Unable to write the test file " + full + "."), std::string::npos) << out;
  struct stat st;
  ASSERT_EQ(stat(full.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// On a full file system the old file stays whole and no temporary is left. The tmpfs is mounted
// in a mount namespace of a child process of its own, seen by no one else.
TEST(OutputFile, FullFileSystemKeepsTheOldFile) {
  ScratchDir dir;
  const std::string mnt = dir.file("mnt");
  ASSERT_EQ(mkdir(mnt.c_str(), 0700), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // 2: no namespace or mount here; 1: a check failed; 0: all held.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
      _exit(2);
    const std::string file = mnt + "/keep.txt";
    write_file(file, "old text\n");
    FILE* filler = fopen((mnt + "/filler").c_str(), "w");
    const std::string block(4096, 'f');
    while (filler && fwrite(block.data(), 1, block.size(), filler) == block.size() && fflush(filler) == 0) {}
    if (filler) fclose(filler);
    const bool written = write_through(file, std::string(200000, 'n'));
    const bool kept = read_file(file) == "old text\n";
    const bool clean = listing(mnt) == "filler keep.txt ";
    _exit(!written && kept && clean ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no private mount namespace with a tmpfs here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write changed the old file or left a temporary";
}

}  // namespace

// The temporary output directory as a user meets it: every run has its own, nobody else may
// enter it, it goes when the run ends, and a folder the user chose stays.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "run_talvo.h"
#include "shell/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Processes started while it lives make their folders in `dir`.
class TmpdirFor {
 public:
  explicit TmpdirFor(const std::string& dir) {
    if (const char* old = getenv("TMPDIR")) {
      had_ = true;
      old_ = old;
    }
    setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TmpdirFor() {
    if (had_) setenv("TMPDIR", old_.c_str(), 1);
    else unsetenv("TMPDIR");
  }

 private:
  bool had_ = false;
  std::string old_;
};

// Types `line` and waits until it has run: a mark printed after it, which the echo of the typed
// text never holds. The output from the line on.
std::string run_line(TalvoProcess& p, const std::string& line) {
  static int serial = 0;
  const std::string mark = "done-" + std::to_string(++serial) + "-";
  const size_t from = p.output_so_far().size();
  p.write_input(line + "\nputs [join {done " + std::to_string(serial) + " {}} -]\n");
  EXPECT_TRUE(p.wait_for(mark + "\n")) << p.output_so_far();
  const std::string out = p.output_so_far();
  return out.substr(std::min(from, out.size()));
}

// The folder a running console reports, with its trailing "/".
std::string reported_folder(TalvoProcess& p) {
  const std::string mark = "INFO: Temporary Output Directory currently set as ";
  const std::string out = run_line(p, "report_tempoutputdirectory");
  const size_t at = out.rfind(mark);
  if (at == std::string::npos) return "";
  const size_t end = out.find(".\n", at);
  return end == std::string::npos ? "" : out.substr(at + mark.size(), end - at - mark.size());
}

// Writes `text` into <folder><name> from inside the process.
void write_in(TalvoProcess& p, const std::string& folder, const std::string& name, const std::string& text) {
  run_line(p, "set f [open {" + folder + name + "} w]; puts -nonewline $f " + text + "; close $f");
}

std::set<std::string> entries(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
  return names;
}

TEST(TempFolder, TwoRunsAtOnceHaveEachTheirOwnPrivateFolder) {
  ScratchDir tmp;
  const TmpdirFor under(tmp.path);
  TalvoProcess a({"-no_gui"}, {}), b({"-no_gui"}, {});
  const std::string fa = reported_folder(a), fb = reported_folder(b);
  ASSERT_FALSE(fa.empty()) << a.output_so_far();
  ASSERT_FALSE(fb.empty()) << b.output_so_far();
  EXPECT_NE(fa, fb);
  for (const std::string& f : {fa, fb}) {
    EXPECT_EQ(f.rfind(tmp.path + "/", 0), 0u) << f;
    EXPECT_EQ(f.back(), '/');
    struct stat st {};
    ASSERT_EQ(lstat(f.c_str(), &st), 0) << f;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << f;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << f;
  }
  // The same file name from both runs at once: each finds its own text, and only its own file.
  write_in(a, fa, "same.temp", "from-a");
  write_in(b, fb, "same.temp", "from-b");
  EXPECT_EQ(read_file(fa + "same.temp"), "from-a");
  EXPECT_EQ(read_file(fb + "same.temp"), "from-b");
  EXPECT_NE(run_line(a, "puts [join [list seen [glob -tails -directory {" + fa + "} *]] :]").find("\nseen:same.temp\n"),
            std::string::npos)
      << a.output_so_far();
  EXPECT_NE(run_line(b, "puts [join [list seen [glob -tails -directory {" + fb + "} *]] :]").find("\nseen:same.temp\n"),
            std::string::npos)
      << b.output_so_far();

  a.close_input();
  b.close_input();
  EXPECT_EQ(a.finish().status, 0);
  EXPECT_EQ(b.finish().status, 0);
  EXPECT_FALSE(fs::exists(fa)) << fa;
  EXPECT_FALSE(fs::exists(fb)) << fb;
  EXPECT_TRUE(entries(tmp.path).empty());
}

// How a run ends, and what of its private folder is left afterwards.
struct EndCase {
  const char* name;
  std::vector<std::string> args;
  void (*end)(TalvoProcess&);
  int status;
  bool backtrace_stays;  // a fatal end: the backtrace, and nothing else, stays for the user
};

TEST(TempFolder, EveryEndOfARunRemovesItsFolder) {
  const std::vector<EndCase> cases = {
      {"quit", {"-no_gui"}, [](TalvoProcess& p) { p.write_input("quit\n"); }, 0, false},
      {"exit", {"-no_gui"}, [](TalvoProcess& p) { p.write_input("exit\n"); }, 0, false},
      {"end of input", {"-no_gui"}, [](TalvoProcess& p) { p.close_input(); }, 0, false},
      {"QA mode failure", {"-no_gui", "-qamode"}, [](TalvoProcess& p) { p.write_input("error broken\n"); }, 13, false},
      // With no terminal nobody can answer the question: the run ends at once (the answer at a
      // terminal takes the same way out: tests/unit/shell/startup_test.cpp).
      {"Ctrl-C", {"-no_gui"}, [](TalvoProcess& p) { p.send_signal(SIGINT); }, 128 + SIGINT, false},
      {"terminated", {"-no_gui"}, [](TalvoProcess& p) { p.send_signal(SIGTERM); }, 128 + SIGTERM, false},
      {"hung up", {"-no_gui"}, [](TalvoProcess& p) { p.send_signal(SIGHUP); }, 128 + SIGHUP, false},
      {"segmentation violation", {"-no_gui"}, [](TalvoProcess& p) { p.send_signal(SIGSEGV); }, 128 + SIGKILL, true},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir tmp;
    const TmpdirFor under(tmp.path);
    TalvoProcess p(c.args, {});
    const std::string folder = reported_folder(p);
    ASSERT_FALSE(folder.empty()) << p.output_so_far();
    write_in(p, folder, "work.temp", "work");
    ASSERT_TRUE(fs::exists(folder + "work.temp"));
    c.end(p);
    const TalvoRun run = p.finish();
    EXPECT_EQ(run.status, c.status) << run.output;
    if (!c.backtrace_stays) {
      EXPECT_FALSE(fs::exists(folder)) << run.output;
      continue;
    }
    const std::string mark = "INFO: Wrote Stack Backtrace to ";
    const size_t at = run.output.find(mark);
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::string file = run.output.substr(at + mark.size(), run.output.find(".\n", at) - at - mark.size());
    EXPECT_EQ(fs::path(file).parent_path().string() + "/", folder);
    EXPECT_EQ(entries(folder), std::set<std::string>{fs::path(file).filename().string()}) << run.output;
  }
}

TEST(TempFolder, AFolderTheUserChoseStays) {
  ScratchDir tmp, mine;
  const TmpdirFor under(tmp.path);
  // Chosen beside the private folder, and inside it: neither goes with it.
  TalvoProcess p({"-no_gui"}, {});
  const std::string own = reported_folder(p);
  ASSERT_FALSE(own.empty()) << p.output_so_far();
  p.write_input("set_tempoutputdirectory {" + mine.path + "/chosen}\n");
  EXPECT_EQ(reported_folder(p), mine.path + "/chosen/");
  write_in(p, mine.path + "/chosen/", "kept.temp", "kept");
  p.write_input("quit\n");
  EXPECT_EQ(p.finish().status, 0);
  EXPECT_EQ(read_file(mine.path + "/chosen/kept.temp"), "kept");
  EXPECT_FALSE(fs::exists(own));

  TalvoProcess q({"-no_gui"}, {});
  const std::string second = reported_folder(q);
  ASSERT_FALSE(second.empty()) << q.output_so_far();
  q.write_input("set_tempoutputdirectory {" + second + "inner}\n");
  write_in(q, second + "inner/", "kept.temp", "inner");
  q.write_input("quit\n");
  EXPECT_EQ(q.finish().status, 0);
  EXPECT_EQ(read_file(second + "inner/kept.temp"), "inner");
}

// A folder chosen inside the private one by another name of it stays: through a link that is
// $TMPDIR itself, and through a link to the private folder from outside.
TEST(TempFolder, AFolderChosenInsideByAnotherNameStays) {
  struct LinkCase {
    const char* name;
    bool tmpdir_is_link;  // else a link elsewhere names the private folder
  };
  for (const LinkCase& c : {LinkCase{"real path of a folder made under a linked TMPDIR", true},
                            LinkCase{"link to the private folder", false}}) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    const std::string real = scratch.file("real"), link = scratch.file("link");
    fs::create_directories(real);
    fs::create_directory_symlink(real, link);
    const TmpdirFor under(c.tmpdir_is_link ? link : real);
    TalvoProcess p({"-no_gui"}, {});
    const std::string own = reported_folder(p);
    ASSERT_FALSE(own.empty()) << p.output_so_far();
    const std::string leaf = fs::path(own).parent_path().filename().string();
    std::string other = real + "/" + leaf;
    if (!c.tmpdir_is_link) {
      other = scratch.file("to-private");
      fs::create_directory_symlink(own, other);
    }
    p.write_input("set_tempoutputdirectory {" + other + "/results}\n");
    EXPECT_EQ(reported_folder(p), other + "/results/");
    write_in(p, other + "/results/", "precious.txt", "precious");
    p.write_input("quit\n");
    EXPECT_EQ(p.finish().status, 0);
    EXPECT_EQ(read_file(real + "/" + leaf + "/results/precious.txt"), "precious");
  }
}

// The removal itself: everything under the folder goes, links are removed and never followed, a
// named file stays with its folder.
TEST(TempFolder, RemovalTakesTheTreeAndNoLinkTarget) {
  ScratchDir outside, scratch;
  write_file(outside.file("precious.txt"), "keep me");
  const std::string folder = scratch.file("t/");
  fs::create_directories(folder + "sub/deeper");
  write_file(folder + "sub/deeper/a.temp", "a");
  write_file(folder + "b.temp", "b");
  // More entries than one reading of the folder returns.
  for (int i = 0; i < 300; ++i) write_file(folder + "many-" + std::to_string(i) + ".temp", "x");
  fs::create_symlink(outside.path, folder + "link-to-folder");
  fs::create_symlink(outside.file("precious.txt"), folder + "sub/link-to-file");
  write_file(folder + "backtrace-1.temp", "frames");

  remove_folder_tree(folder.c_str(), "backtrace-1.temp");
  EXPECT_EQ(entries(folder), std::set<std::string>{"backtrace-1.temp"});
  EXPECT_EQ(read_file(folder + "backtrace-1.temp"), "frames");
  remove_folder_tree(folder.c_str());
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(entries(outside.path), std::set<std::string>{"precious.txt"});
  EXPECT_EQ(read_file(outside.file("precious.txt")), "keep me");
}

// A child forked from the process (and not replaced by another program) that ends through a
// fatal path must leave its parent's folder in place.
TEST(TempFolderDeathTest, AForkedChildLeavesItsParentsFolder) {
  temp_output_directory();
  const std::string folder = private_temp_folder();
  // Run with the whole binary, an earlier test may have chosen a folder before any was made.
  if (folder.empty()) GTEST_SKIP() << "no private folder in this process";
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  write_file(folder + "parent.temp", "parent");
  EXPECT_EXIT(
      {
        remove_private_temp_folder();
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_file(folder + "parent.temp"), "parent");
  std::filesystem::remove(folder + "parent.temp");
}

}  // namespace

// Liberty load of a large library: seconds and peak memory against the size on disk.
//
// The library is made by replicating the OSU 0.18 um cells under new names until the file
// reaches the requested size. Each size is loaded in a child process of its own, so that
// every peak-memory figure belongs to one load.
//
//   bench_liberty_load [MB ...]     (default: 50 100)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/allocation.h"
#include "process_stats.h"
#include "netlist/tables/library_tables.h"
#include "timing/library/liberty_loader.h"
#include "timing/library/timing_library.h"
#include "../tests/unit/test_files.h"

namespace {

// Header (everything before the first cell), the cell groups, and the closing brace.
bool split_library(const std::string& text, std::string& header, std::vector<std::pair<std::string, std::string>>& cells) {
  size_t pos = text.find("\ncell (");
  if (pos == std::string::npos) return false;
  header = text.substr(0, pos + 1);
  while (pos != std::string::npos) {
    const size_t start = pos + 1;
    const size_t namebegin = start + 6;
    const size_t nameend = text.find(')', namebegin);
    size_t next = text.find("\ncell (", start);
    size_t end = next == std::string::npos ? text.rfind('}') : next + 1;
    cells.emplace_back(text.substr(namebegin, nameend - namebegin), text.substr(start, end - start));
    pos = next;
  }
  return true;
}

size_t make_library(const std::string& source, const std::string& out, size_t bytes) {
  std::string header;
  std::vector<std::pair<std::string, std::string>> cells;
  if (!split_library(read_file(source), header, cells)) return 0;
  std::ofstream f(out);
  f << header;
  size_t written = header.size();
  for (int copy = 0; written < bytes; ++copy) {
    for (const auto& c : cells) {
      std::string body = c.second;
      const std::string renamed = c.first + "_R" + std::to_string(copy);
      body.replace(6, c.first.size(), renamed);
      f << body;
      written += body.size();
    }
  }
  f << "}\n";
  return written + 2;
}

void run_one(const std::string& source, size_t mb) {
  const std::string path = "/tmp/talvo_bench_liberty_" + std::to_string(getpid()) + ".lib";
  const size_t bytes = make_library(source, path, mb << 20);
  const long before = status_kb("VmHWM:");
  // Keep the load's own output off the report.
  fflush(stdout);
  FILE* saved = fdopen(dup(fileno(stdout)), "w");
  if (!freopen("/dev/null", "w", stdout)) return;
  const auto t0 = std::chrono::steady_clock::now();
  const double cpu0 = cpu_seconds();
  const bool ok = load_liberty_library({{path}});
  const double cpu = cpu_seconds() - cpu0;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  fflush(stdout);
  dup2(fileno(saved), fileno(stdout));
  fclose(saved);
  const long peak = status_kb("VmHWM:");
  int cells = 0;
  for (const auto& b : timinghash)
    for (const auto& s : b) cells += s.present == 1;
  std::printf(
      "%s size %.1f MB, %d cells: load %.3f s wall, %.3f s CPU (%.1f MB/s CPU), peak memory %.1f MB (%.2fx the file; "
      "%.1f MB before the load)\n",
      ok ? "OK" : "FAILED", double(bytes) / 1048576.0, cells, seconds, cpu, double(bytes) / 1048576.0 / cpu,
      double(peak) / 1024.0, double(peak) * 1024.0 / double(bytes), double(before) / 1024.0);
  std::remove(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // The heap settings the program itself runs with.
  restart_with_runtime_settings(argv);
  const std::string source = std::string(TALVO_SOURCE_DIR) + "/tests/data/osu/osu018_stdcells.lib";
  std::vector<size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(size_t(std::atol(argv[i])));
  if (sizes.empty()) sizes = {50, 100};
  for (size_t mb : sizes) {
    const pid_t child = fork();
    if (child == 0) {
      run_one(source, mb);
      std::fflush(stdout);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
  }
  return 0;
}

// SPEF load of a large parasitics file: MB/s and peak memory against the size on disk.
//
// The design is the TAU 2015 c7552 netlist replicated under new names (copy k prefixes every
// instance, wire and port with "k<k>_") into one flat module, and its SPEF is the c7552 SPEF
// replicated the same way until the file reaches the requested size. Both are generated into
// a scratch directory that is removed afterwards. The peak-memory figure is the growth of the
// process's peak resident size during the SPEF load alone.
//
//   bench_spef_load [MB [threads]]     (default: 500 MB, the session's thread limit)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/allocation.h"
#include "process_stats.h"
#include "io/verilog_reader.h"
#include "io/verilog_reader_mt.h"
#include "netlist/tables/design_tables.h"
#include "timing/interconnect/rc_net.h"
#include "timing/interconnect/spef_reader.h"
#include "timing/library/liberty_loader.h"
#include "shell/shell_state.h"
#include "../tests/common/shared_data.h"
#include "../tests/unit/test_files.h"

namespace {

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The c7552 netlist, `copies` times, as one module "replicated".
size_t write_netlist(const std::string& source, const std::string& out, int copies) {
  std::istringstream in(read_file(source));
  std::vector<std::string> ports, declarations, cells;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    std::vector<std::string> w = words_of(line);
    if (w.empty() || w[0].rfind("//", 0) == 0) continue;
    if (header) {
      if (w[0] == "module") continue;
      for (const std::string& x : w) {
        std::string p = x;
        while (!p.empty() && (p.back() == ',' || p.back() == ';' || p.back() == ')')) p.pop_back();
        if (!p.empty() && p != "(") ports.push_back(p);
      }
      if (line.find(')') != std::string::npos) header = false;
      continue;
    }
    if (w[0] == "input" || w[0] == "output" || w[0] == "wire") declarations.push_back(line);
    else if (w[0] != "endmodule") cells.push_back(line);
  }
  std::ofstream f(out);
  f << "module replicated (\n";
  for (int k = 0; k < copies; ++k)
    for (size_t i = 0; i < ports.size(); ++i)
      f << "k" << k << "_" << ports[i] << (k + 1 == copies && i + 1 == ports.size() ? "\n" : ",\n");
  f << ");\n";
  for (int k = 0; k < copies; ++k) {
    const std::string prefix = "k" + std::to_string(k) + "_";
    for (const std::string& d : declarations) {
      std::vector<std::string> w = words_of(d);
      f << w[0] << " " << prefix << w[1] << "\n";
    }
    for (const std::string& c : cells) {
      // TYPE inst ( .A(n1), .ZN(n2) );
      std::string o;
      const size_t type = c.find_first_not_of(' ');
      const size_t typeend = c.find(' ', type);
      const size_t inst = c.find_first_not_of(' ', typeend);
      o += c.substr(0, inst) + prefix;
      for (size_t i = inst; i < c.size(); ++i) {
        o.push_back(c[i]);
        if (c[i] == '(' && i > 0 && i + 1 < c.size() && c[i + 1] != ' ' && c[i + 1] != '.') o += prefix;
      }
      f << o << "\n";
    }
  }
  f << "endmodule\n";
  return size_t(f.tellp());
}

// The c7552 SPEF nets, copy after copy, until the file holds `bytes`.
size_t write_spef(const std::string& source, const std::string& out, size_t bytes, int& copies) {
  std::istringstream in(read_file(source));
  std::string header, line;
  std::vector<std::vector<std::string>> body;  // the lines of the nets, as words
  bool innets = false;
  while (std::getline(in, line)) {
    if (!innets && line.rfind("*D_NET", 0) == 0) innets = true;
    if (!innets) header += line + "\n";
    else body.push_back(words_of(line));
  }
  std::ofstream f(out);
  f << header;
  size_t written = header.size();
  std::string text;
  for (copies = 0; written < bytes; ++copies) {
    const std::string prefix = "k" + std::to_string(copies) + "_";
    std::string section;
    text.clear();
    for (const auto& w : body) {
      if (w.empty()) {
        text += "\n";
        continue;
      }
      if (w[0] == "*D_NET" || w[0] == "*CONN" || w[0] == "*CAP" || w[0] == "*RES" || w[0] == "*END") section = w[0];
      // Names: the net's, a connection's, and the terminals of capacitors and resistors.
      const bool header = w[0] == "*D_NET" || w[0] == "*I" || w[0] == "*P";
      for (size_t i = 0; i < w.size(); ++i) {
        if (i) text += ' ';
        const bool named = header                ? i == 1
                           : section == "*CAP"   ? i >= 1 && i + 1 < w.size()
                           : section == "*RES"   ? i == 1 || i == 2
                                                 : false;
        if (named) text += prefix;
        text += w[i];
      }
      text += '\n';
    }
    f << text;
    written += text.size();
  }
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  // The heap settings the program itself runs with.
  restart_with_runtime_settings(argv);
  const size_t mb = argc > 1 ? size_t(std::atol(argv[1])) : 500;
  if (argc > 2) maxthreads = std::atoi(argv[2]);
  const std::string tau = shared_data_dir() + "/tau2015/c7552/";
  if (!file_exists(tau + "c7552.spef")) {
    std::printf("SKIPPED: %sc7552.spef not found\n", tau.c_str());
    return 0;
  }
  ScratchDir dir;
  int copies = 0;
  const size_t bytes = write_spef(tau + "c7552.spef", dir.file("replicated.spef"), mb << 20, copies);
  write_netlist(tau + "c7552.v", dir.file("replicated.v"), copies);

  std::FILE* saved = fdopen(dup(fileno(stdout)), "w");
  std::fflush(stdout);
  if (!std::freopen("/dev/null", "w", stdout)) return 1;
  const bool libok = load_liberty_library({{std::string(TALVO_SOURCE_DIR) + "/tests/data/tau2015/c17_Late.lib"}});
  const bool vok = libok && load_verilog_netlist_MT(dir.file("replicated.v"), 0, 4) == 0;

  // The peak from here on is the SPEF load's.
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = status_kb("VmRSS:");
  const auto t0 = std::chrono::steady_clock::now();
  const double cpu0 = cpu_seconds();
  const bool ok = vok && load_spef_files({dir.file("replicated.spef")}, RCNET_LONGEST, 0);
  const double cpu = cpu_seconds() - cpu0;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const long peak = status_kb("VmHWM:");
  std::fflush(stdout);
  dup2(fileno(saved), fileno(stdout));
  std::fclose(saved);

  size_t nets = 0, nodes = 0;
  rcnets(RCNET_LONGEST, 0).for_each([&](hashref, const spefnet_record& n) {
    ++nets;
    nodes += size_t(n.nodecount());
  });
  const double filemb = double(bytes) / 1048576.0;
  std::printf("%d threads; ", maxthreads);
  const double growthmb = double(peak - before) / 1024.0;
  std::printf(
      "%s SPEF %.1f MB (%d copies of c7552), %zu nets, %zu nodes: load %.2f s wall (%.1f MB/s), %.2f s CPU (%.1f "
      "MB/s); peak memory growth %.1f MB (%.2fx the file; %.1f MB before)\n",
      ok ? "OK" : "FAILED", filemb, copies, nets, nodes, seconds, filemb / seconds, cpu, filemb / cpu, growthmb,
      growthmb / filemb, double(before) / 1024.0);
  return ok ? 0 : 1;
}

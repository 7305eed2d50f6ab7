#include "io/verilog_reader_mt.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "netlist/design_tables.h"
#include "netlist/library_tables.h"
#include "netlist/module_table.h"
#include "netlist/parse_tables.h"
#include "netlist/run_parts.h"
#include "shell/messages.h"

namespace {

// True when the first blank-separated word of the line is exactly "module".
bool first_word_is_module(std::string_view line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string_view::npos) return false;
  const std::string_view rest = line.substr(i);
  if (rest.substr(0, 6) != "module") return false;
  return rest.size() == 6 || rest[6] == ' ' || rest[6] == '\t' || rest[6] == '\r' || rest[6] == '(' ||
         rest[6] == ';';
}

struct PrepassChunk {
  size_t begin = 0, end = 0;
  uint64_t firstline = 0;
  std::vector<verilog_module_span> spans;
  verilog_pass_counts counts;
  int64_t result = 0;
};

// Cuts the file into at most `parts` pieces at lines that start with a module declaration.
std::vector<PrepassChunk> prepass_chunks(std::string_view data, int parts) {
  std::vector<PrepassChunk> chunks(1);
  const size_t target = parts > 1 ? data.size() / size_t(parts) + 1 : data.size() + 1;
  size_t start = 0;
  uint64_t line = 0;
  while (start < data.size() && parts > 1) {
    size_t stop = data.find('\n', start);
    if (stop == std::string::npos) stop = data.size();
    if (start >= chunks.back().begin + target && int(chunks.size()) < parts &&
        first_word_is_module(std::string_view(data).substr(start, stop - start))) {
      chunks.back().end = start;
      PrepassChunk next;
      next.begin = start;
      next.firstline = line;
      chunks.push_back(std::move(next));
    }
    ++line;
    start = stop + 1;
  }
  chunks.back().end = data.size();
  return chunks;
}

}  // namespace

int preprocessVERILOG(std::string_view data, int step, int threads, std::vector<verilog_module_span>& modules,
                      uint64_t& maxwires, uint64_t& modulekeywords) {
  modules.clear();
  verilogmodulelist.clear();
  verilogmodulewireslist.clear();
  verilogpass = 1;
  if (library.librarycompnum() == 0) {
    syntaxerror(0, "No LEF information loaded.");
    return -1;
  }
  // Pieces that each start at a module line are checked side by side, quietly. When one
  // fails, the whole file is checked again in one piece, so that the first error of the
  // file is the one reported, with its line.
  std::vector<PrepassChunk> chunks = prepass_chunks(data, std::max(1, threads));
  std::atomic<bool> ok{true};
  auto check = [&](PrepassChunk& c, bool quiet) {
    verilog_range_options o;
    o.threaded = true;
    o.spans = &c.spans;
    o.quiet = quiet;
    c.result = processVERILOG_range(data, c.begin, c.end, c.firstline, step, 1, 0, 0, 0, c.counts, o);
    if (c.result < 0) ok = false;
  };
  if (chunks.size() > 1) {
    std::atomic<size_t> next{0};
    run_parts(int(chunks.size()), [&](int) {
      for (size_t i; (i = next++) < chunks.size();) check(chunks[i], true);
    });
  }
  if (chunks.size() == 1 || !ok) {
    chunks.assign(1, PrepassChunk{});
    chunks[0].end = data.size();
    check(chunks[0], false);
    if (chunks[0].result < 0) return -1;
  }
  maxwires = 0;
  modulekeywords = 0;
  for (auto& c : chunks) {
    modulekeywords += c.counts.modules;
    maxwires = std::max(maxwires, c.counts.maxwires);
    for (auto& s : c.spans) {
      verilogmodulelist.push_back(s.name);
      verilogmodulewireslist.push_back(s.wires);
      modules.push_back(std::move(s));
    }
  }
  return 0;
}

namespace {

// What the threads of one pass add up to.
struct PassTotals {
  uint64_t modules = 0, components = 0, gatepins = 0, specialnets = 0, maxwires = 0;
};

// One pass over every module: threads take the modules in file order, one whole module
// at a time, except that a module with cuts is read by all of them together, alone.
// False when a module failed (its message printed).
bool run_pass(std::string_view data, const std::vector<verilog_module_span>& modules, int step, int pass,
              int threads, uint64_t componentbuckets, uint64_t gatepinbuckets, PassTotals& totals) {
  verilogpass = pass;
  const uint64_t m = modules.size();
  std::atomic<bool> failed{false};
  VerilogCommitOrder commit;
  std::vector<PassTotals> perthread(static_cast<size_t>(threads));
  std::vector<char> entered(static_cast<size_t>(threads), 0);  // pass 3: the thread named its first module
  auto announce = [&](int t, uint64_t i) {
    if (pass == 3 && !entered[size_t(t)])
      print_success("DEBUG: Thread %d entered Pass 3 for module: %s\n", t, modules[i].name.c_str());
    entered[size_t(t)] = 1;
  };
  auto options = [&](uint64_t i) {
    verilog_range_options o;
    o.threaded = true;
    o.commit = pass == 4 ? &commit : nullptr;
    o.moduleindex = i;
    o.committhreads = threads;
    return o;
  };
  auto end_of = [&](uint64_t i) { return i + 1 < m ? size_t(modules[i + 1].offset) : data.size(); };
  auto add = [](PassTotals& p, const verilog_pass_counts& c, int64_t r) {
    p.modules += c.modules;
    p.components += c.instances;
    p.gatepins += uint64_t(r);
    p.specialnets += c.specialnets;
    p.maxwires = std::max(p.maxwires, c.maxwires);
  };
  auto shared = [&](uint64_t i) { return threads > 1 && !modules[i].cuts.empty(); };
  for (uint64_t first = 0; first < m && !failed;) {
    if (shared(first)) {
      announce(0, first);
      verilog_pass_counts c;
      const int64_t r = processVERILOG_shared_module(data, modules[first], end_of(first), step, pass,
                                                     componentbuckets, gatepinbuckets, m, c, options(first), threads);
      if (r < 0) {
        failed = true;
        commit.fail();
        break;
      }
      add(perthread[0], c, r);
      ++first;
      continue;
    }
    uint64_t last = first;
    while (last < m && !shared(last)) ++last;
    std::atomic<uint64_t> next{first};
    run_parts(threads, [&](int t) {
      for (uint64_t i; !failed && (i = next++) < last;) {
        const verilog_module_span& s = modules[i];
        announce(t, i);
        verilog_pass_counts c;
        const int64_t r = processVERILOG_range(data, size_t(s.offset), end_of(i), uint64_t(s.startline), step, pass,
                                               componentbuckets, gatepinbuckets, m, c, options(i));
        if (r < 0) {
          failed = true;
          commit.fail();
          break;
        }
        add(perthread[size_t(t)], c, r);
      }
    });
    first = last;
  }
  for (const auto& p : perthread) {
    totals.modules += p.modules;
    totals.components += p.components;
    totals.gatepins += p.gatepins;
    totals.specialnets += p.specialnets;
    totals.maxwires = std::max(totals.maxwires, p.maxwires);
  }
  return !failed;
}

}  // namespace

int load_verilog_netlist_MT(const std::string& path, int step, int threads) {
  if (!begin_verilog_load(step)) return -1;
  verilogfilenames[step] = path;
  print_info("Syntax Checking VERILOG file: %s\n", path.c_str());
  VerilogText text;
  if (text.load(path) != 0) return verilog_load_failed(step);
  const std::string_view data = text.view();
  std::vector<verilog_module_span> modules;
  uint64_t maxwires = 0, keywords = 0;
  if (preprocessVERILOG(data, step, std::max(1, threads), modules, maxwires, keywords) != 0 || !verilog_load_clean())
    return verilog_load_failed(step);
  print_success("INFO: Initial Verilog Syntax Analysis Successful.\n");
  const uint64_t m = modules.size();
  if (m == 0) {
    print_error("ERROR: Invalid Number of Total Verilog Modules!\n");
    clear_verilog_designdata(step);
    return -1;
  }
  init_modules(step, m);
  if (declare_verilog_modules(step, m, false) != 0) {
    clear_verilog_designdata(step);
    return -1;
  }
  // Threads share the modules, and a module with cuts is shared between all of them.
  const bool cut = std::any_of(modules.begin(), modules.end(), [](const verilog_module_span& s) { return !s.cuts.empty(); });
  const uint64_t work = cut ? uint64_t(std::max(1, threads)) : m;
  const int t = int(std::max<uint64_t>(1, std::min<uint64_t>(uint64_t(std::max(1, threads)), work)));
  print_info("INFO: Verilog Parsing Number of Threads: %d.\n", t);

  PassTotals p2, p3, p4;
  if (!run_pass(data, modules, step, 2, t, 0, 0, p2) || !verilog_load_clean()) return verilog_load_failed(step);
  if (!run_pass(data, modules, step, 3, t, 0, 0, p3) || !verilog_load_clean()) return verilog_load_failed(step);
  init_componenthash(step, p3.components);
  init_gatepinhash(step, p3.gatepins);
  init_specialnets(step, SPECIALNETNUM);
  init_nets(step, 0);
  if (!run_pass(data, modules, step, 4, t, p3.components, p3.gatepins, p4) || !verilog_load_clean())
    return verilog_load_failed(step);
  clear_moduleparsedata();
  print_info("INFO: Found Total of %lu Verilog Module Declarations, %lu Gate-Level Instances, %lu Gate-Level Pins "
             "and %lu Nets.\n",
             (unsigned long)p3.modules, (unsigned long)p4.components, (unsigned long)p4.gatepins, 0ul);
  return finish_verilog_load(step, p4.gatepins, p4.components, p4.specialnets, t);
}

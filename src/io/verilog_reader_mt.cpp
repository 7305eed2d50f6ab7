#include "io/verilog_reader_mt.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_table.h"
#include "netlist/tables/parse_tables.h"
#include "netlist/tables/run_parts.h"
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
  verilog_body_seams seams;
  int64_t result = 0;
};

// The last character of the line that ends right before `at`, blanks aside, or 0.
char last_of_previous_line(std::string_view data, size_t at) {
  if (at == 0 || data[at - 1] != '\n') return 0;
  for (size_t i = at - 1; i-- > 0;) {
    const char c = data[i];
    if (c == '\n') return 0;
    if (c != ' ' && c != '\t' && c != '\r') return c;
  }
  return 0;
}

// The first line at or after `from` where a piece can begin: a line that starts with a
// module declaration, or one after a line ending a statement (its last character a ';').
// Whether the line is really outside a comment and between statements shows when the piece
// before it has been read. data.size() when there is none.
size_t piece_start(std::string_view data, size_t from, bool& inbody) {
  size_t at = data.find('\n', from == 0 ? 0 : from - 1);
  while (at != std::string_view::npos && ++at < data.size()) {
    size_t stop = data.find('\n', at);
    if (stop == std::string_view::npos) stop = data.size();
    if (first_word_is_module(data.substr(at, stop - at))) {
      inbody = false;
      return at;
    }
    if (last_of_previous_line(data, at) == ';') {
      inbody = true;
      return at;
    }
    at = stop;
  }
  return data.size();
}

// Cuts the file into at most `parts` pieces of about equal size, each at least a quarter
// of verilogsplitbytes, at lines where a piece can begin; the pieces know their first line.
std::vector<PrepassChunk> prepass_chunks(std::string_view data, int parts) {
  const size_t smallest = std::max<size_t>(1, size_t(verilogsplitbytes / 4));
  parts = int(std::max<size_t>(1, std::min<size_t>(size_t(std::max(1, parts)), data.size() / smallest)));
  std::vector<PrepassChunk> chunks(1);
  for (int k = 1; k < parts; ++k) {
    const size_t target = data.size() / size_t(parts) * size_t(k);
    if (target <= chunks.back().begin) continue;
    bool inbody = false;
    const size_t at = piece_start(data, target, inbody);
    if (at >= data.size()) break;
    chunks.back().end = at;
    PrepassChunk next;
    next.begin = at;
    next.seams.beginsinbody = inbody;
    chunks.push_back(std::move(next));
  }
  chunks.back().end = data.size();
  // The lines before each piece: each thread counts those of one piece.
  std::vector<uint64_t> lines(chunks.size(), 0);
  std::atomic<size_t> next{0};
  run_parts(int(chunks.size()), [&](int) {
    for (size_t i; (i = next++) < chunks.size();)
      lines[i] = uint64_t(std::count(data.begin() + long(chunks[i].begin), data.begin() + long(chunks[i].end), '\n'));
  });
  for (size_t i = 1; i < chunks.size(); ++i) chunks[i].firstline = chunks[i - 1].firstline + lines[i - 1];
  for (size_t i = 0; i + 1 < chunks.size(); ++i) chunks[i].seams.mayendinbody = true;
  return chunks;
}

// Adds what a piece read of the module before it to that module's span.
void join_body_piece(verilog_module_span& span, verilog_module_span& piece, bool declares) {
  span.wires += piece.wires;
  span.lines += piece.lines;
  auto from = piece.cuts.begin();
  if (declares) {
    span.cuts.clear();
  } else if (!span.cuts.empty() && from != piece.cuts.end() &&
             verilog_cut_stretch(from->offset) == verilog_cut_stretch(span.cuts.back().offset)) {
    ++from;  // one cut per stretch: the stretch had its cut before the piece
  }
  span.cuts.insert(span.cuts.end(), from, piece.cuts.end());
  if (piece.tail.offset >= 0) span.tail = piece.tail;
}

// The modules of the pieces in file order, joined across the seams. False when a seam
// lies where the pieces assumed it does not (in a comment or inside a statement).
bool join_pieces(std::vector<PrepassChunk>& chunks, std::vector<verilog_module_span>& modules, uint64_t& maxwires,
                 uint64_t& modulekeywords) {
  verilog_module_span open;
  bool inbody = false;
  for (auto& c : chunks) {
    if (c.seams.beginsinbody != inbody) return false;
    modulekeywords += c.counts.modules;
    maxwires = std::max(maxwires, c.counts.maxwires);
    if (c.seams.beginsinbody) {
      join_body_piece(open, c.seams.head, c.seams.headdeclares);
      if (!c.seams.headended) continue;  // the whole piece lies in the body
      finish_module_span(open);
      maxwires = std::max(maxwires, open.wires + 2);
      modules.push_back(std::move(open));
      open = verilog_module_span{};
    }
    for (auto& s : c.spans) modules.push_back(std::move(s));
    inbody = c.seams.endsinbody;
    if (inbody) open = std::move(c.seams.open);
  }
  return !inbody;
}

}  // namespace

int preprocessVERILOG(std::string_view data, int step, int threads, std::vector<verilog_module_span>& modules,
                      uint64_t& maxwires, uint64_t& modulekeywords) {
  modules.clear();
  verilogmodulelist.clear();
  verilogmodulewireslist.clear();
  verilogmodulelineslist.clear();
  verilogpass = 1;
  if (library.librarycompnum() == 0) {
    print_error("ERROR: No cells are loaded: load the LEF of the netlist's cells (load_lef) before load_verilog_MT.\n");
    syntaxerror(0, "No LEF information loaded.");
    return -1;
  }
  // Pieces of the file are checked side by side, quietly. When one fails, or a seam
  // between two lies in a comment or a statement, the whole file is checked again in one
  // piece, so that the first error of the file is the one reported, with its line.
  std::vector<PrepassChunk> chunks = prepass_chunks(data, std::max(1, threads));
  std::atomic<bool> ok{true};
  auto check = [&](PrepassChunk& c, bool quiet) {
    verilog_range_options o;
    o.threaded = true;
    o.spans = &c.spans;
    o.seams = &c.seams;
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
  maxwires = 0;
  modulekeywords = 0;
  if (chunks.size() == 1 || !ok || !join_pieces(chunks, modules, maxwires, modulekeywords)) {
    modules.clear();
    maxwires = 0;
    modulekeywords = 0;
    chunks.assign(1, PrepassChunk{});
    chunks[0].end = data.size();
    check(chunks[0], false);
    if (chunks[0].result < 0) return -1;
    join_pieces(chunks, modules, maxwires, modulekeywords);
  }
  for (const auto& s : modules) {
    verilogmodulelist.push_back(s.name);
    verilogmodulewireslist.push_back(s.wires);
    verilogmodulelineslist.push_back(uint64_t(s.startline) + 1);
  }
  return 0;
}

namespace {

// What the threads of one pass add up to.
struct PassTotals {
  uint64_t modules = 0, components = 0, gatepins = 0, specialnets = 0, maxwires = 0;
  uint64_t moduleinstances = 0;  // of the components, the instances of modules (pass 3)
};

// One pass over every module: threads take the modules in file order, one whole module
// at a time, except that a module with cuts is read by all of them together, alone. In the
// building pass the modules the design leaves out commit nothing: the others take their
// turns in file order among themselves.
// False when a module failed (its message printed).
bool run_pass(std::string_view data, const std::vector<verilog_module_span>& modules, int step, int pass,
              int threads, uint64_t componentbuckets, uint64_t gatepinbuckets, PassTotals& totals) {
  verilogpass = pass;
  const uint64_t m = modules.size();
  std::vector<uint64_t> turn(m, 0);  // the modules that commit before each
  for (uint64_t i = 0, built = 0; i < m; ++i) {
    turn[i] = built;
    hashref r;
    if (!(pass == 4 && design[step].modules.find(modules[i].name, r) && moduleparsedata.left_out(r))) ++built;
  }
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
    o.moduleindex = turn[i];
    o.committhreads = threads;
    return o;
  };
  auto end_of = [&](uint64_t i) { return i + 1 < m ? size_t(modules[i + 1].offset) : data.size(); };
  auto add = [](PassTotals& p, const verilog_pass_counts& c, int64_t r) {
    p.modules += c.modules;
    p.components += c.instances;
    p.moduleinstances += c.moduleinstances;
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
    totals.moduleinstances += p.moduleinstances;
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
  if (declare_verilog_modules(step, m, true) != 0) {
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
  uint64_t components = p3.components, gatepins = p3.gatepins;
  leave_out_modules_outside_top(step, components, gatepins);
  init_componenthash(step, components);
  init_gatepinhash(step, gatepins);
  init_specialnets(step, SPECIALNETNUM);
  init_nets(step, 0);
  if (!run_pass(data, modules, step, 4, t, components, gatepins, p4) || !verilog_load_clean())
    return verilog_load_failed(step);
  clear_moduleparsedata();
  print_info("INFO: Found Total of %lu Verilog Module Declarations, %lu Gate-Level Instances, %lu Gate-Level Pins "
             "and %lu Nets.\n",
             (unsigned long)p3.modules, (unsigned long)(p4.components - std::min(p4.components, p3.moduleinstances)),
             (unsigned long)p4.gatepins, 0ul);
  return finish_verilog_load(step, p4.gatepins, p4.components, p4.specialnets, t);
}

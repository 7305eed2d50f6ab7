// Clustered placement figures, per element, on generated flat designs of eight-bit registers
// whose bits are each fed by a two-level cone (a NAND2 of two inverters of the primary inputs):
// extraction grows every register two levels, a cluster of four groups and 32 cells.
//
//   phase1       cluster_initial_place -trials 1 on 5,000 registers in a 70 % core (CPU and wall s, and a
//                fingerprint of the members' places to compare runs with: TALVO_TEST_SEED fixes the
//                random sequence). The registers are half the design's cell area, beside as much
//                logic that no group takes (a full-adder chain), as in a real netlist (picorv32's
//                groups hold 0.38 of its 70 % core), and the roots search 50 level-0 tries, as the
//                flow scripts set: the built-in single try ends a trial as soon as its 3 x 3 scan
//                meets placed cells (a few hundred clusters into any core), and arrays of 100 %
//                density cannot cover 70 % of a core by random tries at all (they jam near 55 %);
//   snapshot     store plus load of the temporary placement snapshot of 10^6 placed cells in rows
//                (the adder replicated, see replicated_def.h): CPU s and bytes a cell held;
//   optimiser    the HPWL cluster optimiser on 10^4 and 10^5 cells (each swap undone from its log
//                when it does not pay): CPU time of a one-iteration command and of an iteration
//                after the first, with the ratios; an iteration of the adaptive optimiser on its
//                HPWL cost, its whole command over its iterations, an iteration of each move
//                kind, and the cell swap's first search of a command; and the set-up's ECO edit a
//                cluster;
//   preplace     cluster_auto_preplace on 100 and 1,000 registers: CPU time per cluster, ratio.
//
//   bench_cluster_placement [phase1|snapshot|optimiser|preplace ...]   (default: all four)
//   TALVO_BENCH_REGISTERS=<n> sets phase1's register count, TALVO_TEST_SEED=<n> the random seed.
#include <fcntl.h>
#include <tcl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "generated_module.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placement_state.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_clear.h"
#include "netlist/tables/design_tables.h"
#include "placement/ccnets/group_connections.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cellgroup_swaps.h"
#include "placement/cellgroups/cluster_intersection.h"
#include "placement/cellgroups/placement_snapshots.h"
#include "process_stats.h"
#include "quiet_stdout.h"
#include "replicated_def.h"
#include "shell/command_registry.h"

namespace {

Tcl_Interp* interp = nullptr;

bool eval(const std::string& s) {
  QuietStdout quiet;
  return Tcl_Eval(interp, s.c_str()) == TCL_OK;
}

// The command's output in a file, and its status.
bool eval_logged(const std::string& s, const std::string& log) {
  fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int to = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(to, STDOUT_FILENO);
  const bool ok = Tcl_Eval(interp, s.c_str()) == TCL_OK;
  fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(to);
  return ok;
}

// The first line of the log that starts with `prefix`, or "".
std::string first_line(const std::string& log, const std::string& prefix) {
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, prefix.size(), prefix) == 0) return line;
  return "";
}

uint64_t count_lines(const std::string& log, const std::string& part) {
  std::ifstream in(log);
  uint64_t n = 0;
  for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
  return n;
}

// With `flat`, every bit has as much logic beside it that no group takes: a full adder of a
// carry chain through the register's bits, a NAND2 and an inverter, fed by the inputs only.
void write_registers(std::FILE* f, uint64_t registers, bool flat = false) {
  std::fprintf(f, "module registers (clk, a, b, q);\n  input clk, a, b;\n  output q;\n");
  std::fprintf(f, "  wire ia, ib;\n  INVX1 ia_g (.A(a), .Y(ia));\n  INVX1 ib_g (.A(b), .Y(ib));\n");
  for (uint64_t r = 0; r < registers; ++r) {
    const std::string reg = register_letters(r);
    for (int b = 0; b < 8; ++b) {
      const std::string bit = reg + "_" + std::string(1, char('a' + b));
      const char* s = bit.c_str();
      std::fprintf(f, "  wire q_%s, n_%s, u_%s, v_%s;\n", s, s, s, s);
    }
    for (int b = 0; b < 8; ++b) {
      const std::string bit = reg + "_" + std::string(1, char('a' + b));
      const char* s = bit.c_str();
      // The cone reads the register's neighbour bits: real wires for the optimiser to shorten.
      const std::string next = reg + "_" + std::string(1, char('a' + (b + 1) % 8));
      std::fprintf(f, "  INVX1 u_%s_g (.A(ia), .Y(u_%s));\n", s, s);
      std::fprintf(f, "  NOR2X1 v_%s_g (.A(ib), .B(q_%s), .Y(v_%s));\n", s, next.c_str(), s);
      std::fprintf(f, "  NAND2X1 n_%s_g (.A(u_%s), .B(v_%s), .Y(n_%s));\n", s, s, s, s);
      std::fprintf(f, "  DFFPOSX1 \\%s[%d]_reg  (.D(n_%s), .CLK(clk), .Q(q_%s));\n", reg.c_str(), b, s, s);
    }
    if (!flat) continue;
    for (int b = 0; b < 8; ++b) {
      const std::string bit = reg + "_" + std::string(1, char('a' + b));
      const char* s = bit.c_str();
      const std::string carry = b == 0 ? std::string("b") : "c_" + reg + "_" + std::string(1, char('a' + b - 1));
      std::fprintf(f, "  wire c_%s, s_%s, t_%s, w_%s;\n", s, s, s, s);
      std::fprintf(f, "  FAX1 f_%s_g (.A(a), .B(b), .C(%s), .YC(c_%s), .YS(s_%s));\n", s, carry.c_str(), s, s);
      std::fprintf(f, "  NAND2X1 t_%s_g (.A(s_%s), .B(a), .Y(t_%s));\n", s, s, s);
      std::fprintf(f, "  INVX1 w_%s_g (.A(t_%s), .Y(w_%s));\n", s, s, s);
    }
  }
  std::fprintf(f, "  BUFX2 q_g (.A(q_ra_a), .Y(q));\nendmodule\n");
}

void clear_all() {
  QuietStdout quiet;
  Tcl_Eval(interp, "clear_design_data");
}

bool load_registers(uint64_t n, int utilisation, bool flat = false) {
  clear_all();
  if (!load_generated_module("clusters", [&](std::FILE* f) { write_registers(f, n, flat); })) {
    std::printf("the generated module did not load\n");
    return false;
  }
  for (const std::string& s : {"initialise_floorplan -utilisation " + std::to_string(utilisation) + " -aspectratio 1",
                                std::string("extract_cellgroups -ffname DFF")})
    if (!eval(s)) {
      std::printf("%s: %s\n", s.c_str(), Tcl_GetStringResult(interp));
      return false;
    }
  return true;
}

uint64_t level0_groups() {
  uint64_t n = 0;
  for (const cellgroup_record& g : plmodule(0, design[0].topmodule).cellgroups) n += g.level == 0;
  return n;
}

// FNV-1a over every component's place and orientation, in table order.
uint64_t placement_fingerprint() {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
  };
  design[0].components.for_each([&](hashref, auto& slot) {
    const ComponentRec& c = slot.rec;
    mix(&c.x, sizeof c.x);
    mix(&c.y, sizeof c.y);
    mix(&c.orientation, sizeof c.orientation);
  });
  return h;
}

void phase1(uint64_t n) {
  if (!load_registers(n, 70, true) || !eval("set_cluster_place_level0intersectioniterationlimit 50")) {
    std::printf("phase1: the generated design did not load\n");
    return;
  }
  const uint64_t groups = plmodule(0, design[0].topmodule).cellgroups.size();
  uint64_t grouped = 0;
  for (const cellgroup_record& g : plmodule(0, design[0].topmodule).cellgroups) grouped += g.members.size();
  const std::string log = "/tmp/talvo_bench_phase1_" + std::to_string(getpid()) + ".log";
  const double c0 = cpu_seconds();
  const auto w0 = std::chrono::steady_clock::now();
  const bool ok = eval_logged("cluster_initial_place -trials 1", log);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  const double cpu = cpu_seconds() - c0;
  const uint64_t placed = count_lines(log, "Successfully Placed!"), tries = count_lines(log, "Level 0 Group Iteration");
  const std::string refusal = first_line(log, "ERROR: ");
  std::remove(log.c_str());
  std::printf("phase1: %lu clusters (%lu groups, %lu of %lu cells grouped), 50 level-0 tries, cluster_initial_place "
              "-trials 1 %s, %lu groups placed: %.2f s CPU, %.2f s wall (aim <= 10 s), %.1f us a level-0 iteration, "
              "places %016llx\n",
              (unsigned long)level0_groups(), (unsigned long)groups, (unsigned long)grouped,
              (unsigned long)design[0].allcomponentnum, ok ? "placed every group" : "failed", (unsigned long)placed,
              cpu, wall, tries ? 1e6 * cpu / double(tries) : 0.0, (unsigned long long)placement_fingerprint());
  if (!refusal.empty()) std::printf("phase1: the trial stopped at: %s\n", refusal.c_str());
}

void snapshot() {
  using namespace replicated_def;
  clear_all();
  const adder_sections a = read_adder(adder_path());
  const int copies = int((1000000 + long(a.components.size()) - 1) / long(a.components.size()));
  const std::string path = "/tmp/talvo_bench_snapshot_" + std::to_string(getpid()) + ".def";
  write_replicated(a, path, copies);
  // The adder's cells are OSU cells: the DEF reader needs their LEF.
  const bool loaded = eval("load_lef " + std::string(TALVO_SOURCE_DIR) + "/tests/data/osu/osu018_stdcells.lef") &&
                      eval("load_def " + path + " -fillrows");
  std::remove(path.c_str());
  if (!loaded) {
    std::printf("snapshot: the replicated DEF did not load: %s\n", Tcl_GetStringResult(interp));
    return;
  }
  {
    QuietStdout quiet;
    extract_group_connected_components(2, 0, 0);
  }
  uint64_t placed = 0;
  design[0].components.for_each([&](hashref c, auto&) {
    (*cccomponenthash[0])[c].state = CC_PLACED;
    ++placed;
  });
  const long before = status_kb("VmRSS:");
  double best = 1e30;
  size_t bytes = 0;
  for (int run = 0; run < 3; ++run) {
    QuietStdout quiet;  // the DEF has no cell groups: the load says so
    const double c0 = cpu_seconds();
    store_temp_placement(0);
    load_temp_placement(0);
    best = std::min(best, cpu_seconds() - c0);
    bytes = tempplacementsnapshot.cells.capacity() * sizeof(cellplacement_record);
    for (const rows_record& r : tempplacementsnapshot.rows)
      bytes += sizeof(rows_record) + r.elements.capacity() * sizeof(rows_element_record);
  }
  const long after = status_kb("VmRSS:");
  clear_temp_placement(0);
  std::printf("snapshot: %lu placed cells, store + load %.3f s CPU (aim <= 0.5 s), %.1f bytes a cell held (aim <= "
              "100), resident +%.1f MB\n",
              (unsigned long)placed, best, double(bytes) / double(placed), double(after - before) / 1024.0);
}

struct optimiser_figures {
  double setup = 0;      // CPU seconds of placing every cluster and swapping its bits by ECO edits
  double one = 0;        // CPU seconds of a one-iteration command
  double more = 0;       // of a command of up to `kIterations` iterations
  uint64_t iterations = 0, swaps = 0;  // of the longer command
  // CPU seconds an iteration after the first: the two commands' difference over their
  // iterations' (the command's one full measure and first list cancel).
  double per_iteration() const { return iterations > 1 ? (more - one) / double(iterations - 1) : 0; }
  double adaptive = 0;  // CPU seconds an iteration of the adaptive optimiser, likewise
  uint64_t adaptivemoves = 0;
  double adaptiveone = 0, adaptivewhole = 0;  // of its one-iteration and longer commands
  // CPU seconds an iteration of each move kind (and their count), read off the iterations of
  // long commands; of all their iterations; and of the cell swap's first search alone.
  double kind[7] = {};
  uint64_t kindcount[7] = {};
  double iteration = 0;
  double firstcellswap = 0;
};

constexpr int kIterations = 6, kAdaptiveIterations = 300, kKindIterations = 3000, kKindRepeats = 3,
              kSearchRepeats = 9;

// The CPU time of each iteration of an adaptive optimiser's command, by move kind, read off its
// console lines as they are printed: an iteration runs from its "Iteration #" line to the next
// one (or to the final breakdown), and its kind is the title that follows its line. The
// command's set-up (the first full cost measure) and its end fall outside every iteration.
class iteration_clock {
 public:
  double total[7] = {};
  uint64_t count[7] = {};
  // Runs `command` with its console lines read here instead of printed.
  bool run(const std::string& command) {
    cookie_io_functions_t io{nullptr, &iteration_clock::write, nullptr, nullptr};
    FILE* f = fopencookie(this, "w", io);
    if (!f) return false;
    setvbuf(f, nullptr, _IONBF, 0);  // each print arrives as it is made
    fflush(stdout);
    FILE* saved = stdout;
    stdout = f;
    const bool ok = Tcl_Eval(interp, command.c_str()) == TCL_OK;
    fflush(stdout);
    stdout = saved;
    fclose(f);
    close_iteration();
    return ok;
  }

 private:
  static ssize_t write(void* cookie, const char* buf, size_t size) {
    static_cast<iteration_clock*>(cookie)->read(std::string(buf, size));
    return ssize_t(size);
  }
  static double now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
  }
  void close_iteration() {
    if (open_ && kind_ >= 0) {
      total[kind_] += now() - began_;
      ++count[kind_];
    }
    open_ = false;
  }
  void read(const std::string& text) {
    tail_ += text;
    for (;;) {
      const size_t mark = tail_.find("OPT-INFO: Iteration #");
      const size_t end = tail_.find("Final Gains Breakdown");
      if (open_ && kind_ < 0) find_kind(std::min(mark, end));
      if (mark == std::string::npos && end == std::string::npos) break;
      close_iteration();
      if (mark < end) {
        began_ = now();
        open_ = true;
        kind_ = -1;
        tail_.erase(0, mark + 1);
      } else {
        tail_.clear();
        break;
      }
    }
    // Enough text kept for a marker or title cut between two prints.
    if (tail_.size() > 256) tail_.erase(0, tail_.size() - 64);
  }
  void find_kind(size_t upto) {
    static const char* const titles[7] = {"Cluster Move\n", "Cluster Swap\n", "Intra-Cluster Cell Swap for",
                                          "Intra-Cluster Row/Column Swap\n", "Relative Group Move for",
                                          "Cluster Compaction for", "Cluster RxC Restructuring\n"};
    for (int k = 0; k < 7; ++k) {
      const size_t at = tail_.find(titles[k]);
      if (at != std::string::npos && at < upto) {
        kind_ = k;
        return;
      }
    }
  }
  std::string tail_;
  bool open_ = false;
  int kind_ = -1;
  double began_ = 0;
};

// The HPWL optimiser on about `cells` cells; zeros on failure. From the same placement each
// time: a one-iteration command to warm the tables, then the timed one-iteration and longer
// ones, the pair twice (the smaller figures kept).
optimiser_figures optimiser_per_iteration(uint64_t cells) {
  optimiser_figures out;
  const uint64_t n = (cells + 31) / 32;
  if (!load_registers(n, 20)) return out;
  // Every register a row of eight bits, 16 um a bit: a grid of them set by hand, three free rows
  // above each for the search of the relative groups (a random search for so many clusters
  // takes long).
  const double pitch = 8 * 16.0 + 8;
  const uint64_t across = std::max<uint64_t>(1, uint64_t((coreareax[0] - plsite.width) / pitch));
  {
    const double c0 = cpu_seconds();
    const group_extent_cache_scope extents(0);
    for (uint64_t k = 0; k < n; ++k) {
      const std::string origin = std::to_string(plsite.width + double(k % across) * pitch) + " " +
                                 std::to_string(1 + 4 * (k / across));
      if (!eval("eco_manual_init_place_cluster -module registers -groupid " + std::to_string(k + 1) + " -origin {" + origin +
                "} -R 1 -C 8")) {
        std::printf("optimiser: cluster %lu not placed at {%s}\n", (unsigned long)k, origin.c_str());
        return out;
      }
      // The bits out of order (the same three swaps in every cluster), so that every iteration
      // finds long nets to shorten at either size.
      for (const char* pair : {"1 5", "2 7", "3 8"})
        if (!eval("eco_swap_placed_cluster_cells -module registers -groupid " + std::to_string(k + 1) + " -indices {" +
                  pair + "}")) {
          std::printf("optimiser: cluster %lu: the swap {%s} failed\n", (unsigned long)k, pair);
          return out;
        }
    }
    out.setup = cpu_seconds() - c0;
  }
  if (!eval("io_place")) return out;
  const std::string log = "/tmp/talvo_bench_optimiser_" + std::to_string(getpid()) + ".log";
  const int state = placementstate[0];
  {
    QuietStdout quiet;
    store_best_placement(0);
  }
  // The adaptive optimiser clears the best snapshot when it starts: every command starts from
  // this copy of the placement, not from where the command before it ended.
  const placement_snapshot start = Bestplacementsnapshot;
  int run = 0;
  // A command of `iterations` iterations from the stored placement in the given state: its CPU
  // seconds, with the iterations and the evaluated moves its log counts. TALVO_BENCH_LOG_DIR
  // keeps every command's log and placement (numbered in run order), to compare two builds'
  // results.
  auto timed = [&](const std::string& command, const char* tag, int runstate, int iterations, uint64_t& ran,
                   uint64_t& moves) {
    {
      QuietStdout quiet;
      Bestplacementsnapshot = start;
      load_best_placement(0);
    }
    placementstate[0] = runstate;
    const double c0 = cpu_seconds();
    eval_logged(command + " -maxiterations " + std::to_string(iterations), log);
    const double cpu = cpu_seconds() - c0;
    ran = count_lines(log, "OPT-INFO: Iteration #");
    moves = count_lines(log, "OPT-INFO: New Cost");
    if (const char* dir = std::getenv("TALVO_BENCH_LOG_DIR")) {
      const std::string name = std::string(dir) + "/" + tag + "_" + std::to_string(cells) + "_" +
                               std::to_string(iterations) + "_" + std::to_string(++run);
      std::rename(log.c_str(), (name + ".log").c_str());
      eval("save_def " + name + ".def");
    }
    std::remove(log.c_str());
    return cpu;
  };
  const std::string hpwl = "cluster_placement_HPWL_optimisation";
  uint64_t ran = 0, swaps = 0;
  timed(hpwl, "optimiser", state, 1, ran, swaps);
  out.one = out.more = 1e30;
  for (int pass = 0; pass < 2; ++pass) {
    out.one = std::min(out.one, timed(hpwl, "optimiser", state, 1, ran, swaps));
    out.more = std::min(out.more, timed(hpwl, "optimiser", state, kIterations, out.iterations, out.swaps));
  }
  // The adaptive optimiser costs a move by the pin-level HPWL once the placement has global
  // placement data (the state says so here); no delta check within the run.
  const std::string adaptive = "cluster_placement_optimisation -deltaiter 100000";
  uint64_t moves = 0;
  timed(adaptive, "adaptive", 5, 1, ran, moves);
  double one = 1e30, more = 1e30;
  for (int pass = 0; pass < 2; ++pass) {
    one = std::min(one, timed(adaptive, "adaptive", 5, 1, ran, moves));
    more = std::min(more, timed(adaptive, "adaptive", 5, 1 + kAdaptiveIterations, ran, out.adaptivemoves));
  }
  out.adaptive = (more - one) / kAdaptiveIterations;
  out.adaptiveone = one;
  out.adaptivewhole = more;
  // Long commands from the same seed and placement, every iteration timed and filed by its kind:
  // the figures of the command whose mean iteration is the median.
  {
    std::vector<std::pair<double, iteration_clock>> runs;
    for (int r = 0; r < kKindRepeats; ++r) {
      {
        QuietStdout quiet;
        Bestplacementsnapshot = start;
        load_best_placement(0);
      }
      placementstate[0] = 5;
      srand(1);
      iteration_clock clock;
      clock.run(adaptive + " -maxiterations " + std::to_string(kKindIterations));
      double all = 0;
      uint64_t n = 0;
      for (int k = 0; k < 7; ++k) {
        all += clock.total[k];
        n += clock.count[k];
      }
      runs.push_back({n ? all / double(n) : 0.0, clock});
    }
    std::sort(runs.begin(), runs.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    const auto& median = runs[runs.size() / 2];
    out.iteration = median.first;
    for (int k = 0; k < 7; ++k) {
      out.kindcount[k] = median.second.count[k];
      out.kind[k] = median.second.count[k] ? median.second.total[k] / double(median.second.count[k]) : 0.0;
    }
  }
  // The cell swap's first search of a command asks every cluster: timed alone, as a command's
  // first call makes it (the connections the commands above extracted).
  std::vector<double> searches;
  for (int r = 0; r < kSearchRepeats; ++r) {
    intra_cluster_swap_cache swaps;
    hashref module;
    uint64_t group = 0;
    const double c0 = cpu_seconds();
    swaps.best(module, group, 0);
    searches.push_back(cpu_seconds() - c0);
  }
  std::sort(searches.begin(), searches.end());
  out.firstcellswap = searches[searches.size() / 2];
  {
    QuietStdout quiet;
    Bestplacementsnapshot = start;
    load_best_placement(0);
    clear_best_placement(0);
  }
  placementstate[0] = state;
  return out;
}

void optimiser() {
  const optimiser_figures a = optimiser_per_iteration(10000);
  const uint64_t c1 = design[0].allcomponentnum;
  const optimiser_figures b = optimiser_per_iteration(100000);
  const uint64_t c2 = design[0].allcomponentnum;
  std::printf("optimiser: set-up, a cluster placed and three pairs of its bits swapped by ECO edits: %lu cells %.1f "
              "us, %lu cells %.1f us: ratio %.2f\n",
              (unsigned long)c1, 1e6 * a.setup / double((c1 + 31) / 32), (unsigned long)c2,
              1e6 * b.setup / double((c2 + 31) / 32),
              a.setup > 0 ? (b.setup / double(c2)) / (a.setup / double(c1)) : 0.0);
  std::printf("optimiser: HPWL cluster optimiser, one iteration (the command with -maxiterations 1): %lu cells %.1f "
              "ms, %lu cells %.1f ms: ratio %.2f\n",
              (unsigned long)c1, 1e3 * a.one, (unsigned long)c2, 1e3 * b.one, a.one > 0 ? b.one / a.one : 0.0);
  std::printf("optimiser: an iteration after the first (-maxiterations %d: %lu and %lu iterations, %lu and %lu swaps): "
              "%.2f ms, %.2f ms: ratio %.2f (aim <= 2)\n",
              kIterations, (unsigned long)a.iterations, (unsigned long)b.iterations, (unsigned long)a.swaps,
              (unsigned long)b.swaps, 1e3 * a.per_iteration(), 1e3 * b.per_iteration(),
              a.per_iteration() > 0 ? b.per_iteration() / a.per_iteration() : 0.0);
  std::printf("optimiser: adaptive optimiser (cluster_placement_optimisation, HPWL cost), an iteration after the first "
              "(%d more; %lu and %lu moves evaluated): %.3f ms, %.3f ms: ratio %.2f (aim <= 2)\n",
              kAdaptiveIterations, (unsigned long)a.adaptivemoves, (unsigned long)b.adaptivemoves, 1e3 * a.adaptive,
              1e3 * b.adaptive, a.adaptive > 0 ? b.adaptive / a.adaptive : 0.0);
  std::printf("optimiser: adaptive optimiser, whole command / its %d iterations: %.3f ms, %.3f ms: ratio %.2f; of which "
              "the one-iteration command (the placement's full cost, once a command): %.1f ms, %.1f ms\n",
              1 + kAdaptiveIterations, 1e3 * a.adaptivewhole / (1 + kAdaptiveIterations),
              1e3 * b.adaptivewhole / (1 + kAdaptiveIterations),
              a.adaptivewhole > 0 ? b.adaptivewhole / a.adaptivewhole : 0.0, 1e3 * a.adaptiveone, 1e3 * b.adaptiveone);
  std::printf("optimiser: adaptive optimiser, an iteration of a %d-iteration command, timed alone (the set-up "
              "and end left out; the median of %d commands): %.4f ms, %.4f ms: ratio %.2f (aim <= 2)\n",
              kKindIterations, kKindRepeats, 1e3 * a.iteration, 1e3 * b.iteration,
              a.iteration > 0 ? b.iteration / a.iteration : 0.0);
  static const char* const kinds[7] = {"cluster move", "cluster swap", "cell swap", "row/column swap",
                                       "relative group move", "compaction", "RxC restructuring"};
  for (int k = 0; k < 7; ++k)
    std::printf("optimiser:   of them %s (%lu and %lu): %.4f ms, %.4f ms: ratio %.2f\n", kinds[k],
                (unsigned long)a.kindcount[k], (unsigned long)b.kindcount[k], 1e3 * a.kind[k], 1e3 * b.kind[k],
                a.kind[k] > 0 ? b.kind[k] / a.kind[k] : 0.0);
  std::printf("optimiser: adaptive optimiser, the cell swap's first search of a command (every cluster asked; "
              "medians of %d): %.3f ms, %.3f ms: ratio %.2f\n",
              kSearchRepeats, 1e3 * a.firstcellswap, 1e3 * b.firstcellswap, a.firstcellswap > 0 ? b.firstcellswap / a.firstcellswap : 0.0);
}

double preplace_per_cluster(uint64_t registers) {
  if (!load_registers(registers, 70)) return 0;
  const double c0 = cpu_seconds();
  const bool ok = eval("cluster_auto_preplace");
  const double cpu = cpu_seconds() - c0;
  return ok ? cpu / double(level0_groups()) : 0;
}

void preplace() {
  const double a = preplace_per_cluster(100), b = preplace_per_cluster(1000);
  std::printf("preplace: cluster_auto_preplace %.2f ms a cluster at 100 clusters, %.2f ms at 1,000: ratio %.2f (aim <= "
              "1.5)\n",
              1e3 * a, 1e3 * b, a > 0 ? b / a : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  interp = Tcl_CreateInterp();
  tclregistercommands(interp);
  std::set<std::string> parts;
  for (int i = 1; i < argc; ++i) parts.insert(argv[i]);
  auto wanted = [&](const char* p) { return parts.empty() || parts.count(p) != 0; };
  // TALVO_TEST_SEED seeds the random sequence as the program's start-up does (else glibc's 1);
  // TALVO_BENCH_REGISTERS sets phase1's register count (a smaller case to compare placements on).
  if (const char* seed = getenv("TALVO_TEST_SEED")) srand(unsigned(std::strtoul(seed, nullptr, 10)));
  const char* registers = getenv("TALVO_BENCH_REGISTERS");
  if (wanted("phase1")) phase1(registers ? std::strtoull(registers, nullptr, 10) : 5000);
  if (wanted("snapshot")) snapshot();
  if (wanted("optimiser")) optimiser();
  if (wanted("preplace")) preplace();
  std::printf("peak memory %.0f MB\n", peak_rss_mb());
  Tcl_DeleteInterp(interp);
  return 0;
}

// Power analysis on the EPFL "big" netlist (217,717 OSU 0.18 um cells in one module): the static
// probability propagation over the longest-path levels from every level-0 pin, and the SAIF
// reader on a file that names every signal pin of every component, its trace written to a log file. The design,
// the levels and the SAIF text are made once, outside the timing. Counters: the power tables'
// bytes per component pin and the reader's MB/s. Skipped when the shared data are absent.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "analysis/power/power_tables.h"
#include "analysis/power/saif_reader.h"
#include "analysis/power/static_probabilities.h"
#include "benchmark_main.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "process_stats.h"
#include "timing/graph/levelisation.h"
#include "timing/graph/levels.h"
#include "timing_designs.h"

namespace {

bool ready() {
  static int done = -1;
  if (done >= 0) return done == 1;
  done = 0;
  if (!load(1)) return false;
  QuietStdout quiet;
  libffname = "DFF";
  if (levelise_longest_path(0) < 0) return false;
  done = 1;
  return true;
}

size_t component_pins() {
  size_t n = 0;
  design[0].components.for_each([&](hashref, const auto& sl) {
    if (!sl.rec.libcell.none()) n += library.libhash[sl.rec.libcell].pins.size();
  });
  return n;
}

// What the tables of step 0 hold: both side tables (bucket starts and slots) and the pin pool.
double table_bytes() {
  const PowerStep& p = *powertables[0];
  double bytes = double(p.pins.capacity() * sizeof(powercomponenthash_pin_record)) +
                 double(p.activities.capacity() * sizeof(packed_activity_record)) +
                 double(p.wideactivities.capacity() * sizeof(gatepinsaifinfo_record));
  for (uint64_t b = 0; b < p.components.bucketcount(); ++b)
    bytes += double(p.components.depth(b)) * sizeof(powercomponent_record) + 4.0;
  for (uint64_t b = 0; b < p.modules.bucketcount(); ++b)
    bytes += double(p.modules.depth(b)) * sizeof(powermodule_record) + 4.0;
  return bytes;
}

void BM_StaticProbabilitiesBigOsu018(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("big_osu018.v or the OSU library not found");
    return;
  }
  std::vector<hashref> starts;
  design[0].gatepins.for_each([&](hashref g, const auto&) {
    const llgatepinhash_record* e = level_entry(llgatepinhash.get(), g);
    if (e && e->level == 0) starts.push_back(g);
  });
  for (auto _ : state) {
    state.PauseTiming();
    clear_power_of_step(0);
    init_powerdatastructures(0);
    set_all_gatepins_logic_one_probability(0, 0.5);
    state.ResumeTiming();
    QuietStdout quiet;
    levelised_static_probabilities_propagation(0, starts);
  }
  state.counters["start_pins"] = double(starts.size());
  state.counters["bytes_per_component_pin"] = table_bytes() / double(component_pins());
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_StaticProbabilitiesBigOsu018)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadSaifEveryPinBigOsu018(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("big_osu018.v or the OSU library not found");
    return;
  }
  std::string text =
      "(SAIFILE\n(SAIFVERSION \"2.0\")\n(DIRECTION \"backward\")\n(DESIGN \"big\")\n(DATE \"d\")\n(VENDOR \"v\")\n"
      "(PROGRAM_NAME \"p\")\n(PROGRAM_VERSION \"1\")\n(DIVIDER /)\n(TIMESCALE 1 ps)\n(DURATION 10000000)\n"
      "(INSTANCE \"big\" tb/dut)\n";
  const std::string top = design[0].modules.name(design[0].topmodule);
  design[0].components.for_each([&](hashref, const auto& sl) {
    if (sl.rec.libcell.none()) return;
    text += "(INSTANCE \"" + library.libhash.name(sl.rec.libcell) + "\" tb/dut" + sl.name.substr(top.size()) +
            " (PORT\n";
    for (const libpin_record& pin : library.libhash[sl.rec.libcell].pins)
      if (pin.direction == LIBPIN_INPUT || pin.direction == LIBPIN_OUTPUT) text += "  (" + pin.name + " (T0 4810000) (T1 5190000) (TX 0) (TC 535) (TG 0))\n";
    text += "))\n";
  });
  text += ")\n";
  const char* logenv = getenv("TALVO_SAIF_LOG");
  const std::string log = logenv ? logenv : "/tmp/talvo_bench_power_saif.log";
  // Only a log file this bench made is removed: the path may name a device or someone's file.
  bool made = false;
  if (!logenv) unlink(log.c_str());  // the bench's own path, left by a run that kept it
  for (auto _ : state) {
    // A fresh file, as a user's redirection into a new log gives: freeing the last iteration's
    // gigabyte of trace (and the write-back that closing a truncated file starts) is not the
    // reader's cost.
    state.PauseTiming();
    if (made) unlink(log.c_str());
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0)
      made = true;
    else
      fd = open(log.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) {
      state.SkipWithError("the log file cannot be opened");
      break;
    }
    fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    state.ResumeTiming();
    const int result = read_saif_text(text, 0);
    fflush(stdout);
    state.PauseTiming();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(fd);
    state.ResumeTiming();
    if (result != 0) state.SkipWithError("the SAIF text did not read");
  }
  if (made && !getenv("TALVO_KEEP_SAIF_LOG")) unlink(log.c_str());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.counters["saif_MB"] = double(text.size()) / 1e6;
  state.counters["annotated_pins"] = double(powertables[0]->activities.size());
  state.counters["bytes_per_component_pin"] = table_bytes() / double(component_pins());
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_LoadSaifEveryPinBigOsu018)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

TALVO_BENCHMARK_MAIN()

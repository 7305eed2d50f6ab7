// Loading real synthesised netlists with the single-threaded reader: time and peak memory.
// The library cells are made from the pins the netlist itself connects, so the benchmark
// needs nothing but the Verilog file.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "benchmark_main.h"
#include "process_stats.h"
#include "../tests/common/shared_data.h"
#include "io/verilog_reader.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "../tests/unit/test_files.h"

namespace {
// Every "TYPE name ( .PIN(...) ... );" of the file gives TYPE the pins it names.
void library_from_netlist(const std::string& path) {
  const std::string t = read_file(path);
  std::map<std::string, std::set<std::string>> cells;
  size_t i = 0;
  while ((i = t.find(" (", i)) != std::string::npos) {
    const size_t end = t.find(';', i);
    size_t ls = t.rfind('\n', i);
    ls = ls == std::string::npos ? 0 : ls + 1;
    size_t a = ls;
    while (a < i && std::isspace(static_cast<unsigned char>(t[a]))) ++a;
    const size_t sp = t.find(' ', a);
    const std::string type = t.substr(a, sp - a);
    if (type != "module" && !type.empty() && std::isupper(static_cast<unsigned char>(type[0]))) {
      auto& pins = cells[type];
      for (size_t d = t.find('.', i); d != std::string::npos && d < end; d = t.find('.', d + 1)) {
        // A pin begins a connection; a dot inside an escaped name does not.
        const char before = t[d - 1];
        if (before != ' ' && before != '(' && before != ',' && before != '\n') continue;
        const size_t p = t.find('(', d);
        std::string pin = t.substr(d + 1, p - d - 1);
        while (!pin.empty() && pin.back() == ' ') pin.pop_back();
        pins.insert(pin);
      }
    }
    i = end == std::string::npos ? t.size() : end;
  }
  library.clear();
  library.init_libhash(cells.size() + 1);
  for (const auto& [name, pins] : cells) {
    uint64_t b = 0;
    int s = 0;
    insert_libhash_component(name.c_str(), &b, &s);
    for (const auto& p : pins) insert_libhash_pin_type(p == "Y" ? 1 : 0, b, s, insert_libhash_pin(p.c_str(), b, s));
  }
}

void BM_LoadVerilog(benchmark::State& state, const char* file) {
  const std::string path = shared_data_dir() + "/epfl/" + file;
  if (!std::ifstream(path)) {
    state.SkipWithError("design file not found");
    return;
  }
  library_from_netlist(path);
  size_t components = 0;
  for (auto _ : state) {
    clearstructs();
    clearioglobals();
    FILE* saved = stdout;
    stdout = fopen("/dev/null", "w");
    const int rc = load_verilog_netlist(path, 0);
    fclose(stdout);
    stdout = saved;
    if (rc != 0) state.SkipWithError("load failed");
    components = design[0].components.count();
    state.PauseTiming();
    clear_verilog_designdata(0);
    state.ResumeTiming();
  }
  state.counters["components"] = double(components);
  state.counters["peak_rss_MB"] = peak_rss_mb();
}
}  // namespace

BENCHMARK_CAPTURE(BM_LoadVerilog, mem_ctrl, "mem_ctrl_osu018.v")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadVerilog, big, "big_osu018.v")->Unit(benchmark::kMillisecond)->Iterations(1);

TALVO_BENCHMARK_MAIN()

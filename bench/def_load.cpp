// DEF load and save of a placed design of a million components: MB/s and peak memory.
//
// The placed EPFL adder (tests/data/def/adder_qflow.def, 710 cells) is replicated side by side
// under new names (copy k prefixes every component and net with "k<k>_") into one DEF that
// the reader loads; save_def then writes it with its nets, and the written file is loaded again
// into an emptied step. Everything is generated into a scratch directory removed afterwards.
// The peak-memory figures are the process's peak resident size after each load.
//
//   bench_def_load [components [keep/]]     (default: 1,000,000)
// A directory after the count keeps the two files there, for profiling the loads on their own.
#include <tcl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "process_stats.h"
#include "io/def_reader.h"
#include "io/def_writer.h"
#include "io/design_state.h"
#include "shell/allocation.h"
#include "netlist/design_clear.h"
#include "netlist/design_tables.h"
#include "shell/command_registry.h"
#include "../tests/unit/test_files.h"

namespace {

// The adder's statements, as lines of the sections that are replicated.
struct adder_sections {
  std::vector<std::string> components, pins, nets;
};

adder_sections read_adder(const std::string& path) {
  adder_sections a;
  std::istringstream in(read_file(path));
  std::string line, statement;
  std::vector<std::string>* into = nullptr;
  while (std::getline(in, line)) {
    if (line.rfind("COMPONENTS", 0) == 0) into = &a.components;
    else if (line.rfind("PINS", 0) == 0) into = &a.pins;
    else if (line.rfind("NETS", 0) == 0) into = &a.nets;
    else if (line.rfind("END ", 0) == 0) into = nullptr;
    else if (into) {
      statement += line + " ";
      if (line.find(" ;") != std::string::npos || (!line.empty() && line.back() == ';')) {
        into->push_back(statement);
        statement.clear();
      }
    }
  }
  return a;
}

// "- name ..." with every name prefixed: the statement's own name and the names inside ( ).
std::string prefixed(const std::string& s, const std::string& prefix, bool insideparens) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  std::string o;
  for (size_t i = 0; i < w.size(); ++i) {
    const bool name = i >= 1 && (i == 1 || w[i - 1] == "NET" || (insideparens && w[i - 1] == "(" && w[i] != "PIN") ||
                                 (insideparens && i >= 2 && w[i - 2] == "(" && w[i - 1] == "PIN"));
    o += (name ? prefix : "") + w[i] + (i + 1 < w.size() ? " " : "\n");
  }
  return o;
}

size_t write_replicated(const adder_sections& a, const std::string& out, int copies) {
  // Copies side by side in a square: the adder's die is 80000 x 64000 database units.
  int across = 1;
  while (across * across < copies) ++across;
  std::ofstream f(out);
  f << "VERSION 5.7 ;\nDESIGN replicated ;\nUNITS DISTANCE MICRONS 100 ;\nDIEAREA ( -20000 -16000 ) ( "
    << (-20000 + 80000 * across) << " " << (-16000 + 64000 * across) << " ) ;\n";
  f << "COMPONENTS " << size_t(copies) * a.components.size() << " ;\n";
  for (int k = 0; k < copies; ++k) {
    const std::string p = "k" + std::to_string(k) + "_";
    const long dx = 80000L * (k % across), dy = 64000L * (k / across);
    for (const std::string& c : a.components) {
      std::istringstream in(c);
      std::string dash, name, cell, plus, placed, open, x, y, close, orient;
      in >> dash >> name >> cell >> plus >> placed >> open >> x >> y >> close >> orient;
      f << "- " << p << name << " " << cell << " + PLACED ( " << std::atol(x.c_str()) + dx << " "
        << std::atol(y.c_str()) + dy << " ) " << orient << " ;\n";
    }
  }
  // Only the first copy has top-level pins, as a real design of this size has few; the nets
  // of the other copies' pins are internal nets (the undriven ones are ignored by the reader).
  f << "END COMPONENTS\nPINS " << a.pins.size() << " ;\n";
  for (const std::string& s : a.pins) f << prefixed(s, "k0_", false);
  f << "END PINS\nNETS " << size_t(copies) * a.nets.size() << " ;\n";
  for (int k = 0; k < copies; ++k)
    for (const std::string& s : a.nets) {
      std::string t = prefixed(s, "k" + std::to_string(k) + "_", true);
      if (k != 0)
        for (size_t at; (at = t.find("( PIN ")) != std::string::npos;) t.erase(at, t.find(')', at) + 1 - at);
      f << t;
    }
  f << "END NETS\nEND DESIGN\n";
  return size_t(f.tellp());
}

struct timed {
  bool ok;
  double seconds;
};

template <class F>
timed run_quietly(F&& f) {
  std::FILE* saved = fdopen(dup(fileno(stdout)), "w");
  std::fflush(stdout);
  if (!std::freopen("/dev/null", "w", stdout)) return {false, 0};
  const auto t0 = std::chrono::steady_clock::now();
  const bool ok = f();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::fflush(stdout);
  dup2(fileno(saved), fileno(stdout));
  std::fclose(saved);
  return {ok, s};
}

}  // namespace

int main(int argc, char** argv) {
  // The heap settings the program itself runs with.
  restart_with_large_heap_pages(argv);
  const long wanted = argc > 1 ? std::atol(argv[1]) : 1000000;
  const std::string adder = std::string(TALVO_SOURCE_DIR) + "/tests/data/def/adder_qflow.def";
  const adder_sections a = read_adder(adder);
  const int copies = int((wanted + long(a.components.size()) - 1) / long(a.components.size()));
  ScratchDir dir;
  const std::string in = dir.file("replicated.def"), out = dir.file("saved.def");
  const size_t inbytes = write_replicated(a, in, copies);

  Tcl_Interp* interp = Tcl_CreateInterp();
  tclregistercommands(interp);
  auto eval = [&](const std::string& s) { return Tcl_Eval(interp, s.c_str()) == TCL_OK; };
  const bool lef = run_quietly([&] {
    return eval("load_lef " + std::string(TALVO_SOURCE_DIR) + "/tests/data/osu/osu018_stdcells.lef");
  }).ok;
  const timed load1 = run_quietly([&] { return lef && eval("load_def " + in); });
  const long peak1 = status_kb("VmHWM:");
  const timed save = run_quietly([&] { return load1.ok && eval("save_def -nets " + out); });
  const size_t outbytes = file_exists(out) ? size_t(std::ifstream(out, std::ios::ate).tellg()) : 0;
  const timed save2 = run_quietly([&] { return load1.ok && eval("save_def " + dir.file("nonets.def")); });
  const size_t out2bytes = save2.ok ? size_t(std::ifstream(dir.file("nonets.def"), std::ios::ate).tellg()) : 0;
  if (argc > 2)
    for (const std::string& f : {in, out})
      std::ofstream(std::string(argv[2]) + "/" + f.substr(f.rfind('/') + 1), std::ios::binary)
          << std::ifstream(f, std::ios::binary).rdbuf();
  const timed clear = run_quietly([&] { return eval("clear_design_data"); });
  const timed load2 = run_quietly([&] { return save.ok && clear.ok && eval("load_def " + out); });
  const long peak2 = status_kb("VmHWM:");
  const uint64_t components = design[0].allcomponentnum;
  Tcl_DeleteInterp(interp);

  const double mb1 = double(inbytes) / 1048576.0, mb2 = double(outbytes) / 1048576.0;
  const double mb3 = double(out2bytes) / 1048576.0;
  std::printf("%s: %d copies of the adder, %lu components\n", load1.ok && save.ok && load2.ok ? "OK" : "FAILED",
              copies, (unsigned long)components);
  std::printf("load_def (generated)   %8.1f MB %7.2f s %7.1f MB/s, peak memory %.0f MB\n", mb1, load1.seconds,
              mb1 / load1.seconds, double(peak1) / 1024.0);
  std::printf("save_def -nets         %8.1f MB %7.2f s %7.1f MB/s\n", mb2, save.seconds, mb2 / save.seconds);
  std::printf("save_def               %8.1f MB %7.2f s %7.1f MB/s\n", mb3, save2.seconds, mb3 / save2.seconds);
  std::printf("load_def (saved)       %8.1f MB %7.2f s %7.1f MB/s, peak memory %.0f MB\n", mb2, load2.seconds,
              mb2 / load2.seconds, double(peak2) / 1024.0);
  return load1.ok && save.ok && load2.ok ? 0 : 1;
}

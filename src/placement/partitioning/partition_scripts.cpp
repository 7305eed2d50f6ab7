#include "placement/partitioning/partition_scripts.h"

#include <array>
#include <cstdio>
#include <map>
#include <utility>

#include "io/file_banner.h"
#include "io/floorplan_scripts.h"
#include "io/output_file.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "shell/messages.h"

namespace {

std::string base_cell_of(hashref c, int step) {
  const ComponentRec& r = design[step].components[c];
  return r.libcell.none() ? std::string() : base_cell_name(get_libcell_name(r.libcell.bucket, r.libcell.slot));
}

// Every component of the step with its instance path, in table order, up to the first that
// cannot be named (false, after its ERROR line).
template <class F>
bool for_each_named_component(int step, F&& f) {
  FlatNamer namer{step, {}, {}};
  bool ok = true;
  design[step].components.for_each([&](hashref c, auto&) {
    if (!ok) return;
    if (!namer(c)) {
      ok = false;
      return;
    }
    f(c, namer.name);
  });
  return ok;
}

}  // namespace

std::string base_cell_name(const std::string& libcell) { return libcell.substr(0, libcell.find('_')); }

namespace {

// A script's lines, written out a few MiB at a time: one write per stretch, not per line.
struct ScriptLines {
  static constexpr size_t FLUSH = size_t(4) << 20;
  FILE* f = nullptr;
  std::string text;
  void flush() {
    fwrite(text.data(), 1, text.size(), f);
    text.clear();
  }
  ScriptLines& operator<<(const std::string& s) {
    text.append(s);
    return *this;
  }
  ScriptLines& operator<<(const char* s) {
    text.append(s);
    return *this;
  }
  void end_line() {
    text.push_back('\n');
    if (text.size() >= FLUSH) flush();
  }
};

// The three scripts over components named in a row: `each(f)` calls f(component, name,
// partition) for every component in table order, false when one could not be named.
template <class Each>
int write_partitioning_scripts(const std::string& base, int step, Each each) {
  static const char* const suffixes[3] = {".ecochangecells", ".tiereco0", ".tiereco1"};
  std::array<OutputFile, 3> out;
  for (int k = 0; k < 3; ++k) {
    const std::string path = base + suffixes[k];
    if (!out[size_t(k)].open(path)) {
      print_warning("WARNING: Unable to create file %s, to output 3D Innovus Partitioning TCL scripts.\n",
                    path.c_str());
      return -1;
    }
    savetclheader(out[size_t(k)].get(), step);
  }
  ScriptLines eco{out[0].get(), {}}, tier0{out[1].get(), {}}, tier1{out[2].get(), {}};
  // The braced base cell of each library cell, made once.
  std::map<std::pair<uint64_t, int>, std::string> cells;
  const bool ok = each([&](hashref c, const std::string& name, int partition) {
    const std::string inst = tcl_braced_word(name);
    if (partition == 1) {
      tier0 << "dbSetIsInstPreplaced " << inst << " 1";
      tier1 << "dbSetIsInstPreplaced " << inst << " 0";
    } else {
      const hashref lc = design[step].components[c].libcell;
      auto cell = cells.find({lc.bucket, lc.slot});
      if (cell == cells.end()) {
        cell = cells.emplace(std::make_pair(lc.bucket, lc.slot), tcl_braced_word(base_cell_of(c, step))).first;
      }
      eco << "ecoChangeCell -inst " << inst << " -cell " << cell->second;
      eco.end_line();
      tier0 << "dbSetIsInstPreplaced " << inst << " 0";
      tier1 << "dbSetIsInstPreplaced " << inst << " 1";
    }
    tier0.end_line();
    tier1.end_line();
  });
  // Nothing replaces a target until all three are written.
  if (!ok) return -1;
  for (ScriptLines* lines : {&eco, &tier0, &tier1}) lines->flush();
  for (OutputFile& o : out)
    if (!o.finish("script")) return -1;
  for (OutputFile& o : out)
    if (!o.commit("script")) return -1;
  return 0;
}

}  // namespace

int save3DInnovuspartitioningtcl(const std::string& base, int step, const std::function<int(hashref)>& partition) {
  return write_partitioning_scripts(base, step, [&](auto&& f) {
    return for_each_named_component(step, [&](hashref c, const std::string& name) { f(c, name, partition(c)); });
  });
}

int save3DInnovuspartitioningtcl(const std::string& base, int step, const std::vector<hashref>& components,
                                 const std::vector<std::string>& names, const std::vector<uint8_t>& partition) {
  return write_partitioning_scripts(base, step, [&](auto&& f) {
    for (size_t i = 0; i < components.size(); ++i) f(components[i], names[i], int(partition[i]));
    return true;
  });
}

int save3DInnovustierassignmenttcl(const std::string& path, int step) {
  return write_script_or_warn(
      path, "output 3D Innovus Partitioning TCL scripts",
      [&](FILE* f) {
        return for_each_named_component(step, [&](hashref c, const std::string& name) {
          if (component_tier(c) == 1)
            fprintf(f, "ecoChangeCell -inst %s -cell %s\n", tcl_braced_word(name).c_str(),
                    tcl_braced_word(base_cell_of(c, step)).c_str());
        });
      },
      false);
}

#include "placement/partitioning/partition_scripts.h"

#include <algorithm>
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
#include "shell/shell_state.h"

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

// The three scripts of `components` (every used one, in table order) with their partitions
// (`second` true for partition 1); `named()` gives their instance paths once the files are open,
// or null after the ERROR line of one that could not be named. The words are made first, then
// each script is written on a thread of its own: the same lines in the same order.
template <class Named>
int write_partitioning_scripts(const std::string& base, int step, const std::vector<hashref>& components,
                               const std::vector<uint8_t>& second, Named named) {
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
  const std::vector<std::string>* names = named();
  // Nothing replaces a target until all three are written.
  if (!names) return -1;
  const size_t n = components.size();
  std::vector<std::string> inst(n), cellwords;
  std::vector<uint32_t> cellof(n, 0);
  // The braced base cell of each library cell, made once.
  std::map<std::pair<uint64_t, int>, uint32_t> cells;
  for (size_t i = 0; i < n; ++i) {
    inst[i] = tcl_braced_word((*names)[i]);
    if (second[i]) continue;
    const hashref lc = design[step].components[components[i]].libcell;
    auto cell = cells.find({lc.bucket, lc.slot});
    if (cell == cells.end()) {
      cell = cells.emplace(std::make_pair(lc.bucket, lc.slot), uint32_t(cellwords.size())).first;
      cellwords.push_back(tcl_braced_word(base_cell_of(components[i], step)));
    }
    cellof[i] = cell->second;
  }
  const int threads = std::min(3, std::max(1, maxthreads));
#pragma omp parallel for schedule(static, 1) num_threads(threads) if (threads > 1)
  for (int k = 0; k < 3; ++k) {
    LineBuffer lines(out[size_t(k)].get());
    for (size_t i = 0; i < n; ++i) {
      if (k == 0) {
        if (second[i]) continue;
        lines << "ecoChangeCell -inst " << inst[i] << " -cell " << cellwords[cellof[i]];
      } else {
        // The first tier's script pre-places partition 0, the second's partition 1.
        lines << "dbSetIsInstPreplaced " << inst[i] << ((second[i] != 0) == (k == 1) ? " 1" : " 0");
      }
      lines.end_line();
    }
    lines.flush();
  }
  for (OutputFile& o : out)
    if (!o.finish("script")) return -1;
  for (OutputFile& o : out)
    if (!o.commit("script")) return -1;
  return 0;
}

}  // namespace

int save3DInnovuspartitioningtcl(const std::string& base, int step, const std::function<int(hashref)>& partition) {
  std::vector<hashref> components;
  std::vector<uint8_t> second;
  design[step].components.for_each([&](hashref c, auto&) {
    components.push_back(c);
    second.push_back(partition(c) == 1 ? 1 : 0);
  });
  std::vector<std::string> names;
  return write_partitioning_scripts(base, step, components, second, [&]() -> const std::vector<std::string>* {
    FlatNamer namer{step, {}, {}};
    return namer.append(components, names) ? &names : nullptr;
  });
}

int save3DInnovuspartitioningtcl(const std::string& base, int step, const std::vector<hashref>& components,
                                 const std::vector<std::string>& names, const std::vector<uint8_t>& partition) {
  return write_partitioning_scripts(base, step, components, partition, [&] { return &names; });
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

#include "placement/partitioning/partition_scripts.h"

#include <array>
#include <cstdio>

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

}  // namespace

std::string base_cell_name(const std::string& libcell) { return libcell.substr(0, libcell.find('_')); }

int save3DInnovuspartitioningtcl(const std::string& base, int step, const std::function<int(hashref)>& partition) {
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
  FILE* eco = out[0].get();
  FILE* tier0 = out[1].get();
  FILE* tier1 = out[2].get();
  FlatNameMemo memo;
  std::string name;
  bool ok = true;
  design[step].components.for_each([&](hashref c, auto&) {
    if (!ok) return;
    if (get_component_flat_module_hierarchy_name(c, name, step, nullptr, memo) != 1) {
      ok = false;
      return;
    }
    const std::string inst = tcl_braced_word(name);
    if (partition(c) == 1) {
      fprintf(tier0, "dbSetIsInstPreplaced %s 1\n", inst.c_str());
      fprintf(tier1, "dbSetIsInstPreplaced %s 0\n", inst.c_str());
    } else {
      fprintf(eco, "ecoChangeCell -inst %s -cell %s\n", inst.c_str(), tcl_braced_word(base_cell_of(c, step)).c_str());
      fprintf(tier0, "dbSetIsInstPreplaced %s 0\n", inst.c_str());
      fprintf(tier1, "dbSetIsInstPreplaced %s 1\n", inst.c_str());
    }
  });
  // Nothing replaces a target until all three are written.
  if (!ok) return -1;
  for (OutputFile& o : out)
    if (!o.finish("script")) return -1;
  for (OutputFile& o : out)
    if (!o.commit("script")) return -1;
  return 0;
}

int save3DInnovustierassignmenttcl(const std::string& path, int step) {
  return write_script_or_warn(
      path, "output 3D Innovus Partitioning TCL scripts",
      [&](FILE* f) {
        FlatNameMemo memo;
        std::string name;
        bool ok = true;
        design[step].components.for_each([&](hashref c, auto&) {
          if (!ok) return;
          if (get_component_flat_module_hierarchy_name(c, name, step, nullptr, memo) != 1) {
            ok = false;
            return;
          }
          if (component_tier(c) == 1)
            fprintf(f, "ecoChangeCell -inst %s -cell %s\n", tcl_braced_word(name).c_str(),
                    tcl_braced_word(base_cell_of(c, step)).c_str());
        });
        return ok;
      },
      false);
}

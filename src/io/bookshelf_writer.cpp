#include "io/bookshelf_writer.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>

#include "io/def_reader.h"
#include "io/def_writer.h"
#include "io/file_banner.h"
#include "io/output_file.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_queries.h"
#include "netlist/design/core_sides.h"
#include "netlist/design/design_state.h"
#include "netlist/design/pin_layers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/netlist_names.h"
#include "shell/messages.h"

namespace {

long long dbu(double microns) { return std::llround(double(unitvalue) * microns); }

char direction_letter(int direction) {
  switch (direction) {
    case 1: return 'I';
    case 2: return 'O';
    case 3: return 'Z';
    default: return 'U';
  }
}

std::string port_name(std::string name) {
  replace_busexpansion(name, 0);
  return name;
}

// The comment line and the pin line of one component pin of a net.
bool write_pin(FILE* f, hashref c, int libpin, int step, std::string& name) {
  if (!component_def_name(c, step, name)) return false;
  const ComponentRec& r = design[step].components[c];
  const libcell_record& cell = library.libhash[r.libcell];
  std::string pin;
  int direction = 0;
  if (libpin >= 0 && size_t(libpin) < cell.pins.size()) {
    pin = cell.pins[size_t(libpin)].name;
    direction = cell.pins[size_t(libpin)].direction;
  }
  double x = 0, y = 0;
  get_pin_shapes_min_coordinates(r.libcell.bucket, r.libcell.slot, libpin, &x, &y);
  if (x == DBL_MAX || y == DBL_MAX) x = y = 0;  // a pin without shapes sits at the cell's corner
  fprintf(f, "# %s %s : %.3f %.3f\n", name.c_str(), pin.c_str(), x, y);
  fprintf(f, "%s %c : %.3f %.3f\n", name.c_str(), direction_letter(direction), x, y);
  return true;
}

}  // namespace

int saveBOOKSHELF(const std::string& base, int step) {
  static const char* const suffixes[6] = {".aux", ".nodes", ".nets", ".wts", ".pl", ".scl"};
  OutputFile files[6];
  for (int k = 0; k < 6; ++k) {
    if (!files[k].open(base + suffixes[k])) {
      print_error("ERROR: Unable to save BOOKSHELF file set %s.\n", base.c_str());
      return -1;
    }
  }
  FILE *aux = files[0].get(), *nodes = files[1].get(), *nets = files[2].get(), *wts = files[3].get(),
       *pl = files[4].get(), *scl = files[5].get();
  for (const OutputFile& f : files) {
    savetclheader(f.get(), step);
    fprintf(f.get(), "\n# UNITS DISTANCE MICRONS %lu\n\n", (unsigned long)unitvalue);
  }
  fprintf(aux, "RowBasedPlacement : %s.nodes %s.nets %s.wts %s.pl %s.scl\n\n", base.c_str(), base.c_str(),
          base.c_str(), base.c_str(), base.c_str());

  const DesignStep& d = design[step];
  fprintf(scl, "NumRows : %lu\n\n", (unsigned long)rownum(step));
  for (uint64_t r = 0; r < rownum(step); ++r) {
    const defrows_record& row = d.rows[r];
    double sw = 0, sh = 0;
    lefsite_getsite(row.site.c_str(), &sw, &sh);
    const int orientation = r < rows[step].size() ? rows[step][r].orientation : 0;
    fprintf(scl, "CoreRow Horizontal\n Coordinate   : %lld\n Height       : %lld\n Sitewidth    : %lld\n"
                 " Sitespacing  : %lld\n Siteorient   : %s\n Sitesymmetry : Y\n SubrowOrigin : %lld Numsites : %lld\nEnd\n",
            dbu(row.y), dbu(sh), dbu(sw), dbu(sw), def_orientation_words[orientation & 7], dbu(row.x),
            sw > 0 ? std::llround(row.width / sw) : 0LL);
  }

  const std::vector<ModulePortEntry>& ports = moduleports_of_record(step);
  const uint64_t placed = get_total_placed_components(step);
  fprintf(nodes, "NumNodes : %lu\nNumTerminals : %lu\n", (unsigned long)(placed + ports.size()),
          (unsigned long)ports.size());
  const plmodule_record* pm = plmodules_built(step) ? &plmodule(step, moduleportspmhash[step]) : nullptr;
  const bool positions = pm && !pm->portpinx.empty() && !pm->portpiny.empty();
  for (size_t p = 0; p < ports.size(); ++p) {
    const std::string name = port_name(ports[p].name);
    fprintf(nodes, "%s terminal\n", name.c_str());
    fprintf(wts, "%s 1\n", name.c_str());
    if (!positions || p >= pm->portpinx.size()) {
      fprintf(pl, "%s : \n", name.c_str());
      continue;
    }
    const double x = pm->portpinx[p], y = pm->portpiny[p];
    switch (pm->portpinside[p]) {
      case SIDE_WEST: fprintf(pl, "%s %lld %lld : E\n", name.c_str(), dbu(x), dbu(y - pinsize[1] / 2)); break;
      case SIDE_EAST: fprintf(pl, "%s %lld %lld : W\n", name.c_str(), dbu(x), dbu(y - pinsize[1] / 2)); break;
      case SIDE_SOUTH: fprintf(pl, "%s %lld %lld : N\n", name.c_str(), dbu(x - pinsize[0] / 2), dbu(y)); break;
      default: fprintf(pl, "%s %lld %lld : S\n", name.c_str(), dbu(x - pinsize[0] / 2), dbu(y)); break;
    }
  }
  int rc = 0;
  std::string name;
  d.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
    if (rc != 0 || !(cc_component_state(step, c) & 1)) return;
    if (!component_def_name(c, step, name)) {
      rc = -1;
      return;
    }
    const libcell_record& cell = library.libhash[sl.rec.libcell];
    fprintf(nodes, "%s %lld %lld : X Y\n", name.c_str(), dbu(cell.width), dbu(cell.height));
    fprintf(wts, "%s 1\n", name.c_str());
    fprintf(pl, "%s %lld %lld : %s\n", name.c_str(), dbu(sl.rec.x), dbu(sl.rec.y),
            def_orientation_words[sl.rec.orientation & 7]);
  });
  if (rc != 0) return -1;

  uint64_t pins = 0;
  const uint64_t netcount = get_total_unique_moduleportsccp_cccomponenthashp_nets(step, pins);
  fprintf(nets, "NumNets : %lu\nNumPins : %lu\n", (unsigned long)netcount, (unsigned long)pins);
  for (size_t p = 0; p < ports.size(); ++p) {
    const std::string port = port_name(ports[p].name);
    std::vector<const ccportp_entry*> entries;
    if (moduleportsccp[step] && p < moduleportsccp[step]->size())
      for (const ccportp_entry& e : (*moduleportsccp[step])[p].cc)
        if (e.type == CC_ENTRY_COMPONENT) entries.push_back(&e);
    fprintf(nets, "NetDegree : %lu %s\n%s %c : 0 0\n", (unsigned long)(entries.size() + 1), port.c_str(), port.c_str(),
            direction_letter(ports[p].direction));
    for (const ccportp_entry* e : entries)
      if (!write_pin(nets, e->ref, e->libpin, step, name)) return -1;
    fprintf(nets, "\n");
  }
  std::vector<uint64_t> driven;
  d.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
    if (rc != 0 || !cccomponenthashp[step]) return;
    const std::vector<ccpin_entry>& list = (*cccomponenthashp[step])[c].cc;
    const libcell_record& cell = library.libhash[sl.rec.libcell];
    auto self = [&](const ccpin_entry& e) {
      return e.component == c && e.libpin >= 0 && size_t(e.libpin) < cell.pins.size() &&
             cell.pins[size_t(e.libpin)].direction == LIBPIN_OUTPUT;
    };
    for (size_t i = 0; i < list.size(); ++i) {
      if (!self(list[i])) continue;
      size_t end = i + 1;
      while (end < list.size() && !self(list[end])) ++end;
      fprintf(nets, "\n");
      driven.clear();
      if (get_component_toplevel_pins_to_component_pin(c, list[i].libpin, driven, step) > 0) continue;
      if (!component_def_name(c, step, name)) {
        rc = -1;
        return;
      }
      fprintf(nets, "NetDegree : %lu %s_net_%s\n", (unsigned long)(end - i), name.c_str(),
              port_name(cell.pins[size_t(list[i].libpin)].name).c_str());
      for (size_t k = i; k < end; ++k)
        if (!write_pin(nets, list[k].component, list[k].libpin, step, name)) {
          rc = -1;
          return;
        }
    }
  });
  if (rc != 0) return -1;
  // All six written before any replaces its file: a set is never half old, half new.
  for (OutputFile& f : files)
    if (!f.finish("BOOKSHELF")) return -1;
  for (OutputFile& f : files)
    if (!f.commit("BOOKSHELF")) return -1;
  return 0;
}

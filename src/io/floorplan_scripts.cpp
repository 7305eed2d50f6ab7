#include "io/floorplan_scripts.h"

#include <tcl.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "io/file_banner.h"
#include "io/output_file.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_queries.h"
#include "netlist/design/blockages.h"
#include "netlist/design/core_sides.h"
#include "netlist/design/design_state.h"
#include "netlist/design/fptree.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "shell/messages.h"

namespace {

const char* const orientationwords[8] = {"N", "S", "FN", "FS", "W", "E", "FW", "FE"};

// Every script opens with the banner and the core it was written for; the lists of components
// and blockages add how many components the step has placed.
void header(FILE* f, int step) {
  savetclheader(f, step);
  savecoresummaryheader(f, step);
}

void list_header(FILE* f, int step) {
  header(f, step);
  fprintf(f, "# %lu Placed Components \n", (unsigned long)get_total_placed_components(step));
  fprintf(f, "###############################################################\n");
}

}  // namespace

namespace {
thread_local std::string unwritable;
}  // namespace

const std::string& unwritable_file_warning() { return unwritable; }

int write_script_or_warn(const std::string& file, const char* purpose, const std::function<bool(FILE*)>& body,
                         bool warn) {
  unwritable.clear();
  OutputFile out;
  if (!out.open(file)) {
    if (warn) {
      unwritable = formatted_text("WARNING: Unable to create file %s, to %s.", file.c_str(), purpose);
      print_warning("%s\n", unwritable.c_str());
    } else
      print_error("ERROR: Unable to create file %s, to %s.\n", file.c_str(), purpose);
    return -1;
  }
  if (!body(out.get())) {
    out.discard();
    return -1;
  }
  return out.commit("script") ? 0 : -1;
}

int write_script(const std::string& file, const char* purpose, const std::function<void(FILE*)>& body) {
  return write_script_or_warn(
      file, purpose,
      [&](FILE* f) {
        body(f);
        return true;
      },
      false);
}

std::string tcl_list(const std::vector<std::string>& words) {
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  Tcl_IncrRefCount(list);
  for (const std::string& w : words) Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(w.data(), int(w.size())));
  std::string out = Tcl_GetString(list);
  Tcl_DecrRefCount(list);
  return out;
}

std::string tcl_list_element(const std::string& text) { return tcl_list({text}); }

std::string tcl_braced_word(const std::string& name) {
  // Braces hold a name without braces of its own as it is, as long as no backslash of it ends
  // the name or escapes a newline (escaped instance names such as "\\u1.x" are common); the
  // list quoting is asked only for the others.
  bool braces = name.find_first_of("{}") == std::string::npos;
  for (size_t k = name.find('\\'); braces && k != std::string::npos; k = name.find('\\', k + 1))
    braces = k + 1 < name.size() && name[k + 1] != '\n';
  if (braces) return "{" + name + "}";
  return tcl_list_element(name);
}

// Inside braces Tcl counts only the braces that no backslash escapes, and the list quoting
// escapes every brace it does not balance: the list always fits in one pair.
std::string tcl_braced_list(const std::vector<std::string>& words, bool pad) {
  const char* blank = pad ? " " : "";
  return std::string("{") + blank + tcl_list(words) + blank + "}";
}

std::string port_command_name(const std::string& stored) {
  if (!stored.empty() && stored[0] == '\\') return stored;
  const size_t bar = stored.rfind('|');
  if (bar == std::string::npos) return stored;
  return stored.substr(0, bar) + "[" + stored.substr(bar + 1) + "]";
}

int savefixedcomponentsplacementtcl(const std::string& file, int step) {
  return write_script(file, "Save the Fixed Components Placement", [&](FILE* f) {
    list_header(f, step);
    for (const plfixedcomponents_record& c : plfixedcomponents[step]) {
      const ComponentRec& r = design[step].components[c.component];
      const int o = r.orientation >= 0 && r.orientation < 8 ? r.orientation : 0;
      fprintf(f, "set_component_fixed_constraint -coordinate {%.3f %.3f} -orientation %s %s\n", r.x, r.y,
              orientationwords[o], tcl_list_element(design[step].components.name(c.component)).c_str());
    }
  });
}

int saveplacementblockagestcl(const std::string& file, int step) {
  return write_script(file, "Save the Placement Blockages", [&](FILE* f) {
    list_header(f, step);
    for (const plblockages_record& b : plblockages[step])
      fprintf(f, "create_placement_blockage -bbox {%.3f %.3f %.3f %.3f} -name %s\n", b.x, b.y, b.x + b.width,
              b.y + b.height, tcl_list_element(b.name).c_str());
  });
}

int savetopleveliopintcl(const std::string& file, int step) {
  static const char* const sidenames[4] = {"West", "South", "East", "North"};
  const std::vector<ModulePortEntry>& ports = moduleports_of_record(step);
  return write_script(file, "output the Cell Top-Level I/O Pin Placement", [&](FILE* f) {
    savetclheader(f, step);
    for (int s = 0; s < 4; ++s)
      for (const coresides_record& r : coresides[step][s]) {
        if (r.port >= ports.size()) continue;
        const double x = s == SIDE_WEST ? 0.0 : s == SIDE_EAST ? dieareax[step] : r.offset;
        const double y = s == SIDE_SOUTH ? dieareay[step] : s == SIDE_NORTH ? 0.0 : r.offset;
        fprintf(f, "set_port_location -coordinate {%.3f %.3f} %s\n", x, y,
                tcl_list_element(port_command_name(ports[r.port].name)).c_str());
        fprintf(f, "# Side: %s, Offset: %.3f\n", sidenames[s], r.offset);
      }
  });
}

int savefloorplantcl(const std::string& file, int step) {
  const DesignStep& d = design[step];
  return write_script(file, "Save the Floorplan", [&](FILE* f) {
    header(f, step);
    fprintf(f, "set_floorplan_mode_type %d\n", fphierarchymode);
    fprintf(f, "set_floorplan_first_cut_method_type %d\n", fpfirstcutmethodtype);
    fprintf(f, "set_floorplan_flat_mode_cut_method_type %d\n", fpflatmodecutmethodtype);
    std::string list;
    for (hashref m : userdefinedfpmodules) list += (list.empty() ? "" : " ") + tcl_list_element(d.modules.name(m));
    fprintf(f, "set_floorplan_modules %s\n", tcl_list_element(list).c_str());
    // The exact core and offsets: the die follows from them.
    fprintf(f, "initialise_floorplan -corewidth %.6f -coreheight %.6f -dietocoreoffset {%.6f %.6f} -exactcore\n",
            coreareax[step], coreareay[step], corexoffset[step], coreyoffset[step]);
    // Floorplan flags, parents before their children: initialise_floorplan leaves every module
    // off, and turning a module on turns everything below it on, so each toggle line sets the
    // flag a module must end with.
    std::function<void(hashref)> walk = [&](hashref m) {
      const char current = m == d.topmodule ? 0 : 1;
      for (hashref s : d.modules[m].submodules) {
        if (d.modules[s].physicalcontainer) continue;
        const char wanted = plmodule(step, s).floorplanmodule;
        if (wanted != current) fprintf(f, "toggle_floorplan_module %s\n", tcl_list_element(d.modules.name(s)).c_str());
        if (wanted == 1) walk(s);
      }
    };
    walk(d.topmodule);
    // The cut turns and subtree exchanges made since the build (by hand or by the optimiser).
    for (const auto& e : fptree_edits_since_build())
      fprintf(f, "%s %lu\n", e.first == 1 ? "eco_FP_swap_node_children" : "eco_FP_swap_cut_type",
              (unsigned long)e.second);
    d.modules.for_each([&](hashref m, auto& sl) {
      const plmodule_record& p = plmodule(step, m);
      if (p.floorplanmodule == 1 && (p.width != 0.0 || p.height != 0.0))
        fprintf(f, "# Module %s: (%.3f, %.3f)-(%.3f, %.3f)\n", sl.name.c_str(), p.x, p.y, p.width, p.height);
    });
  });
}

int savecomponentsplacementtcl(const std::string& file, int step) {
  return write_script(file, "Save the Components Placement", [&](FILE* f) {
    list_header(f, step);
    if (!cccomponenthash_exists(step)) return;
    const DesignStep& d = design[step];
    d.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
      // Fixed components come back through their own script: set_component_location would
      // leave them merely placed.
      if (!(cc_component_state(step, c) & CC_PLACED) || find_plfixedcomponent(c, step) >= 0) return;
      const ComponentRec& r = sl.rec;
      const int o = r.orientation >= 0 && r.orientation < 8 ? r.orientation : 0;
      // The stored corner, which is what set_component_location stores; 18 decimals read back
      // to the same double.
      fprintf(f, "set_component_location -coordinate {%.18f %.18f} -orientation %s %s\n", r.x, r.y,
              orientationwords[o], tcl_list_element(sl.name).c_str());
    });
  });
}

int savedontclustercomponentstcl(const std::string& file, int step) {
  return write_script(file, "Save the Don't Cluster Components", [&](FILE* f) {
    list_header(f, step);
    for (hashref c : pldontclustercomponents[step])
      fprintf(f, "set_component_dont_cluster_constraint %s\n",
              tcl_list_element(design[step].components.name(c)).c_str());
  });
}

int saverowcontentstcl(const std::string& file, int step) {
  return write_script(file, "Save the Components Row Placement", [&](FILE* f) {
    list_header(f, step);
    const DesignStep& d = design[step];
    const std::vector<rows_record>& rs = rows[step];
    for (size_t r = 0; r < rs.size(); ++r)
      for (const rows_element_record& e : rs[r].elements)
        if (e.kind == ROWELEMENT_COMPONENT)
          fprintf(f, "set_component_row_location -row %lu -offset %.3f %s\n", (unsigned long)r, e.x,
                  tcl_list_element(d.components.name(hashref{e.bucket, e.slot})).c_str());
  });
}

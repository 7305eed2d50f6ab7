#include "io/design_directory.h"

#include <sys/stat.h>
#include <unistd.h>
#include <tcl.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "io/file_banner.h"
#include "io/mapped_file.h"
#include "io/floorplan_scripts.h"
#include "io/replay_files.h"
#include "netlist/design/design_state.h"
#include "netlist/design/fptree.h"
#include "netlist/design/pin_layers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/parse_tables.h"
#include "shell/messages.h"
#include "timing/library/liberty_commands.h"
#include "timing/library/liberty_loader.h"

namespace {

const char* const STATE = "state.0";
const char* const SOURCEFILES = "sourcefiles.1";
const char* const FLOORPLAN = "floorplan.2";
const char* const FIXED = "floorplan.2.fixed";
const char* const DONTCLUSTER = "floorplan.2.dontcluster";
const char* const BLOCKAGES = "floorplan.2.blockages";
const char* const IOPINS = "io.3";
const char* const CELLGROUPS = "cellgroups.4";
const char* const CELLGROUPPARAMETERS = "cellgroups.4.parameters";
const char* const CELLGROUPPLACEMENT = "cellgroups.4.placement";
const char* const COMPONENTS = "components.5";
const char* const ROWCONTENTS = "rowcontents.6";

// The shortest decimal that reads back to the same double.
std::string exact_decimal(double v) {
  char text[40];
  for (int digits = 1; digits <= 17; ++digits) {
    snprintf(text, sizeof text, "%.*g", digits, v);
    if (std::strtod(text, nullptr) == v) break;
  }
  return text;
}

// One of the directory's own files; false after its ERROR line.
template <class Body>
bool write_file(const std::string& path, Body body) {
  return write_script(path, "Save the Design", body) == 0;
}

void write_state(FILE* f, int step) {
  savetclheader(f, step);
  const placement_state_vector v = get_placement_state_vector(step);
  fprintf(f, "set_placementstate %d {%d %d %d %d %d}\n", placementstate[step], v[0], v[1], v[2], v[3], v[4]);
}

void write_sourcefiles(FILE* f, int step) {
  savetclheader(f, step);
  // load_lef reads each element of its list as a list whose first word is the file.
  std::vector<std::string> lefs;
  for (const std::string& name : leffilenames)
    if (!name.empty()) lefs.push_back(tcl_list_element(name));
  fprintf(f, "load_lef %s\n\n", tcl_list_element(tcl_list(lefs)).c_str());
  if (libloaded == 1) {
    Tcl_Obj* lib = build_liberty_reload_command();
    if (lib) {
      Tcl_IncrRefCount(lib);
      fputs(Tcl_GetString(lib), f);
      Tcl_DecrRefCount(lib);
    }
  }
  fprintf(f, "load_verilog %s\n\n", tcl_list_element(verilogfilenames[step]).c_str());
}

// True when initialise_floorplan, which rounds the core to whole sites and rows and the offsets
// to sites, gives back exactly this core: then the three decimals of the usual line do.
bool core_rounds_back(int step) {
  double sw = 0, sh = 0;
  if (!lefsite_getsite(plsitename.c_str(), &sw, &sh) || !(sw > 0.002) || !(sh > 0.002)) return false;
  auto whole = [](double v, double unit) { return std::round(v / unit) * unit == v; };
  return whole(coreareax[step], sw) && whole(coreareay[step], sh) && whole(corexoffset[step], sw) &&
         whole(coreyoffset[step], sh) && dieareax[step] == 2 * corexoffset[step] + coreareax[step] &&
         dieareay[step] == 2 * coreyoffset[step] + coreareay[step];
}

void write_floorplan(FILE* f, int step) {
  savetclheader(f, step);
  // A design saved before its floorplan has none to replay: initialise_floorplan would refuse a
  // core of no size and stop the load.
  if (floorplan_exists(step) && core_rounds_back(step)) {
    fprintf(f, "initialise_floorplan -corewidth %.3f -coreheight %.3f -dietocoreoffset {%.3f %.3f}\n\n",
            coreareax[step], coreareay[step], corexoffset[step], coreyoffset[step]);
  } else if (floorplan_exists(step)) {
    // A core that is no whole number of sites (one read from DEF) is kept as it is.
    fprintf(f, "initialise_floorplan -corewidth %s -coreheight %s -dietocoreoffset {%s %s} -exactcore\n\n",
            exact_decimal(coreareax[step]).c_str(), exact_decimal(coreareay[step]).c_str(),
            exact_decimal(corexoffset[step]).c_str(), exact_decimal(coreyoffset[step]).c_str());
  }
  if (!scanpinnames.empty())
    fprintf(f, "set_specialpinnames %s\n\n", tcl_list_element(tcl_list(scanpinnames)).c_str());
  if (plionamesinleffile == 1) {
    fprintf(f, "set_toplevelpinlayers %s\n", tcl_list_element(tcl_list({pinlayernameh, pinlayernamev})).c_str());
    fprintf(f, "set_pitchmultipliers {%d %d}\n\n", pitchmultiplier[0], pitchmultiplier[1]);
  }
}

bool has_cellgroups(int step) {
  if (!plmodules_built(step)) return false;
  bool found = false;
  design[step].modules.for_each([&](hashref m, auto&) {
    if (!plmodule(step, m).cellgroups.empty()) found = true;
  });
  return found;
}

// An optional file of an earlier save that this save does not write; false after the ERROR
// line when it stays.
bool remove_stale(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (!ec) return true;
  print_error("ERROR: Unable to remove File %s of an earlier Save: %s!\n", path.c_str(), ec.message().c_str());
  return false;
}

cellgroup_files_writer cellgroupswriter = nullptr;

}  // namespace

void set_design_directory_cellgroups_writer(cellgroup_files_writer writer) { cellgroupswriter = writer; }

const std::vector<design_directory_file>& design_directory_files() {
  static const std::vector<design_directory_file> files = {
      {SOURCEFILES, true, false},        {FLOORPLAN, true, false},   {FIXED, true, false},
      {DONTCLUSTER, true, false},        {BLOCKAGES, true, false},   {IOPINS, true, false},
      {CELLGROUPS, false, true},         {CELLGROUPPARAMETERS, false, true},
      {CELLGROUPPLACEMENT, false, true}, {COMPONENTS, false, false}, {ROWCONTENTS, false, false},
      {STATE, true, false}};
  return files;
}

int save_design_directory(const std::string& dir, int step) {
  // Refusals that need nothing written come first, so that they leave the directory as it was.
  if (verilogfilenames[step].empty()) {
    print_error("ERROR: The Design of the Current Flow Step was not read from a VERILOG Netlist. Please save it with "
                "save_def.\n");
    return -1;
  }
  const bool groups = has_cellgroups(step);
  if (groups && !cellgroupswriter) {
    print_error("ERROR: Saving Cell Groups in a Design Directory is not yet available.\n");
    return -1;
  }
  if (mkdir(dir.c_str(), 0775) != 0) {
    const int e = errno;
    struct stat st {};
    if (e != EEXIST || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      print_error("ERROR: Directory %s produces System Error: %s!\n", dir.c_str(),
                  strerror(e == EEXIST ? ENOTDIR : e));
      print_error("ERROR: Unable to Save Design.\n");
      return -1;
    }
  }
  auto path = [&](const char* name) { return dir + "/" + name; };
  if (!write_file(path(STATE), [&](FILE* f) { write_state(f, step); }) ||
      !write_file(path(SOURCEFILES), [&](FILE* f) { write_sourcefiles(f, step); }) ||
      !write_file(path(FLOORPLAN), [&](FILE* f) { write_floorplan(f, step); }))
    return -1;
  if (savefixedcomponentsplacementtcl(path(FIXED), step) != 0 ||
      savedontclustercomponentstcl(path(DONTCLUSTER), step) != 0 ||
      saveplacementblockagestcl(path(BLOCKAGES), step) != 0 || savetopleveliopintcl(path(IOPINS), step) != 0)
    return -1;
  if (groups) {
    if (cellgroupswriter(path(CELLGROUPS), path(CELLGROUPPARAMETERS), path(CELLGROUPPLACEMENT), step) != 0) return -1;
  } else {
    for (const char* name : {CELLGROUPS, CELLGROUPPARAMETERS, CELLGROUPPLACEMENT})
      if (!remove_stale(path(name))) return -1;
  }
  if (placementstate[step] != PLACEMENT_NODATA) {
    if (savecomponentsplacementtcl(path(COMPONENTS), step) != 0) return -1;
  } else if (!remove_stale(path(COMPONENTS))) {
    return -1;
  }
  if (!rows[step].empty()) {
    if (saverowcontentstcl(path(ROWCONTENTS), step) != 0) return -1;
  } else if (!remove_stale(path(ROWCONTENTS))) {
    return -1;
  }
  return 0;
}

int load_design_directory(Tcl_Interp* interp, const std::string& dir) {
  for (const design_directory_file& file : design_directory_files()) {
    const std::string path = dir + "/" + file.name;
    if (!file.required && access(path.c_str(), R_OK) != 0) continue;
    // What the files before the failing one loaded stays, for the user to look at.
    const bool loaded = file.whole ? load_replay_file(interp, path, currentflowstep) == TCL_OK
                                   : check_regular_file(path) && Tcl_EvalFile(interp, path.c_str()) == TCL_OK;
    if (!loaded) {
      print_error("ERROR: TCL Error with Design File %s\n", path.c_str());
      return TCL_ERROR;
    }
  }
  print_info("INFO: Loading Design Complete.\n");
  return TCL_OK;
}

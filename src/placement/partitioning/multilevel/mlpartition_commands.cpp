// `mlpartition`: the checks of the design and the switches, the preparation every partitioner
// needs (a floorplan, placed pins, the mlobject connectivity), and the run of the own
// partitioner or of an outside one.
#include <omp.h>
#include <tcl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "netlist/design/design_guards.h"
#include "netlist/tables/flow_step.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/floorplan/default_floorplan.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlobjects/mlobjects_build.h"
#include "placement/partitioning/mlpartitions.h"
#include "placement/partitioning/multilevel/mlpartition_run.h"
#include "placement/partitioning/outside/outside_parameters.h"
#include "placement/partitioning/outside/partitioner_runs.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

const char* const MLPARTITIONUSAGE =
    "-partitions <partitionsnumber> \n?-tool <ORVEL | hMETIS | khMETIS | KaHyPar | KaHyParMT | PaToH | "
    "Nod2Vec_kmeans> | TritonPart? \n?-level <level> ? \n?-verbose? \n?-performance? \n?-effort < low | normal | high "
    "| ultra | custom >? \n?-toplevelonly?";

// The outside partitioners: the keywords that select one, its printed name, the variables that
// must name its programs, where the partition count goes and its run.
struct outside_partitioner {
  std::vector<const char*> keywords;
  const char* name;
  std::vector<const char*> variables;
  int* partitions;
  int (*run)(int fs);
};

const std::vector<outside_partitioner>& outside_partitioners() {
  static const std::vector<outside_partitioner> table = {
      {{"hMETIS"}, "hMETIS", {"HMETIS_EXECUTABLE_PATH"}, &hmetispartitionsnumber, call_hmetis},
      {{"TritonPart"}, "TritonPart", {"TRITONPART_EXECUTABLE_PATH"}, &hmetispartitionsnumber, call_triton_part},
      {{"khMETIS"}, "khMETIS", {"KHMETIS_EXECUTABLE_PATH"}, &kmetispartitionsnumber, call_kmetis},
      {{"KaHyPar"}, "KaHyPar", {"KAHYPAR_EXECUTABLE_PATH"}, &kahyparpartitionsnumber, call_kahypar},
      {{"KaHyParMT"}, "KaHyParMT", {"MTKAHYPAR_EXECUTABLE_PATH"}, &kahyparMTpartitionsnumber, call_mtkahypar},
      {{"PaToH"}, "PaToH", {"PATOH_EXECUTABLE_PATH"}, &patohpartitionsnumber, call_patoh},
      // Node2Vec_kmeans is the name spelt right; the other spelling stays for the scripts that use it.
      {{"Nod2Vec_kmeans", "Node2Vec_kmeans"},
       "Nod2Vec_kmeans",
       {"NODE2VEC_EXECUTABLE_PATH", "KMEANS_EXECUTABLE_PATH"},
       &Kmeansclustersnumber,
       call_Node2Vec},
  };
  return table;
}

int run_outside(const outside_partitioner& tool, int k, int fs) {
  printf("Multi-Level Partitioning tool type set to %s\n", tool.name);
  for (const char* variable : tool.variables) {
    const char* value = std::getenv(variable);
    if (!value || !*value) {
      print_error("ERROR: Environment variable %s is not set\n", variable);
      return TCL_ERROR;
    }
  }
  *tool.partitions = k;
  // A run that fails has said why in red and kept the step's mlclusters: the command fails too.
  return tool.run(fs) == TCL_OK ? TCL_OK : TCL_ERROR;
}

int mlpartition_run_TCL(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, MLPARTITIONUSAGE);
  if (!args.count_between(3, 8)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int fs = currentflowstep;
  // The preparation stays, whatever a later check says.
  // A floorplan that cannot be made fails the command with its line.
  if (!ensure_default_floorplan(interp)) return TCL_ERROR;
  if (!mlobjectsCCs[fs].built) {
    if (extract_mlobjectsCCs_dependencies(fs) == -1) return TCL_ERROR;
    const double start = omp_get_wtime();
    if (!create_mlobjectsCCs(fs)) return TCL_ERROR;
    print_info("INFO: MlobjectsCCs are extracted successfully in %lf seconds\n", omp_get_wtime() - start);
  }
  const int last = objc - 1;
  const int partitionsat = args.find("-partitions");
  if (partitionsat == 0 || partitionsat == last) return args.usage(), TCL_ERROR;
  int k = 0;
  if (read_number(args.obj(partitionsat + 1), k) != number_read::ok) {
    print_error("ERROR: TCL Error reading partitions number parameter\n");
    return TCL_ERROR;
  }
  const int levels = mlobjects_levels(fs);
  int level = levels - 1;
  const int levelat = args.find("-level");
  const bool toplevelonly = args.has("-toplevelonly");
  if (toplevelonly && levelat > 0) {
    print_error("ERROR: TCL Error reading partitioning level! Either select level using -level argument or use "
                "-toplevelonly to select the top mlclustering level\n");
    return TCL_ERROR;
  }
  if (levelat > 0) {
    if (levelat == last) return args.usage(), TCL_ERROR;
    if (read_number(args.obj(levelat + 1), level) != number_read::ok) {
      print_error("ERROR: TCL Error reading level number parameter\n");
      return TCL_ERROR;
    }
    if (level < 0 || level >= levels) {
      print_error("ERROR: Level must be lower than %lu\n", (unsigned long)levels);
      return TCL_ERROR;
    }
  }
  int effort = EFFORT_NORMAL;
  const int effortat = args.find("-effort");
  if (effortat == 0) {
    printf("Multi-Level Partitioning effort type set to normal\n");
  } else {
    if (effortat == last) return args.usage(), TCL_ERROR;
    const std::string word = args.word(effortat + 1);
    static const char* const efforts[] = {"low", "normal", "high", "ultra", "custom"};
    effort = -1;
    for (int e = 0; e < 5; ++e)
      if (word == efforts[e]) effort = e;
    if (effort < 0) {
      print_error("ERROR: TCL Error reading effort value parameter\n");
      return TCL_ERROR;
    }
    printf("Multi-Level Partitioning effort type set to %s\n", word.c_str());
  }
  if (k < 2) {
    print_error("ERROR: Invalid partitions number!\n");
    return TCL_ERROR;
  }
  // Before any partitioner sizes its tables by k or hands k on.
  if (!level0_holds_partitions(k, fs)) return TCL_ERROR;
  // The type may have changed since the graph was extracted: the partitioner reads the sides
  // the type names, and a graph made for another type lacks them or means something else.
  if (!check_mlobjectsCCs_predecessors(fs)) return TCL_ERROR;
  if (mlpartitions_exist(fs)) {
    print_error("ERROR: Multi-Level Partitions already exist!\n");
    return TCL_ERROR;
  }
  const int toolat = args.find("-tool");
  if (toolat > 0) {
    if (toolat == last) return args.usage(), TCL_ERROR;
    const std::string word = args.word(toolat + 1);
    if (word != "ORVEL") {
      for (const outside_partitioner& tool : outside_partitioners())
        for (const char* keyword : tool.keywords)
          if (word == keyword) return run_outside(tool, k, fs);
      print_error("ERROR: TCL Error reading tool value parameter\n");
      return TCL_ERROR;
    }
  }
  printf("Multi-Level Partitioning tool type set to %s\n", "Orvel");
  return run_orvel_mlpartitioning(k, level, toplevelonly || levelat > 0, args.has("-verbose") ? 1 : 0,
                                  args.has("-performance") ? 1 : 0, effort, fs);
}

// A run that printed an ERROR line (a graph whose lookup missed a name, a step that found no
// mlpartitions to refine) did not partition the design, whatever its steps answered.
int mlpartition_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const uint64_t errors = error_lines_printed();
  const int status = mlpartition_run_TCL(interp, objc, objv);
  return error_lines_printed() == errors ? status : TCL_ERROR;
}

const CommandRegistrar registrar({
    {"mlpartition", mlpartition_TCL},
});

}  // namespace

// extract_multi_level_ports_hiearchy and save_multilevel_verilog: the multi-level port hierarchy
// of the current flow step, and the hierarchical Verilog written from it.
#include <omp.h>
#include <tcl.h>

#include <string>

#include "io/output_file.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/design_checks.h"
#include "netlist/tables/design_tables.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlcluster_ports.h"
#include "placement/clustering/mlcluster_verilog.h"
#include "placement/clustering/mlclusters.h"
#include "placement/quadratic/qp_index.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

// The build with what it needs: the top module's port tables and its unconnected ports. False
// after the ERROR line when the pins carry no owners.
bool build_port_hierarchy(int verbose, int fs) {
  if (globalcrossreferencing != 1) {
    print_error("ERROR: Unable to extract Multi-Level ports hierarchy as the globalcrossreferencing variable is set "
                "to 0.\n");
    return false;
  }
  if (moduleportspmhash[fs].none()) moduleportspmhash[fs] = design[fs].topmodule;
  if (!moduleportsccp[fs]) extract_moduleportsp_connected_components(design[fs].topmodule, fs);
  if (unconnectedmoduleportsstate[fs] != 3) create_unconnectedmoduleports(3, 0, fs);
  const double start = omp_get_wtime();
  create_multilevelgatepinhash(verbose, fs);
  print_success("INFO: Multi-Level Ports created successfully\n");
  print_report("REPORT: CPU Time = %.3f sec\n", omp_get_wtime() - start);
  return true;
}

int extract_multi_level_ports_hiearchy_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-verbose");
  if (!args.count_between(1, 2)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (!componentmllookuphash[fs] && !componentclusterindexhash) {
    print_error("ERROR: No Multi-Level Clusters or Structural clusters exists to extract new hierarchy.\n");
    return TCL_ERROR;
  }
  return build_port_hierarchy(args.has("-verbose") ? 1 : 0, fs) ? TCL_OK : TCL_ERROR;
}

int save_multilevel_verilog_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-file <filename> ?-topmodulefirst?");
  if (!args.count_between(3, 4)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (mlclusters[fs].empty()) {
    print_error("ERROR: Multi-Level Clusters do NOT exist! Cannot Save Multi-Level Clusters.\n");
    return TCL_ERROR;
  }
  const int at = args.find("-file");
  if (at == 0) {
    print_error("ERROR: No -file parameter found.\n");
    args.usage();
    return TCL_ERROR;
  }
  if (at + 1 >= args.count()) {
    print_error("ERROR: No file name found.\n");
    args.usage();
    return TCL_ERROR;
  }
  const std::string path = args.word(at + 1);
  const bool topfirst = args.has("-topmodulefirst");
  if (!multilevelgatepinhash[fs] && !build_port_hierarchy(0, fs)) return TCL_ERROR;
  if (!check_multilevel_verilog_names(fs)) return TCL_ERROR;
  const double start = omp_get_wtime();
  OutputFile out;
  if (!out.open(path)) {
    print_error("ERROR: unable to create requested file %s\n", path.c_str());
    return TCL_ERROR;
  }
  FILE* f = out.get();
  const uint64_t n = mlclusters[fs].size();
  if (topfirst) {
    write_topmodule_verilog(f, fs);
    for (uint64_t i = n; i-- > 0;) write_mlcluster_verilog(f, i, fs);
  } else {
    for (uint64_t i = 0; i < n; ++i) write_mlcluster_verilog(f, i, fs);
    write_topmodule_verilog(f, fs);
  }
  if (!out.commit("multi-level Verilog")) return TCL_ERROR;
  print_info("INFO: Saving Multi-Level Verilog Complete.\n");
  print_report("REPORT: CPU Time = %.3f sec\n", omp_get_wtime() - start);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"extract_multi_level_ports_hiearchy", extract_multi_level_ports_hiearchy_TCL},
    {"save_multilevel_verilog", save_multilevel_verilog_TCL},
});

}  // namespace

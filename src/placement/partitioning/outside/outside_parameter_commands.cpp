// The setters of the outside partitioners' options (one table row each) and their reports.
#include <tcl.h>

#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

#include "placement/partitioning/outside/outside_parameters.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/parameter_setters.h"
#include "shell/shell_state.h"
#include "shell/switches.h"

namespace {

// An integer setter; lo and hi bound the accepted values (INT_MIN / INT_MAX: no bound there).
setter_row int_row(const char* name, const char* usage, int* target, int lo, int hi, const char* readerror,
                   const char* rangeerror, const char* confirmation) {
  setter_row r{name, usage, value_type::i32, {target}, {readerror}, {}, confirmation};
  if (lo != INT_MIN || hi != INT_MAX) r.tests.push_back({refuse::outside, double(lo), double(hi), rangeerror});
  return r;  // switch-like words are values here: -1 gets its refusal line
}

setter_row double_row(const char* name, const char* usage, double* target, refuse when, double bound,
                      const char* readerror, const char* rangeerror, const char* confirmation) {
  return setter_row{name, usage, value_type::f64, {target}, {readerror}, {{when, bound, 0, rangeerror}}, confirmation};
}

setter_row flag_row(const char* name, const char* usage, int* target, const char* readerror, const char* rangeerror,
                    const char* confirmation) {
  return int_row(name, usage, target, 0, 1, readerror, rangeerror, confirmation);
}

// The confirmation line named by the value; values without a name are stored silently.
void by_value(const value_list& v, int first, std::initializer_list<const char*> lines) {
  int k = int(v[0]) - first;
  if (k >= 0 && k < int(lines.size())) print_info("%s\n", lines.begin()[k]);
}

setter_row named(setter_row r, void (*lines)(const value_list&)) {
  r.confirmation_by_value = lines;
  return r;
}

// The thread bound is the run-time thread limit.
const char* threads_number_in_range(value_list& v) {
  static std::string refusal;
  if (v[0] >= 0 && v[0] <= maxthreads) return nullptr;
  refusal = formatted_text("ERROR: Invalid Kmeans Threads number value. Should be greater than 0 and lower than %d\n",
                           maxthreads);
  return refusal.c_str();
}

const std::vector<setter_row>& rows() {
  static const std::vector<setter_row> table = [] {
    std::vector<setter_row> t = {
        flag_row("set_hmetis_IO_connections_type", "<0 disabled | 1 enabled (default)>", &hmetisincludeIOconnections,
                 "ERROR: TCL Error reading hMETIS Io connections type.\n",
                 "ERROR: Invalid hMETIS Io connections. Should be 0 or 1\n",
                 "INFO: hMETIS Setting Io connections type to %d.\n"),
        int_row("set_hmetis_UBF", "<UBF (default: 5)>", &hmetisUBF, INT_MIN, INT_MAX,
                "ERROR: TCL Error reading hMETIS UBF.\n", "", "INFO: hMETIS Setting UBF to %d.\n"),
        int_row("set_hmetis_vcycle_iterations", "<vcycle (default: 20)>", &hmetisvcycleiterations, 0, INT_MAX,
                "ERROR: TCL Error reading hMETIS vcycle iterations number.\n",
                "ERROR: Invalid hMETIS vcycle iterations number. Should be greater than 0\n",
                "INFO: hMETIS Setting vcycle iterations number to %d.\n"),
        named(int_row("set_hmetis_clustering_type", "<Ctype (default: 2)>", &hmetisclusteringtype, 1, 5,
                      "ERROR: TCL Error reading hMETIS clustering type.\n",
                      "ERROR: Invalid hMETIS clustering type. Should be 1, 2, 3, 4 or 5\n", ""),
              [](const value_list& v) {
                by_value(v, 1,
                         {"INFO: hMETIS Setting clustering type to Hybrid First Choice.",
                          "INFO: hMETIS Setting clustering type to First Choise.",
                          "INFO: hMETIS Setting clustering type to Greedy First Choice.",
                          "INFO: hMETIS Setting clustering type to Hyper Edge.",
                          "INFO: hMETIS Setting clustering type to Edge."});
              }),
        named(int_row("set_hmetis_partitioning_type", "<Rtype (default: 2)>", &hmetispartitioningtype, 1, 3,
                      "ERROR: TCL Error reading hMETIS partitioning type.\n",
                      "ERROR: Invalid hMETIS partitioning type. Should be 1, 2 or 3\n", ""),
              [](const value_list& v) {
                by_value(v, 1,
                         {"INFO: hMETIS Setting partitioning type to Clasic FM.",
                          "INFO: hMETIS Setting partitioning type to Early Exit FM.",
                          "INFO: hMETIS Setting partitioning type to Greedy FM."});
              }),
        named(int_row("set_hmetis_vcycle_type", "<Vcycle (default: 2)>", &hmetisvcycletype, 0, 3,
                      "ERROR: TCL Error reading hMETIS vcycle type.\n",
                      "ERROR: Invalid hMETIS vcycle type. Should be 0, 1, 2, 3\n", ""),
              [](const value_list& v) {
                by_value(v, 0,
                         {"INFO: hMETIS Setting vcycle type to Not perform.",
                          "INFO: hMETIS Setting vcycle type to Final Solution.",
                          "INFO: hMETIS Setting vcycle type to Bast Solution.",
                          "INFO: hMETIS Setting vcycle type to Every Solution."});
              }),
        named(int_row("set_hmetis_recostruct_type", "<Reconst (default: 0)>", &hmetisrecostracttype, 0, 3,
                      "ERROR: TCL Error reading hMETIS Reconst type.\n",
                      "ERROR: Invalid hMETIS Reconst type. Should be 0, 1, 2, 3\n", ""),
              [](const value_list& v) {
                by_value(v, 0,
                         {"INFO: hMETIS Setting Reconst type to Destroy Hyperedge.",
                          "INFO: hMETIS Setting Reconst type to Reconstruct Hyperedge."});
              }),
        int_row("set_hmetis_debug_level", "<dblvl (default: 32)>", &hmetisdebuglevel, INT_MIN, INT_MAX,
                "ERROR: TCL Error reading hMETIS debug_levele.\n", "", "INFO: hMETIS Setting debug_levele to %d.\n"),

        flag_row("set_kmetis_IO_connections_type", "<0 disabled | 1 enabled (default)>", &kmetisincludeIOconnections,
                 "ERROR: TCL Error reading khMETIS IO connections type.\n",
                 "ERROR: Invalid khMETIS IO connections type. Should be 0 or 1\n",
                 "INFO: khMETIS Setting IO connections type to %d.\n"),
        int_row("set_kmetis_UBF", "<UBF (default: 10)>", &kmetisUBF, INT_MIN, INT_MAX,
                "ERROR: TCL Error reading khMETIS UBF.\n", "", "INFO: khMETIS Setting UBF to %d.\n"),
        int_row("set_kmetis_vcycle_iterations", "<vcycle (default: 20)>", &kmetisvcycleiterations, 0, INT_MAX,
                "ERROR: TCL Error reading khMETIS vcycle iterations number.\n",
                "ERROR: Invalid khMETIS vcycle iterations number. Should be greater than 0\n",
                "INFO: khMETIS Setting vcycle iterations number to %d.\n"),
        named(int_row("set_kmetis_clustering_type", "<Ctype (default: 2)>", &kmetisclusteringtype, 0, 4,
                      "ERROR: TCL Error reading khMETIS clustering type.\n",
                      "ERROR: Invalid khMETIS clustering type. Should be 0, 1, 2, 3 or 4\n", ""),
              [](const value_list& v) {
                by_value(v, 1,
                         {"INFO: khMETIS Setting clustering type to Hybrid First Choice.",
                          "INFO: khMETIS Setting clustering type to First Choise.",
                          "INFO: khMETIS Setting clustering type to Greedy First Choice.",
                          "INFO: khMETIS Setting clustering type to Hyper Edge."});
              }),
        named(int_row("set_kmetis_optimisation_type", "<Otype (default: 1)>", &kmetisotype, 0, 2,
                      "ERROR: TCL Error reading khMETIS Optimisation type.\n",
                      "ERROR: Invalid khMETIS Optimisation type. Should be 0, 1 or 2\n", ""),
              [](const value_list& v) {
                by_value(v, 1,
                         {"INFO: khMETIS Setting Optimisation type to Minimize Cut.",
                          "INFO: khMETIS Setting Optimisation type to Minimize External Edges."});
              }),
        named(int_row("set_kmetis_vcycle_type", "<Vcycle (default: 2)>", &kmetisvcycletype, 0, 3,
                      "ERROR: TCL Error reading khMETIS vcycle type.\n",
                      "ERROR: Invalid khMETIS vcycle type. Should be 0, 1, 2, 3\n", ""),
              [](const value_list& v) {
                by_value(v, 0,
                         {"INFO: khMETIS Setting vcycle type to Not perform.",
                          "INFO: khMETIS Setting vcycle type to Final Solution.",
                          "INFO: khMETIS Setting vcycle type to Bast Solution.",
                          "INFO: khMETIS Setting vcycle type to Every Solution."});
              }),
        int_row("set_kmetis_debug_level", "<dblvl (default: 32)>", &kmetisdebuglevel, INT_MIN, INT_MAX,
                "ERROR: TCL Error reading khMETIS debug_levele.\n", "", "INFO: khMETIS Setting debug_levele to %d.\n"),

        int_row("set_Node2Vec_dimensions", "<dimensions (default: 128)>", &Node2Vecdimensions, 2, INT_MAX,
                "ERROR: TCL Error reading dimensions value.\n",
                "ERROR: Invalid Node2Vec Dimensions Value. Should be greater than 2\n",
                "INFO: Node2Vec Setting Dimensions Value to %d.\n"),
        int_row("set_Node2Vec_walk_length", "<walklength (default: 30)>", &Node2Vecwalklength, 1, INT_MAX,
                "ERROR: TCL Error reading Walklength value.\n",
                "ERROR: Invalid Node2Vec Walklength Value. Should be greater than 0\n",
                "INFO: Node2Vec Setting Walklength Value to %d.\n"),
        int_row("set_Node2Vec_walks_number", "<walksnumber (default: 10)>", &Node2Vecwalksnumber, 1, INT_MAX,
                "ERROR: TCL Error reading Walksnumber value.\n",
                "ERROR: Invalid Node2Vec Walksnumber Value. Should be greater than 1\n",
                "INFO: Node2Vec Setting Walksnumber Value to %d.\n"),
        int_row("set_Node2Vec_optimisation_context_size", "<optimisationsize (default: 10)>", &Node2Vecoptimisationsize,
                1, INT_MAX, "ERROR: TCL Error reading Optimisationsize value.\n",
                "ERROR: Invalid Node2Vec Optimisationsize Value. Should be greater than 1\n",
                "INFO: Node2Vec Setting Optimisationsize Value to %d.\n"),
        double_row("set_Node2Vec_SGD_epochs", "<SGDepochs (default: 0.3)>", &Node2VecSGDepochs, refuse::below, 0.0,
                   "ERROR: TCL Error reading SGDepochs value.\n",
                   "ERROR: Invalid Node2Vec SGDepochs Value. Should be greater than 0\n",
                   "INFO: Node2Vec Setting SGDepochs Value to %lf.\n"),
        int_row("set_Node2Vec_return_hyperparameter", "<returnhyperparameter (default: 1)>",
                &Node2Vecreturnhyperparameter, 1, INT_MAX, "ERROR: TCL Error reading Return hyperparameter value.\n",
                "ERROR: Invalid Node2Vec Return hyperparameter Value. Should be greater than 1\n",
                "INFO: Node2Vec Setting Return hyperparameter Value to %d.\n"),
        int_row("set_Node2Vec_inout_hyperparameter", "<inouthyperparameter (default: 1)>",
                &Node2Vecinouthyperparameter, 1, INT_MAX, "ERROR: TCL Error reading In/Out hyperparameter value.\n",
                "ERROR: Invalid Node2Vec In/Out hyperparameter Value. Should be greater than 1\n",
                "INFO: Node2Vec Setting In/Out hyperparameter Value to %d.\n"),
        flag_row("set_Node2Vec_verbose", "<verbose (default: 1)>", &Node2Vecverbose,
                 "ERROR: TCL Error reading Verbose value.\n", "ERROR: Invalid Node2Vec Verbose Value. Should be 0 or 1\n",
                 "INFO: Node2Vec Setting Verbose Value to %d.\n"),
        flag_row("set_Node2Vec_directed_graph", "<directedgraph (default: 1)>", &Node2Vecdirected,
                 "ERROR: TCL Error reading Directed Graph value.\n",
                 "ERROR: Invalid Node2Vec Directed Graph Value. Should be 0 or 1\n",
                 "INFO: Node2Vec Setting Directed Graph Value to %d.\n"),
        flag_row("set_Node2Vec_weighted_graph", "<weightedgraph (default: 0)>", &Node2Vecweighted,
                 "ERROR: TCL Error reading Weighted Graph value. Should be 0 or 1\n",
                 "ERROR: Invalid Node2Vec Weighted Graph Value.\n",
                 "INFO: Node2Vec Setting Weighted Graph Value to %d.\n"),
        flag_row("set_Node2Vec_report_walks_instead_of_embeddings", "<reportwalksinsteadofembeddings (default: 0)>",
                 &Node2Vecreportwalksinsteadofembeddings,
                 "ERROR: TCL Error reading reportwalksinsteadofembeddings value.\n",
                 "ERROR: Invalid Node2Vec reportwalksinsteadofembeddings Value. Should be 0 or 1\n",
                 "INFO: Node2Vec Setting reportwalksinsteadofembeddings Value to %d.\n"),

        flag_row("set_Kmeans_binary_file", "<binaryfile (default: 0)>", &Kmeansbinaryfile,
                 "ERROR: TCL Error reading Binary file value.\n",
                 "ERROR: Invalid Kmeans Binary file value. Should be 0 or 1\n",
                 "INFO: Kmeans Setting Binary file value to %d.\n"),
        int_row("set_Kmeans_threads_number", "<threadsnumber (default: 8)>", &Kmeansthreadsnum, INT_MIN, INT_MAX,
                "ERROR: TCL Error reading Threads number value.\n", "",
                "INFO: Kmeans Setting Threads number value to %d.\n"),
        flag_row("set_Kmeans_threads", "<threads (default: 1)>", &Kmeansthreads,
                 "ERROR: TCL Error reading Threads  value.\n", "ERROR: Invalid Kmeans Threads  value. Should be 0 or 1\n",
                 "INFO: Kmeans Setting Threads  value to %d.\n"),
        flag_row("set_Kmeans_timingreport", "<timingreport (default: 1)>", &Kmeanstimingreport,
                 "ERROR: TCL Error reading Timingreport  value.\n",
                 "ERROR: Invalid Kmeans Timingreport  value. Should be 0 or 1\n",
                 "INFO: Kmeans Setting Timingreport  value to %d.\n"),
        flag_row("set_Kmeans_debugmode", "<debugmode (default: 1)>", &Kmeansdebugmode,
                 "ERROR: TCL Error reading debugmode  value.\n",
                 "ERROR: Invalid Kmeans debugmode  value. Should be 0 or 1\n",
                 "INFO: Kmeans Setting debugmode  value to %d.\n"),
        double_row("set_Kmeans_error_threshold", "<errorthreshold (default: 0.001)>", &Kmeanserrorthreshold,
                   refuse::at_most, 0.0, "ERROR: TCL Error reading Error threshlod value.\n",
                   "ERROR: Invalid Kmeans Error threshlod value. Should be greater than 0\n",
                   "INFO: Kmeans Setting Error threshold value to %lf.\n"),
    };
    for (setter_row& r : t)
      if (std::string(r.name) == "set_Kmeans_threads_number") r.adjust = threads_number_in_range;
    return t;
  }();
  return table;
}

const CommandRegistrar setters(setter_bindings(rows()));
const CommandRegistrar reports({
    {"report_hmetis_parameters", parameter_report_TCL<report_hmetis_parameters>},
    {"report_kmetis_parameters", parameter_report_TCL<report_kmetis_parameters>},
    {"report_Node2Vec_parameters", parameter_report_TCL<report_Node2Vec_parameters>},
});

}  // namespace

#include "placement/partitioning/outside/outside_parameters.h"

#include "shell/messages.h"

int hmetispartitionsnumber = 20;
int kmetispartitionsnumber = 20;
int patohpartitionsnumber = 20;
int kahyparpartitionsnumber = 20;
int kahyparMTpartitionsnumber = 20;
int Kmeansclustersnumber = 10;

int hmetisincludeIOconnections = 1;
int hmetisUBF = 5;
int hmetisvcycleiterations = 20;
int hmetisclusteringtype = 2;
int hmetispartitioningtype = 2;
int hmetisvcycletype = 2;
int hmetisrecostracttype = 0;
int hmetisdebuglevel = 32;

int kmetisincludeIOconnections = 1;
int kmetisUBF = 10;
int kmetisvcycleiterations = 20;
int kmetisclusteringtype = 2;
int kmetisotype = 1;
int kmetisvcycletype = 2;
int kmetisdebuglevel = 32;

int Node2Vecdimensions = 128;
int Node2Vecwalklength = 30;
int Node2Vecwalksnumber = 10;
int Node2Vecoptimisationsize = 10;
double Node2VecSGDepochs = 0.3;
int Node2Vecreturnhyperparameter = 1;
int Node2Vecinouthyperparameter = 1;
int Node2Vecverbose = 1;
int Node2Vecdirected = 1;
int Node2Vecweighted = 0;
int Node2Vecreportwalksinsteadofembeddings = 0;

int Kmeansthreads = 1;
int Kmeansthreadsnum = 8;
double Kmeanserrorthreshold = 0.001;
int Kmeanstimingreport = 1;
int Kmeansdebugmode = 1;
int Kmeansbinaryfile = 0;

double kahypararearatio = 0.03;
double kahyparMTarearatio = 0.03;
int kahyparincludeIOconnections = 1;
int kahyparMTincludeIOconnections = 1;
int patohincludeIOconnections = 1;

namespace {

// The name line of a value, nothing for a value without a name.
void name_line(int value, int first, std::initializer_list<const char*> names) {
  int k = value - first;
  if (k >= 0 && k < int(names.size())) print_info("%s\n", names.begin()[k]);
}

void flag_line(int value, const char* what) {
  print_info("INFO: %s %s\n", what, value != 0 ? "activated" : "deactivated");
}

const std::initializer_list<const char*> vcycle_names = {
    "will not performed", "will be performed on final solution of each level",
    "will be performed on the best solution of each level", "will be performed on every solution of each level"};

}  // namespace

void report_hmetis_parameters() {
  print_info("INFO: hMETIS Nparts %d\n", hmetispartitionsnumber);
  print_info("INFO: hMETIS UBF %d\n", hmetisUBF);
  print_info("INFO: hMETIS Nruns %d\n", hmetisvcycleiterations);
  print_info("INFO: hMETIS Ctype %d\n", hmetisclusteringtype);
  name_line(hmetisclusteringtype, 1,
            {"INFO: hMETIS Ctype: Hybrid First Choice", "INFO: hMETIS Ctype: First Choice",
             "INFO: hMETIS Ctype: Greedy First Choice", "INFO: hMETIS Ctype: Hyper Edge", "INFO: hMETIS Ctype: Edge"});
  name_line(hmetispartitioningtype, 1,
            {"INFO: hMETIS Rtype: FM", "INFO: hMETIS Rtype: Early Exit FM", "INFO: hMETIS Rtype: Greedy FM"});
  if (hmetisvcycletype >= 0 && hmetisvcycletype <= 3)
    print_info("INFO: hMETIS Vcycle: %s\n", vcycle_names.begin()[hmetisvcycletype]);
  name_line(hmetisrecostracttype, 0,
            {"INFO: hMETIS Reconst: destroy splitted hyperedge", "INFO: hMETIS Reconst: keep splitted hyperedge as one"});
  print_info("INFO: hMETIS dblvl %d\n", hmetisdebuglevel);
}

void report_kmetis_parameters() {
  print_info("INFO: khMETIS Nparts %d\n", kmetispartitionsnumber);
  print_info("INFO: khMETIS UBF %d\n", kmetisUBF);
  print_info("INFO: khMETIS Nruns %d\n", kmetisvcycleiterations);
  print_info("INFO: khMETIS Ctype %d\n", kmetisclusteringtype);
  name_line(kmetisclusteringtype, 1,
            {"INFO: khMETIS Ctype: Hybrid First Choice", "INFO: khMETIS Ctype: First Choice",
             "INFO: khMETIS Ctype: Greedy First Choice", "INFO: khMETIS Ctype: Hyper Edge"});
  name_line(kmetisotype, 1,
            {"INFO: khMETIS Otype: Minimize hyperedge cut", "INFO: khMETIS Otype: Minimize external edges"});
  if (kmetisvcycletype >= 0 && kmetisvcycletype <= 3)
    print_info("INFO: khMETIS Vcycle: %s\n", vcycle_names.begin()[kmetisvcycletype]);
  print_info("INFO: khMETIS dblvl %d\n", kmetisdebuglevel);
}

void report_Node2Vec_parameters() {
  print_info("INFO: Node2Vec dimensions %d\n", Node2Vecdimensions);
  print_info("INFO: Node2Vec walk length %d\n", Node2Vecwalklength);
  print_info("INFO: Node2Vec walks number %d\n", Node2Vecwalksnumber);
  print_info("INFO: Node2Vec optimisation context size %d\n", Node2Vecoptimisationsize);
  print_info("INFO: Node2Vec SGD epochs %lf\n", Node2VecSGDepochs);
  print_info("INFO: Node2Vec return hyper parameter %d\n", Node2Vecreturnhyperparameter);
  print_info("INFO: Node2Vec IN/OUT hyper parameter %d\n", Node2Vecinouthyperparameter);
  flag_line(Node2Vecverbose, "Node2Vec verbose");
  flag_line(Node2Vecdirected, "Node2Vec directed");
  flag_line(Node2Vecweighted, "Node2Vec weighted");
  flag_line(Node2Vecreportwalksinsteadofembeddings, "Node2Vec walks instead of embeddings");
  print_divider_line();
  flag_line(Kmeansbinaryfile, "Kmeans binary file flag");
  print_info("INFO: Kmeans threads number %d\n", Kmeansthreadsnum);
  print_info("INFO: Kmeans error threshold %lf\n", Kmeanserrorthreshold);
  flag_line(Kmeansthreads, "Kmeans threads");
  flag_line(Kmeanstimingreport, "Kmeans timing report");
  flag_line(Kmeansdebugmode, "Kmeans debug report");
}

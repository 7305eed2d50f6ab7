// Options of the outside partitioners, the graph embedder and the clustering program: one value
// each for all flow steps, holding their built-in values from program start.
#pragma once

// Partition counts; the multi-level partitioning command writes its count here before a run.
extern int hmetispartitionsnumber;  // hMETIS and the TritonPart script
extern int kmetispartitionsnumber;
extern int patohpartitionsnumber;
extern int kahyparpartitionsnumber;
extern int kahyparMTpartitionsnumber;
extern int Kmeansclustersnumber;

// hMETIS
extern int hmetisincludeIOconnections;  // 1: hyperedges of the top-level port nets
extern int hmetisUBF;
extern int hmetisvcycleiterations;
extern int hmetisclusteringtype;
extern int hmetispartitioningtype;
extern int hmetisvcycletype;
extern int hmetisrecostracttype;
extern int hmetisdebuglevel;

// khMETIS
extern int kmetisincludeIOconnections;
extern int kmetisUBF;
extern int kmetisvcycleiterations;
extern int kmetisclusteringtype;
extern int kmetisotype;
extern int kmetisvcycletype;
extern int kmetisdebuglevel;

// Node2Vec
extern int Node2Vecdimensions;
extern int Node2Vecwalklength;
extern int Node2Vecwalksnumber;
extern int Node2Vecoptimisationsize;
extern double Node2VecSGDepochs;
extern int Node2Vecreturnhyperparameter;
extern int Node2Vecinouthyperparameter;
extern int Node2Vecverbose;
extern int Node2Vecdirected;
extern int Node2Vecweighted;
extern int Node2Vecreportwalksinsteadofembeddings;

// K-means
extern int Kmeansthreads;
extern int Kmeansthreadsnum;
extern double Kmeanserrorthreshold;
extern int Kmeanstimingreport;
extern int Kmeansdebugmode;
extern int Kmeansbinaryfile;

// PaToH, KaHyPar, Mt-KaHyPar: no command sets these.
extern double kahypararearatio;
extern double kahyparMTarearatio;
extern int kahyparincludeIOconnections;
extern int kahyparMTincludeIOconnections;
extern int patohincludeIOconnections;

// The three parameter reports.
void report_hmetis_parameters();
void report_kmetis_parameters();
void report_Node2Vec_parameters();

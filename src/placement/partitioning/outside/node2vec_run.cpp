// The embedding-and-clustering run: the graph of the cells and their successors as an edge list
// of 0-based node numbers, the embedding program, the clustering program over the embedding
// without its header line, and its memberships made into level-0 mlclusters.
#include <tcl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "io/mapped_file.h"
#include "io/output_file.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/tables/design_tables.h"
#include "placement/partitioning/mlobjects/mlobjects_build.h"
#include "placement/partitioning/outside/outside_parameters.h"
#include "placement/partitioning/outside/partition_mlclusters.h"
#include "placement/partitioning/outside/partitioner_runs.h"
#include "shell/messages.h"

namespace {

bool write_edge_list(const std::string& path, const component_numbering& n, int fs) {
  OutputFile out;
  if (!out.open(path)) {
    print_error("ERROR: Unable to open Node2Vec hypergraph file\n");
    return false;
  }
  FILE* fp = out.get();
  const auto& cc = cccomponenthash[fs];
  if (cc)
    for (uint32_t v = 0; v < n.size(); ++v) {
      const hashref c = n.components[v];
      if (c.bucket > cc->bucketcount() || c.slot >= cc->depth(c.bucket)) continue;
      for (const hashref s : (*cc)[c].cc) {
        const uint32_t w = n.id(s);
        if (w != ~0u) fprintf(fp, "%u %u\n", v, w);
      }
    }
  return out.commit("Node2Vec edge list");
}

// The embedding without its first line (the counts), which the clustering program does not read.
bool drop_header_line(const std::string& path) {
  MappedFile in;
  if (!in.open(path)) {
    print_error("ERROR: Unable to open %s file\n", path.c_str());
    return false;
  }
  const std::string_view text = in.text();
  const size_t end = text.find('\n');
  const std::string_view rest = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  OutputFile out;
  if (!out.open(path)) {
    print_error("ERROR: Unable to open %s file\n", path.c_str());
    return false;
  }
  if (!rest.empty()) fwrite(rest.data(), 1, rest.size(), out.get());
  return out.commit("Node2Vec embedding");
}

std::vector<std::string> node2vec_arguments(const std::string& program, const std::string& edges,
                                            const std::string& emb) {
  std::vector<std::string> a{program,
                             "-i:" + edges,
                             "-o:" + emb,
                             formatted_text("-d:%d", Node2Vecdimensions),
                             formatted_text("-l:%d", Node2Vecwalklength),
                             formatted_text("-r:%d", Node2Vecwalksnumber),
                             formatted_text("-k:%d", Node2Vecoptimisationsize),
                             formatted_text("-e:%lf", Node2VecSGDepochs),
                             formatted_text("-p:%d", Node2Vecreturnhyperparameter),
                             formatted_text("-q:%d", Node2Vecinouthyperparameter)};
  if (Node2Vecverbose == 1) a.push_back("-v");
  if (Node2Vecdirected == 1) a.push_back("-dr");
  if (Node2Vecweighted == 1) a.push_back("-w");
  if (Node2Vecreportwalksinsteadofembeddings == 1) a.push_back("-ow");
  return a;
}

std::vector<std::string> kmeans_arguments(const std::string& program, const std::string& emb, int k) {
  std::vector<std::string> a{program};
  if (Kmeansthreads == 1) a.insert(a.end(), {"-a", "-p", std::to_string(Kmeansthreadsnum)});
  a.insert(a.end(), {"-i", emb, "-n", std::to_string(k), "-t", formatted_text("%lf", Kmeanserrorthreshold)});
  if (Kmeanstimingreport == 1) a.push_back("-o");
  if (Kmeansdebugmode == 1) a.push_back("-d");
  if (Kmeansbinaryfile == 1) a.push_back("-b");
  return a;
}

}  // namespace

int call_Node2Vec(int fs) {
  const std::string node2vec = outside_program("NODE2VEC_EXECUTABLE_PATH", "Node2Vec");
  if (node2vec.empty()) return TCL_ERROR;
  const std::string kmeans = outside_program("KMEANS_EXECUTABLE_PATH", "kMeans");
  if (kmeans.empty()) return TCL_ERROR;
  const int k = Kmeansclustersnumber;
  if (k < 1) {
    print_error("ERROR: Invalid kMeans Clusters Number %d.\n", k);
    return TCL_ERROR;
  }
  if (extract_mlobjectsCCs_dependencies(fs) == -1) return TCL_ERROR;
  component_numbering numbers;
  numbers.build(fs);
  const DesignStep& d = design[fs];
  const std::string top = d.modules.valid(d.topmodule) ? d.modules.name(d.topmodule).str() : "";
  const std::string edges = top + ".edgelist", emb = top + ".emb";
  const std::string centres = emb + ".cluster_centres", membership = emb + ".membership";
  run_files files;
  if (!write_edge_list(edges, numbers, fs)) return TCL_ERROR;
  files.add(edges);

  file_stamp before = stamp_of(emb);
  const bool embedded = run_outside_program(node2vec_arguments(node2vec, edges, emb), "Node2Vec", "Node2Vec");
  if (!embedded) {
    if (!(stamp_of(emb) == before)) files.add(emb);
    return TCL_ERROR;
  }
  if (!written_by_program(emb, before, "Node2Vec", files) || !drop_header_line(emb)) return TCL_ERROR;

  const file_stamp centresbefore = stamp_of(centres);
  before = stamp_of(membership);
  const bool clustered = run_outside_program(kmeans_arguments(kmeans, emb, k), "kMeans", "kMeans");
  if (!(stamp_of(centres) == centresbefore)) files.add(centres);
  if (!clustered) {
    if (!(stamp_of(membership) == before)) files.add(membership);
    return TCL_ERROR;
  }
  if (!written_by_program(membership, before, "kMeans", files)) return TCL_ERROR;
  std::vector<int> parts;
  if (!read_membership_result(membership, numbers.size(), k, parts)) return TCL_ERROR;
  return partitions_to_mlclusters(numbers, parts, k, fs) ? TCL_OK : TCL_ERROR;
}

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
#include "placement/clustering/mlclusters.h"
#include "placement/partitioning/mlobjects/mlobjects_build.h"
#include "placement/partitioning/outside/hypergraph_files.h"
#include "placement/partitioning/outside/outside_parameters.h"
#include "placement/partitioning/outside/partition_mlclusters.h"
#include "placement/partitioning/outside/partitioner_runs.h"
#include "shell/messages.h"

namespace {

// Marks in `named` every node of a line: the nodes the embedding, and so the clustering, holds.
bool write_edge_list(const std::string& path, const component_numbering& n, int fs, std::vector<bool>& named) {
  named.assign(n.size(), false);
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
        if (w == ~0u) continue;
        fprintf(fp, "%u %u\n", v, w);
        named[v] = named[w] = true;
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

// The nodes of no edge, which the clustering program never saw and no line names: each to the
// cluster of the least area so far (the first of equals), since no connection prefers one.
void cluster_unconnected_nodes(const component_numbering& n, std::vector<int>& parts, int k, int fs) {
  std::vector<double> area(size_t(k), 0.0);
  for (size_t v = 0; v < parts.size(); ++v)
    if (parts[v] >= 0) area[size_t(parts[v])] += component_cell_area(n.components[v], fs);
  for (size_t v = 0; v < parts.size(); ++v) {
    if (parts[v] >= 0) continue;
    size_t least = 0;
    for (size_t j = 1; j < area.size(); ++j)
      if (area[j] < area[least]) least = j;
    parts[v] = int(least);
    area[least] += component_cell_area(n.components[v], fs);
  }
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
  run_folder folder;
  if (!folder.made()) return TCL_ERROR;
  const std::string top = run_file_base(fs);
  const std::string edges = folder.file(top + ".edgelist"), emb = folder.file(top + ".emb");
  const std::string membership = emb + ".membership";
  std::vector<bool> named;
  if (!write_edge_list(edges, numbers, fs, named)) return TCL_ERROR;
  if (!run_outside_program(node2vec_arguments(node2vec, edges, emb), "Node2Vec", "Node2Vec")) return TCL_ERROR;
  if (!written_by_program(emb, "Node2Vec") || !drop_header_line(emb)) return TCL_ERROR;
  if (!run_outside_program(kmeans_arguments(kmeans, emb, k), "kMeans", "kMeans")) return TCL_ERROR;
  if (!written_by_program(membership, "kMeans")) return TCL_ERROR;
  std::vector<int> parts;
  if (!read_membership_result(membership, numbers.size(), k, named, parts)) return TCL_ERROR;
  cluster_unconnected_nodes(numbers, parts, k, fs);
  return partitions_to_mlclusters(numbers, parts, k, fs) ? TCL_OK : TCL_ERROR;
}

#include "placement/partitioning/outside/hypergraph_files.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "io/output_file.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_queries.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"

namespace {

const char* open_error(hypergraph_format f) {
  switch (f) {
    case hypergraph_format::hmetis: return "ERROR: Unable to open hMETIS hypergraph file\n";
    case hypergraph_format::khmetis: return "ERROR: Unable to open khMETIS hypergraph file\n";
    case hypergraph_format::mtkahypar: return "ERROR: Unable to open kahyparMT hypergraph file\n";
    case hypergraph_format::kahypar: return "ERROR: Unable to open kahypar hypergraph file\n";
    case hypergraph_format::patoh: return "ERROR: Unable to open patoh hypergraph file\n";
  }
  return "";
}

// Hyperedges as node numbers, one after the other, with their starts.
struct edge_list {
  std::vector<uint32_t> start{0}, node;
  std::vector<uint8_t> port;
  uint64_t edges() const { return start.size() - 1; }
};

void collect(bool ionets, const component_numbering& n, int step, edge_list& out) {
  std::vector<uint32_t> stamp(n.size(), ~0u);
  uint32_t edge = 0;
  auto take = [&](uint32_t v) {
    if (v == ~0u || stamp[v] == edge) return;
    stamp[v] = edge;
    out.node.push_back(v);
  };
  auto close = [&](bool port) {
    if (out.node.size() - out.start.back() >= 2) {
      out.start.push_back(uint32_t(out.node.size()));
      out.port.push_back(port ? 1 : 0);
    } else out.node.resize(out.start.back());
    ++edge;
  };
  if (ionets) {
    if (!moduleportsccp[step]) {
      print_error("ERROR: moduleportsCCs uninitialised\n");
    } else {
      for (const moduleportsccp_record& p : *moduleportsccp[step]) {
        for (const ccportp_entry& e : p.cc)
          if (e.type == CC_ENTRY_COMPONENT) take(n.id(e.ref));
        close(true);
      }
    }
  }
  const auto& cc = cccomponenthash[step];
  if (!cc) return;
  for (uint32_t v = 0; v < n.size(); ++v) {
    const hashref c = n.components[v];
    if (c.bucket > cc->bucketcount() || c.slot >= cc->depth(c.bucket)) continue;
    const hashref_list& succ = (*cc)[c].cc;
    if (succ.empty()) continue;
    take(v);
    for (const hashref s : succ) take(n.id(s));
    close(false);
  }
}

int node_weight(hashref c, int step) {
  const hashref lc = design[step].components[c].libcell;
  const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
  return cell ? int(std::ceil(cell->width * cell->height)) : 0;
}

}  // namespace

std::string run_file_base(int step) {
  const DesignStep& d = design[step];
  std::string top = d.modules.valid(d.topmodule) ? d.modules.name(d.topmodule).str() : "";
  for (char& c : top)
    if (c == '/') c = '_';
  return top;
}

std::string hypergraph_file_name(hypergraph_format f, int step) {
  const bool hgr = f == hypergraph_format::hmetis || f == hypergraph_format::khmetis;
  return run_file_base(step) + (hgr ? ".hgr" : ".txt");
}

bool write_hypergraph_file(const std::string& path, hypergraph_format f, bool ionets, const component_numbering& n,
                           int step, hypergraph_counts& counts) {
  edge_list edges;
  collect(ionets, n, step, edges);
  counts = {edges.edges(), n.size(), edges.node.size()};
  OutputFile out;
  if (!out.open(path)) {
    print_error("%s", open_error(f));
    return false;
  }
  FILE* fp = out.get();
  const bool weighted = f == hypergraph_format::kahypar || f == hypergraph_format::patoh;
  const unsigned long e = (unsigned long)counts.edges, v = (unsigned long)counts.nodes;
  switch (f) {
    case hypergraph_format::hmetis:
    case hypergraph_format::mtkahypar: fprintf(fp, "%lu %lu\n", e, v); break;
    case hypergraph_format::khmetis: fprintf(fp, "%lu %lu \n", e, v); break;
    case hypergraph_format::kahypar: fprintf(fp, "%lu %lu %d\n", e, v, 11); break;
    case hypergraph_format::patoh:
      fprintf(fp, "1 %lu %lu %lu 3\n", v, e, (unsigned long)counts.pins);
      break;
  }
  // A line at a time: a million numbers through fprintf cost more than the rest of the run.
  std::string line;
  auto number = [&](long x, char after) {
    char digits[24];
    line.append(digits, std::to_chars(digits, digits + sizeof digits, x).ptr);
    line.push_back(after);
  };
  for (uint64_t k = 0; k < edges.edges(); ++k) {
    const uint32_t b = edges.start[k], end = edges.start[k + 1];
    line.clear();
    // The weight of a weighted hyperedge: a port net's cells, or the driver's successors.
    if (weighted) number(long(end - b - (edges.port[k] ? 0 : 1)), ' ');
    for (uint32_t i = b; i < end; ++i) number(long(edges.node[i]) + 1, ' ');
    line.push_back('\n');
    fwrite(line.data(), 1, line.size(), fp);
  }
  if (weighted)
    for (const hashref c : n.components) {
      line.clear();
      number(node_weight(c, step), '\n');
      fwrite(line.data(), 1, line.size(), fp);
    }
  printf("Weighted Nodes Assigned %lu\n", v);
  if (!out.commit("hypergraph")) return false;
  printf("hyperedges Created: %lu\n", e);
  return true;
}

bool write_fix_components_file(const std::string& path, uint64_t nodes, const char* errorline) {
  OutputFile out;
  if (!out.open(path)) {
    print_error("%s", errorline);
    return false;
  }
  for (uint64_t k = 0; k < nodes; ++k) fputs("-1\n", out.get());
  return out.commit("fixed objects");
}

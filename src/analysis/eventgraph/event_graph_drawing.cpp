#include "analysis/eventgraph/event_graph_drawing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "io/output_file.h"
#include "netlist/tables/crossreferencing.h"
#include "shell/messages.h"
#include "timing/library/timing_library.h"

namespace {

// The node label: name, offset and sequential distance on three lines.
std::string label(const eventgraph_node_record& n) {
  return formatted_text("\"%s\\nx = %.2lf\\nxdot = %ld\"", n.name.c_str(), n.x, (long)n.xdot);
}

void edge_statement(FILE* f, const eventgraph_record& g, const eventgraph_edge_record& e, const char* colour,
                    double penwidth, double arrowsize, bool witharrow) {
  const std::string a = label(g.nodes[e.source]), b = label(g.nodes[e.destination]);
  if (witharrow)
    fprintf(f, "\t%s -> %s [color=%s, penwidth=%lf, arrowsize=%lf, label=\"(%.2f - %ldp)\nsc = %d\"];\n",
            a.c_str(), b.c_str(), colour, penwidth, arrowsize, e.delay, (long)e.tokens, e.stronglyconnected);
  else
    fprintf(f, "\t%s -> %s [color=%s, penwidth=%lf, label=\"(%.2f - %ldp)\nsc = %d\"];\n", a.c_str(), b.c_str(),
            colour, penwidth, e.delay, (long)e.tokens, e.stronglyconnected);
}

bool open_dot(OutputFile& out, const std::string& path, const std::string& title) {
  if (!out.open(path)) {
    print_error("ERROR: fopen: %s (%s)\n", std::strerror(errno), path.c_str());
    return false;
  }
  fprintf(out.get(), "digraph G {\n");
  if (!title.empty()) fprintf(out.get(), "\t\"%s\" [shape=box];\n", title.c_str());
  return true;
}

bool in_cycle(uint64_t node) {
  return std::find(criticalcyclenodeindices.begin(), criticalcyclenodeindices.end(), node) !=
         criticalcyclenodeindices.end();
}

}  // namespace

bool write_eventgraph_dot(const std::string& path, const eventgraph_record& g, const std::string& title) {
  OutputFile out;
  if (!open_dot(out, path, title)) return false;
  FILE* f = out.get();
  for (const eventgraph_node_record& n : g.nodes) {
    for (uint64_t ei : n.successoredges) {
      const eventgraph_edge_record& e = g.edges[ei];
      const char* colour = !e.enabled ? "grey" : e.critical ? "red" : "black";
      if (e.tokens > 0) colour = "blue";
      double penwidth = e.tokens > 0 ? 8 : 1;
      if (e.stronglyconnected == 1) penwidth = 4;
      edge_statement(f, g, e, colour, penwidth, 3, e.tokens != 0);
    }
    if (n.disabledsuccessors == n.successoredges.size() && n.disabledpredecessors == n.predecessoredges.size())
      fprintf(f, "\t%s;\n", label(n).c_str());
  }
  fprintf(f, "}\n");
  return out.commit("dot");
}

bool write_eventgraph_dot_critical_cycle(const std::string& path, const eventgraph_record& g,
                                         const std::string& title, int step) {
  OutputFile out;
  if (!open_dot(out, path, title)) return false;
  FILE* f = out.get();
  for (const eventgraph_node_record& n : g.nodes) {
    const char* shape = "ellipse";
    hashref cell;
    if (!n.gatepins.empty() && get_gatepin_libindices(n.gatepins[0], cell, step) == 1 &&
        cell.bucket < timinghash.size() && size_t(cell.slot) < timinghash[cell.bucket].size() &&
        !timinghash[cell.bucket][size_t(cell.slot)].corners.empty() &&
        timinghash[cell.bucket][size_t(cell.slot)].celltype == CELLTYPE_SEQUENTIAL)
      shape = "box";
    fprintf(f, "\t%s [shape=%s];\n", label(n).c_str(), shape);
  }
  for (uint64_t i = 0; i < g.nodes.size(); ++i) {
    const eventgraph_node_record& n = g.nodes[i];
    for (uint64_t ei : n.successoredges) {
      const eventgraph_edge_record& e = g.edges[ei];
      const bool on = in_cycle(i);
      fprintf(f, "\t%s [color=%s, penwidth=%lf]; ", label(n).c_str(), on ? "red" : "black", on ? 5.0 : 1.0);
      const char* colour = "black";
      double penwidth = 1, arrowsize = 1;
      if (!e.enabled) {
        colour = "grey";
      } else if (e.critical && on && in_cycle(e.destination)) {
        colour = "red";
        penwidth = 5;
        arrowsize = 3;
      } else if (e.critical) {
        colour = "green";
        penwidth = 3;
        arrowsize = 2;
      }
      if (e.tokens > 0) {
        penwidth = 8;
        arrowsize = 3;
      }
      edge_statement(f, g, e, colour, penwidth, arrowsize, true);
    }
  }
  fprintf(f, "}\n");
  return out.commit("dot");
}

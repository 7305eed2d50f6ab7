#include "analysis/eventgraph/event_graph_simulation.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "io/output_file.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "shell/messages.h"

namespace {

// The simulated graph is known by its serial: a graph loaded later at the same address is
// another graph and restarts the game.
uint64_t simulatedserial = 0;
const eventgraph_record* simulationeventgraph = nullptr;
std::vector<int64_t> markededgestokenslookup, stepedgestokenslookup;
std::vector<int32_t> nodeeventoccurrences;

}  // namespace

bool simulating_eventgraph(const eventgraph_record& g) {
  return simulationeventgraph == &g && simulatedserial == g.serial &&
         markededgestokenslookup.size() == g.edges.size() && nodeeventoccurrences.size() == g.nodes.size();
}

void initialise_eventgraph_simulation(const eventgraph_record& g) {
  simulationeventgraph = &g;
  simulatedserial = g.serial;
  markededgestokenslookup.assign(g.edges.size(), 0);
  for (size_t e = 0; e < g.edges.size(); ++e) markededgestokenslookup[e] = g.edges[e].tokens;
  stepedgestokenslookup.assign(g.edges.size(), 0);
  nodeeventoccurrences.assign(g.nodes.size(), 0);
}

size_t step_eventgraph_tokens(const eventgraph_record& g, std::vector<uint64_t>& fired) {
  if (!simulating_eventgraph(g)) initialise_eventgraph_simulation(g);
  fired.clear();
  for (uint64_t v = 0; v < g.nodes.size(); ++v) {
    const eventgraph_node_record& n = g.nodes[v];
    bool enabled = true;
    for (uint64_t ei : n.predecessoredges) enabled = enabled && markededgestokenslookup[ei] > 0;
    if (!enabled) continue;
    printf("DEBUG: Firing Event %s\n", n.name.c_str());
    for (uint64_t ei : n.predecessoredges) --stepedgestokenslookup[ei];
    for (uint64_t ei : n.successoredges) ++stepedgestokenslookup[ei];
    ++nodeeventoccurrences[v];
    fired.push_back(v);
  }
  // Tokens produced in this step enable only the next one.
  for (size_t e = 0; e < g.edges.size(); ++e) {
    markededgestokenslookup[e] += stepedgestokenslookup[e];
    stepedgestokenslookup[e] = 0;
  }
  dump_simulationeventgraph_tokens();
  return fired.size();
}

void dump_simulationeventgraph_tokens() {
  if (!simulationeventgraph) return;
  const eventgraph_record& g = *simulationeventgraph;
  printf("=== Eventgraph Markings ===\n");
  for (size_t e = 0; e < g.edges.size(); ++e) {
    if (markededgestokenslookup[e] == 0) continue;
    printf("Edge: %s -> %s\n", g.nodes[g.edges[e].source].name.c_str(), g.nodes[g.edges[e].destination].name.c_str());
    printf("Number of Tokens: %d\n\n", int(markededgestokenslookup[e]));
  }
}

void dump_simulationeventgraph_nodeeventoccurrences() {
  if (!simulationeventgraph) return;
  printf("=== Eventgraph Node Occurrences ===\n");
  for (size_t v = 0; v < simulationeventgraph->nodes.size(); ++v)
    printf("Node: %s, Ocurrences: %d\n", simulationeventgraph->nodes[v].name.c_str(), nodeeventoccurrences[v]);
}

int get_total_event_occurrences(const std::string& name) {
  if (!simulationeventgraph) return 0;
  int total = 0;
  for (size_t v = 0; v < simulationeventgraph->nodes.size(); ++v) {
    const auto& n = simulationeventgraph->nodes[v].name;
    if (n.substr(0, n.find('/')) == name) total += nodeeventoccurrences[v];
  }
  return total;
}

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool same_ignoring_case(const std::string& a, const std::string& b) { return upper(a) == upper(b); }

// The text between delimiters from `at` on; `at` moves past it.
std::string token(const std::string& line, size_t& at, const char* delimiters) {
  const size_t from = line.find_first_not_of(delimiters, at);
  if (from == std::string::npos) {
    at = line.size();
    return std::string();
  }
  const size_t to = line.find_first_of(delimiters, from);
  at = to == std::string::npos ? line.size() : to;
  return line.substr(from, at - from);
}

bool read_lines(const std::string& file, std::vector<std::string>& lines) {
  FILE* f = fopen(file.c_str(), "r");
  if (!f) return false;
  std::string line;
  for (int c; (c = fgetc(f)) != EOF;) {
    line += char(c);
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(line);
  fclose(f);
  return true;
}

bool create_if_missing(const std::string& file) {
  FILE* f = fopen(file.c_str(), "a");
  if (!f) {
    print_error("ERROR: Cannot Open File %s!\n", file.c_str());
    return false;
  }
  fclose(f);
  return true;
}

}  // namespace

std::vector<std::string> read_SPICE_pwl_stimulus(const std::string& file) {
  std::vector<std::string> all, kept;
  read_lines(file, all);
  for (const std::string& l : all)
    if (!l.empty() && (l[0] == 'V' || l[0] == 'v') && upper(l).find("PWL") != std::string::npos) kept.push_back(l);
  return kept;
}

std::vector<std::pair<std::string, double>> read_SPICE_measurements(const std::string& file) {
  std::vector<std::string> all;
  read_lines(file, all);
  std::vector<std::pair<std::string, double>> values;
  bool started = false;
  for (const std::string& l : all) {
    if (!started) {
      started = l.find("Analysis Type") != std::string::npos;
      continue;
    }
    size_t at = 0;
    const std::string name = token(l, at, "= \t\n\r");
    if (name.empty()) continue;
    const std::string value = token(l, at, "= \t\n\r");
    // A name without a value measures nothing.
    if (value.empty()) continue;
    char* end = nullptr;
    const double v = strtod(value.c_str(), &end);
    if (end != value.c_str()) values.emplace_back(name, v);
  }
  return values;
}

bool step_eventgraph_SPICE_pwl_file(const eventgraph_record& g, const std::string& stimulus,
                                    const std::string& measvalues, const std::string& meascommand,
                                    const std::vector<uint64_t>& fired, double voltage, int step) {
  std::vector<std::string> lines = read_SPICE_pwl_stimulus(stimulus);
  const std::vector<std::pair<std::string, double>> measured = read_SPICE_measurements(measvalues);
  const bool extension = !lines.empty();
  bool changed = false;
  std::string commands;
  const DesignStep& d = design[step];
  const std::string top = d.modules.valid(d.topmodule) ? d.modules.name(d.topmodule) : std::string();
  for (uint64_t v : fired) {
    if (v >= g.nodes.size()) continue;
    const eventgraph_node_record& n = g.nodes[v];
    const std::string full = top + "/" + n.name;
    size_t cut = full.rfind('+');
    const bool rising = cut != std::string::npos;
    if (!rising) cut = full.rfind('-');
    // A toggle or a place has no level to drive or measure.
    if (cut == std::string::npos || cut <= top.size()) continue;
    const long p = get_topmoduleport_index_from_portname(full.substr(0, cut), step);
    if (p < 0 || size_t(p) >= d.modules[d.topmodule].ports.size()) continue;
    const ModulePortEntry& port = d.modules[d.topmodule].ports[size_t(p)];
    if (port.direction == PORT_INPUT) {
      const std::string signal = port.name;
      if (!extension) {
        lines.push_back(rising ? formatted_text("V%s %s 0 PWL 0ns 0v 0.1ns 0v %.3lfns %.2lfv\n", signal.c_str(),
                                                signal.c_str(), 0.11, voltage)
                               : formatted_text("V%s  %s 0 PWL 0ns %.2lfv 0.1ns %.2lfv %.3lfns 0v\n", signal.c_str(),
                                                signal.c_str(), voltage, voltage, 0.11));
      } else {
        // The event happens when the latest of the events that enable it was measured.
        double t = 1e-13;
        for (uint64_t ei : n.predecessoredges) {
          const auto& source = g.nodes[g.edges[ei].source].name;
          const std::string cutname = source.substr(0, source.find('/'));
          const std::string name = cutname + std::to_string(get_total_event_occurrences(cutname));
          for (const auto& [m, value] : measured)
            if (same_ignoring_case(m, name) && value > t) t = value;
        }
        const double ns = t / 1e-9;
        bool matched = false;
        for (std::string& l : lines) {
          size_t at = 0;
          const std::string first = token(l, at, " \t\r\n");
          if (first.size() < 2 || first.substr(1) != port.name) continue;
          while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
          l = rising ? formatted_text("%s %.3lfns %.2lfv %.3lfns %.2lfv\n", l.c_str(), ns, 0.0, ns + 0.01, voltage)
                     : formatted_text("%s %.3lfns %.2lfv %.3lfns %.2lfv\n", l.c_str(), ns, voltage, ns + 0.01, 0.0);
          matched = true;
        }
        if (!matched)
          lines.push_back(rising ? formatted_text("V%s %s 0 PWL 0ns 0v %.3lfns %.2lfv %.3lfns %.2lfv\n",
                                                  port.name.c_str(), port.name.c_str(), ns, 0.0, ns + 0.01, voltage)
                                 : formatted_text("V%s %s 0 PWL 0ns %.3lfv %.3lfns %.2lfv %.3lfns %.2lfv\n",
                                                  port.name.c_str(), port.name.c_str(), voltage, ns, voltage,
                                                  ns + 0.01, 0.0));
      }
      changed = true;
    } else if (port.direction == PORT_OUTPUT) {
      const std::string cutname = n.name.substr(0, n.name.find('/'));
      const int k = get_total_event_occurrences(cutname);
      commands += formatted_text(".MEAS TRAN %s%d WHEN v(%s)=%.3lf %s=%d\n", cutname.c_str(), k, port.name.c_str(),
                                 voltage / 2, rising ? "RISE" : "FALL", k);
    }
  }
  // The measurement commands are those of this step only.
  OutputFile out;
  if (!out.open(meascommand)) {
    print_error("ERROR: Cannot Open File %s!\n", meascommand.c_str());
    return false;
  }
  fputs(commands.c_str(), out.get());
  if (!out.commit("measurement command")) return false;
  if (changed) {
    OutputFile s;
    if (!s.open(stimulus)) {
      print_error("ERROR: Cannot Open File %s!\n", stimulus.c_str());
      return false;
    }
    for (const std::string& l : lines) fprintf(s.get(), "%s\n", l.c_str());
    if (!s.commit("stimulus")) return false;
  }
  return create_if_missing(stimulus) && create_if_missing(measvalues);
}

#include "analysis/eventgraph/event_graph_files.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <tuple>
#include <vector>

#include "io/mapped_file.h"
#include "io/output_file.h"
#include "shell/messages.h"

namespace {

// The tokens of `text` between any of the delimiters; views into `text`.
void split(std::string_view text, const char* delimiters, std::vector<std::string_view>& out) {
  out.clear();
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::strchr(delimiters, text[i]) && text[i]) ++i;
    const size_t start = i;
    while (i < text.size() && !(std::strchr(delimiters, text[i]) && text[i])) ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
}

// The text from the last '.' must be exactly `ext`; a path without '.' passes.
bool extension_is(const std::string& path, const char* ext) {
  const size_t dot = path.rfind('.');
  return dot == std::string::npos || path.compare(dot, std::string::npos, ext) == 0;
}

bool open_input(const std::string& path, MappedFile& file) {
  if (file.open(path)) return true;
  if (errno) print_error("ERROR: fopen: %s (%s)\n", std::strerror(errno), path.c_str());
  return false;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Lines of any length, without their line ends.
template <class F>
void for_each_line(std::string_view text, F f) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    if (!f(text.substr(at, end - at))) return;
    at = end + 1;
  }
}

}  // namespace

namespace {

// A token count of a label or a marking: decimal digits only, within 0..EVENTGRAPH_MAX_TOKENS.
bool read_token_count(std::string_view text, int64_t& out) {
  if (!all_digits(text) || text.size() > 19) return false;
  const uint64_t n = std::strtoull(std::string(text).c_str(), nullptr, 10);
  if (n > uint64_t(EVENTGRAPH_MAX_TOKENS)) return false;
  out = int64_t(n);
  return true;
}

}  // namespace

bool parse_g_or_dot_file_edge_label(const std::string& label, double& delay, int64_t& tokens) {
  std::vector<std::string_view> t;
  split(label, "(),p \r\t\n", t);
  if (t.empty()) {
    print_error("ERROR: Invalid Edge Label.\n");
    return false;
  }
  const std::string first(t[0]);
  char* end = nullptr;
  const double d = std::strtod(first.c_str(), &end);
  if (end == first.c_str() || *end || !std::isfinite(d)) {
    print_error("ERROR: Invalid Edge Label.\n");
    return false;
  }
  // A negative delay or token count would let a cycle shorten itself: no period means anything then.
  if (d < 0.0) {
    print_error("ERROR: Invalid Edge Label. Negative delay %s.\n", first.c_str());
    return false;
  }
  // "(d)", "(d - Np)", "(d - p)", "(d -Np)"; a '+' before the count means minus that many tokens.
  int64_t n = 0;
  size_t used = 1;
  bool counted = true;
  if (t.size() >= 2) {
    const char sign = t[1][0];
    std::string_view count = t[1].substr(1);
    used = 2;
    if (count.empty() && t.size() > 2) count = t[used++];
    if (sign != '-' && sign != '+')
      counted = false;
    else if (count.empty())
      n = 1;
    else
      counted = read_token_count(count, n);
    if (sign == '+' && n != 0) counted = false;
  }
  if (!counted) {
    print_error("ERROR: Invalid Edge Label. Token count must be a whole number from 0 to %ld.\n",
                (long)EVENTGRAPH_MAX_TOKENS);
    return false;
  }
  if (t.size() > used) {
    print_error("ERROR: Invalid Edge Label. Label contains more info than needed\n");
    return false;
  }
  delay = d;
  tokens = n;
  return true;
}

bool petrify_g_file_parse_and_insert_markings(eventgraph_record& g, const std::string& marking) {
  std::vector<std::string_view> t;
  split(marking, " \r\n\t{},", t);
  enum { NOTHING, EDGE, PLACE } remembered = NOTHING;
  uint64_t what = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const std::string_view tok = t[i];
    if (tok == "<") {
      remembered = NOTHING;
      continue;
    }
    if (tok[0] == '<') {
      const std::string source(tok.substr(1));
      std::vector<std::string_view> rest;
      if (i + 1 < t.size()) split(t[i + 1], " \r\n\t{},>", rest);
      if (rest.empty()) {
        print_error("ERROR: Was expecting tuples in the .markings command. Bypassing .markings parsing\n");
        return false;
      }
      ++i;
      const std::string destination(rest[0]);
      const int64_t e = find_eventgraph_edge(g, source, destination, 0, 1.0);
      if (e < 0) {
        print_error("ERROR: Edge (%s)->(%s) was not found. Bypassing .markings parsing\n", source.c_str(),
                    destination.c_str());
        return false;
      }
      g.edges[size_t(e)].tokens = 1;
      remembered = EDGE;
      what = uint64_t(e);
      // "<a,b>=2" is one token here: its count, written right after the '>', is read next.
      const size_t close = t[i].find('>');
      if (close != std::string_view::npos && close + 1 < t[i].size() && t[i][close + 1] == '=') {
        t[i] = t[i].substr(close + 1);
        --i;
      }
      continue;
    }
    if (tok[0] == '=') {
      std::string_view number = tok.substr(1);
      if (number.empty()) {
        if (i + 1 >= t.size()) {
          print_error("ERROR: Unexpected EOF.\n");
          return false;
        }
        number = t[++i];
      }
      int64_t n = 0;
      if (!read_token_count(number, n)) {
        print_error("ERROR: Was expecting a number. Got %s. Bypassing markings parsing\n", std::string(number).c_str());
        return false;
      }
      if (remembered == EDGE)
        g.edges[what].tokens = n;
      else if (remembered == PLACE)
        g.nodes[what].placetokens = uint64_t(n);
      else {
        print_error("ERROR: Invalid position of '='\n");
        return false;
      }
      remembered = NOTHING;
      continue;
    }
    const size_t eq = tok.find('=');
    const std::string name(tok.substr(0, eq));
    const int64_t n = find_eventgraph_node(g, name);
    if (n < 0) {
      print_error("ERROR: Node \"%s\" was not found. Cannot mark node. Bypassing markings parsing\n", name.c_str());
      return false;
    }
    if (g.nodes[size_t(n)].kind != EVENTGRAPH_PLACE) {
      print_error("ERROR: Node \"%s\" is a TRANSITION. Cannot mark node. Bypassing markings parsing\n", name.c_str());
      return false;
    }
    if (eq == std::string_view::npos) {
      g.nodes[size_t(n)].placetokens = 1;
      remembered = PLACE;
      what = uint64_t(n);
      continue;
    }
    const std::string_view number = tok.substr(eq + 1);
    if (number.empty()) {
      g.nodes[size_t(n)].placetokens = 1;
    } else if (int64_t count = 0; read_token_count(number, count)) {
      g.nodes[size_t(n)].placetokens = uint64_t(count);
    } else {
      print_error("ERROR: Was expecting a number. Got %s. Bypassing markings parsing\n", std::string(tok).c_str());
      return false;
    }
    remembered = NOTHING;
  }
  return true;
}

int read_petrify_g_file(const std::string& path, eventgraph_record& g, signals_record& s) {
  if (!extension_is(path, ".g")) {
    print_error("ERROR: Given file extension is not \".g\"\n");
    return -1;
  }
  MappedFile file;
  if (!open_input(path, file)) return -1;
  return read_petrify_g_text(file.text(), g, s);
}

int read_petrify_g_text(std::string_view text, eventgraph_record& g, signals_record& s) {
  std::string marking;
  bool hasmarking = false;
  bool failed = false;
  std::vector<std::string_view> t;
  for_each_line(text, [&](std::string_view line) {
    split(line, " \n\t\r{},", t);
    if (t.empty() || t[0][0] == '#') return true;
    if (t[0][0] == '.') {
      static const char* const lists[4] = {".inputs", ".outputs", ".internal", ".dummy"};
      for (int k = 0; k < 4; ++k) {
        if (t[0] != lists[k]) continue;
        for (size_t i = 1; i < t.size() && t[i][0] != '#'; ++i) insert_signal(s, std::string(t[i]), k + 1);
        return true;
      }
      if (t[0] == ".marking") {
        // The rest after the keyword and its delimiter, verbatim.
        const size_t at = size_t(t[0].data() - line.data()) + t[0].size() + 1;
        marking = at <= line.size() ? std::string(line.substr(at)) : std::string();
        hasmarking = true;
      }
      return true;
    }
    const std::string source(t[0]);
    if (!determine_eventgraph_node_type_and_insert(g, s, source)) {
      failed = true;
      return false;
    }
    for (size_t i = 1; i < t.size() && t[i][0] != '#'; ++i) {
      const std::string destination(t[i]);
      if (!determine_eventgraph_node_type_and_insert(g, s, destination)) {
        failed = true;
        return false;
      }
      insert_eventgraph_edge(g, source, destination, 0, 0.0);
    }
    return true;
  });
  if (failed) {
    print_error("ERROR: .g file ERROR(s)\n");
    return -1;
  }
  // A marking read in part would leave the graph with tokens the file never gave.
  if (hasmarking && !petrify_g_file_parse_and_insert_markings(g, marking)) {
    print_error("ERROR: .g file ERROR(s)\n");
    return -1;
  }
  return 0;
}

int read_eventgraph_dot(const std::string& path, eventgraph_record& g) {
  if (!extension_is(path, ".dot")) {
    print_error("Error. Given file extension is not \".dot\"\n");
    return -1;
  }
  MappedFile file;
  if (!open_input(path, file)) return -1;
  std::vector<std::string_view> t;
  int lineno = 0;
  bool refused = false;
  for_each_line(file.text(), [&](std::string_view line) {
    ++lineno;
    split(line, "\"[]()>=,; \r\n\t", t);
    std::string source, destination;
    // An unlabelled edge takes the label defaults: delay 1, no token.
    double delay = 1.0;
    int64_t tokens = 0;
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] == "digraph" || t[i] == "}") break;
      if (i == 0) {
        source = std::string(t[i]);
      } else if (i == 2) {
        destination = std::string(t[i]);
      } else if (i != 1 && t[i] == "label") {
        // The label is the text after "label", up to '=', '"', ']' or ',' (parentheses kept).
        const size_t at = size_t(t[i].data() - line.data()) + t[i].size();
        std::vector<std::string_view> rest;
        split(line.substr(at), "=\"],", rest);
        // An edge whose label cannot be read would enter the period with made-up numbers.
        if (rest.empty() || !parse_g_or_dot_file_edge_label(std::string(rest[0]), delay, tokens)) {
          if (rest.empty()) print_error("ERROR: Invalid Edge Label.\n");
          print_error("ERROR: dot file %s, line %d: edge label refused.\n", path.c_str(), lineno);
          refused = true;
          return false;
        }
        break;
      }
    }
    if (!source.empty() && !destination.empty())
      insert_eventgraph_edge(g, source, destination, tokens, delay);
    else if (!source.empty() && find_eventgraph_node(g, source) < 0)
      insert_eventgraph_node(g, source);  // a node named again (as DOT allows) is the same node
    return true;
  });
  return refused ? -1 : 0;
}

namespace {

std::string safe_name(const std::string& name, bool lpn) {
  std::string out;
  out.reserve(name.size() + 8);
  for (char c : name) {
    if (c == '#')
      out += '_';
    else if (lpn && c == '+')
      out += "PLUS";
    else if (lpn && c == '-')
      out += "MINUS";
    else
      out += c;
  }
  return out;
}

// Which nodes and edges the strongly-connected-only mode writes.
void kept_parts(const eventgraph_record& g, bool scconly, std::vector<char>& nodes, std::vector<char>& edges) {
  nodes.assign(g.nodes.size(), 1);
  edges.assign(g.edges.size(), 1);
  if (!scconly) return;
  for (size_t n = 0; n < g.nodes.size(); ++n) {
    bool in = false, out = false;
    for (uint64_t e : g.nodes[n].predecessoredges) in = in || g.edges[e].stronglyconnected == 1;
    for (uint64_t e : g.nodes[n].successoredges) out = out || g.edges[e].stronglyconnected == 1;
    nodes[n] = in && out;
  }
  for (size_t e = 0; e < g.edges.size(); ++e)
    edges[e] = g.edges[e].stronglyconnected != 0 && nodes[g.edges[e].source] && nodes[g.edges[e].destination];
}

bool open_output(OutputFile& out, const std::string& path) {
  if (out.open(path)) return true;
  print_error("ERROR: fopen: %s (%s)\n", std::strerror(errno), path.c_str());
  return false;
}

}  // namespace

namespace {

// Whether `text`, read as load_g reads a .g file, gives the written part of `g`: the same node
// names and the same edges with the same tokens (delays are not part of the format).
template <class Name>
bool reads_back_to(const std::string& text, const eventgraph_record& g, const std::vector<char>& keepnode,
                   const std::vector<char>& keepedge, Name name) {
  eventgraph_record back;
  signals_record signals;
  if (read_petrify_g_text(text, back, signals) != 0) return false;
  if (back.hasplaces) {
    eventgraph_record converted;
    if (!convert_ptnet_to_eventgraph(back, converted)) return false;
    back = std::move(converted);
  }
  std::vector<std::string> want, got;
  for (size_t n = 0; n < g.nodes.size(); ++n)
    if (keepnode[n]) want.push_back(name(g.nodes[n].name));
  for (const eventgraph_node_record& n : back.nodes) got.push_back(n.name);
  std::vector<std::tuple<std::string, std::string, int64_t>> wantedges, gotedges;
  for (size_t e = 0; e < g.edges.size(); ++e)
    if (keepedge[e] && keepnode[g.edges[e].source] && keepnode[g.edges[e].destination])
      wantedges.emplace_back(name(g.nodes[g.edges[e].source].name), name(g.nodes[g.edges[e].destination].name),
                             g.edges[e].tokens);
  for (const eventgraph_edge_record& e : back.edges)
    gotedges.emplace_back(back.nodes[e.source].name, back.nodes[e.destination].name, e.tokens);
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  std::sort(wantedges.begin(), wantedges.end());
  std::sort(gotedges.begin(), gotedges.end());
  return want == got && wantedges == gotedges;
}

}  // namespace

bool write_eventgraph_RETG_g(const std::string& path, const eventgraph_record& g, const signals_record* s,
                             bool safenames, bool scconly) {
  // Written to memory first: the text must read back to the graph before it replaces the file.
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  if (!f) {
    print_error("ERROR: open_memstream: %s (%s)\n", std::strerror(errno), path.c_str());
    return false;
  }
  auto name = [&](const std::string& n) { return safenames ? safe_name(n, false) : n; };
  fprintf(f, ".name Vuruzavuvudar_dummy_RETG_name\n");
  if (s) {
    static const char* const keywords[4] = {"\n.inputs", "\n.outputs", "\n.internal", "\n.dummy"};
    for (int k = 0; k < 4; ++k) {
      if (s->lists[k].empty()) continue;
      fputs(keywords[k], f);
      for (const signals_entry_record& e : s->lists[k]) fprintf(f, " %s", name(e.name).c_str());
    }
  }
  fprintf(f, "\n\n.graph\n");
  std::vector<char> keepnode, keepedge;
  kept_parts(g, scconly, keepnode, keepedge);
  std::vector<uint64_t> marked;
  for (size_t n = 0; n < g.nodes.size(); ++n) {
    if (!keepnode[n]) continue;
    fputs(name(g.nodes[n].name).c_str(), f);
    for (uint64_t e : g.nodes[n].successoredges) {
      if (!keepedge[e]) continue;
      fprintf(f, " %s", name(g.nodes[g.edges[e].destination].name).c_str());
      if (g.edges[e].tokens > 0) marked.push_back(e);
    }
    fputc('\n', f);
  }
  fprintf(f, ".marking {");
  for (uint64_t e : marked) {
    const eventgraph_edge_record& r = g.edges[e];
    const std::string a = name(g.nodes[r.source].name), b = name(g.nodes[r.destination].name);
    if (!safenames)
      r.tokens > 1 ? fprintf(f, "<%s,%s>=%lu ", a.c_str(), b.c_str(), (unsigned long)r.tokens)
                   : fprintf(f, "<%s,%s> ", a.c_str(), b.c_str());
    else
      r.tokens >= 2 ? fprintf(f, " <%s,%s>=%lu", a.c_str(), b.c_str(), (unsigned long)r.tokens)
                    : fprintf(f, " <%s,%s>", a.c_str(), b.c_str());
  }
  fprintf(f, " }\n.end\n");
  fclose(f);
  const std::string text(buffer, size);
  free(buffer);
  if (!reads_back_to(text, g, keepnode, keepedge, name)) {
    print_error(
        "ERROR: Event Graph cannot be saved as a .g file: read back, the file would not give the same graph (a .g "
        "file keeps signal transitions, tokens and places, not delays or names outside its signal lists).\n");
    return false;
  }
  OutputFile out;
  if (!open_output(out, path)) return false;
  fputs(text.c_str(), out.get());
  return out.commit(".g");
}

bool write_eventgraph_RETG_petrinet(const std::string& path, const eventgraph_record& g, bool safenames,
                                    bool scconly) {
  OutputFile out, property;
  if (!open_output(out, path)) return false;
  FILE* f = out.get();
  auto name = [&](const std::string& n) { return safenames ? safe_name(n, true) : n; };
  std::vector<char> keepnode, keepedge;
  kept_parts(g, scconly, keepnode, keepedge);
  fprintf(f, ".name Vuruzavuvudar_dummy_RETG_name\n\n.dummy ");
  for (size_t n = 0; n < g.nodes.size(); ++n)
    if (keepnode[n]) fprintf(f, safenames ? "%s " : " %s", name(g.nodes[n].name).c_str());
  fprintf(f, "\n\n.graph\n");
  std::vector<uint64_t> marked;
  for (size_t n = 0; n < g.nodes.size(); ++n) {
    if (!keepnode[n]) continue;
    fputs(name(g.nodes[n].name).c_str(), f);
    // The transition line tests the label alone; the place lines need both ends kept.
    for (uint64_t e : g.nodes[n].successoredges)
      if (!scconly || g.edges[e].stronglyconnected != 0) fprintf(f, " p%lu", (unsigned long)e);
    fputc('\n', f);
    for (uint64_t e : g.nodes[n].successoredges) {
      if (!keepedge[e]) continue;
      fprintf(f, "p%lu %s\n", (unsigned long)e, name(g.nodes[g.edges[e].destination].name).c_str());
      if (g.edges[e].tokens > 0) marked.push_back(e);
    }
    fputc('\n', f);
  }
  fprintf(f, ".marking {");
  for (uint64_t e : marked)
    g.edges[e].tokens > 1 ? fprintf(f, " p%lu=%lu", (unsigned long)e, (unsigned long)g.edges[e].tokens)
                          : fprintf(f, " p%lu", (unsigned long)e);
  fprintf(f, " }\n.end\n");
  const std::string propertypath = path + ".property-Place_redundancy.re";
  if (!open_output(property, propertypath)) return false;
  FILE* p = property.get();
  fputs(
      "// Checks whether the given set of places can be removed from the net without affecting its behaviour, in "
      "the\n// sense that no transition can be disabled solely because of the absence of tokens on any of these "
      "places.\nlet PNAMES = {",
      p);
  for (uint64_t e : marked)
    g.edges[e].tokens > 1 ? fprintf(p, " \"p%lu=%lu\",", (unsigned long)e, (unsigned long)g.edges[e].tokens)
                          : fprintf(p, " \"p%lu\",", (unsigned long)e);
  fputs(
      " \"\"} \\ {\"\"},\nPL = gather pn in PNAMES { P pn }\n{\n  exists t in TRANSITIONS {\n        ~@t\n        "
      "&\n        forall p in pre t \\ PL { $p }\n    }\n}\n",
      p);
  // Both or neither: the property file names the places of the net beside it.
  if (!out.finish("LPN") || !property.finish("LPN property")) return false;
  return out.commit("LPN") && property.commit("LPN property");
}

bool convert_ptnet_to_eventgraph(const eventgraph_record& net, eventgraph_record& out) {
  out = eventgraph_record();
  for (const eventgraph_node_record& n : net.nodes) {
    if (n.kind == EVENTGRAPH_TRANSITION) {
      for (uint64_t ei : n.successoredges) {
        const eventgraph_edge_record& e = net.edges[ei];
        if (net.nodes[e.destination].kind == EVENTGRAPH_PLACE) continue;
        insert_eventgraph_edge(out, n.name, net.nodes[e.destination].name, e.tokens, e.delay);
      }
      if (n.successoredges.empty() && n.predecessoredges.empty()) insert_eventgraph_node(out, n.name);
      continue;
    }
    if (n.successoredges.empty()) continue;
    for (uint64_t oi : n.successoredges) {
      const eventgraph_node_record& b = net.nodes[net.edges[oi].destination];
      if (b.kind == EVENTGRAPH_PLACE) {
        print_plain("ERROR: We cannot have two places connected with each other: (%s)->(%s)\n", n.name.c_str(),
                    b.name.c_str());
        return false;
      }
      for (uint64_t ii : n.predecessoredges) {
        const eventgraph_node_record& a = net.nodes[net.edges[ii].source];
        if (a.kind == EVENTGRAPH_PLACE) {
          print_plain("ERROR: We cannot have two places connected with each other: (%s)->(%s)\n", a.name.c_str(),
                      n.name.c_str());
          return false;
        }
        insert_eventgraph_edge(out, a.name, b.name, int64_t(n.placetokens), 0.0);
      }
    }
  }
  return true;
}

int64_t find_eventgraph_edge_from_to(const eventgraph_record& g, const std::string& source,
                                     const std::string& destination) {
  int64_t s = -1, d = -1;
  if (!find_eventgraph_edge_ends(g, source, destination, s, d)) return -1;
  for (uint64_t ei : g.nodes[size_t(s)].successoredges)
    if (g.edges[ei].destination == uint64_t(d)) return int64_t(ei);
  return -1;
}

bool insert_eventgraph_edge_tokens_num(eventgraph_record& g, long tokens, const std::string& source,
                                       const std::string& destination, bool add) {
  const int64_t e = find_eventgraph_edge_from_to(g, source, destination);
  if (e < 0) {
    print_error("ERROR: Edge %s -> %s NOT Found!\n", source.c_str(), destination.c_str());
    return false;
  }
  int64_t& t = g.edges[size_t(e)].tokens;
  const int64_t value = add ? t + int64_t(tokens) : int64_t(tokens);
  if (value < 0 || value > EVENTGRAPH_MAX_TOKENS) {
    print_error("ERROR: Edge %s -> %s would hold %ld tokens: from 0 to %ld are allowed.\n", source.c_str(),
                destination.c_str(), (long)value, (long)EVENTGRAPH_MAX_TOKENS);
    return false;
  }
  t = value;
  print_info("INFO: Edge %s -> %s Tokens Number: %ld.\n", source.c_str(), destination.c_str(), (long)t);
  return true;
}

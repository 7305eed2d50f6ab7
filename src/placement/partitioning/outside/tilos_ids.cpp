#include "placement/partitioning/outside/tilos_ids.h"

#include <charconv>
#include <string_view>

#include "io/mapped_file.h"
#include "io/output_file.h"
#include "netlist/tables/design_tables.h"
#include "placement/partitioning/mlpartitions.h"
#include "shell/messages.h"

namespace {

// The blank-separated fields of one line; carriage returns separate as blanks do.
int split_fields(std::string_view line, std::string_view (&f)[5]) {
  int n = 0;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const size_t b = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > b) {
      if (n < 5) f[n] = line.substr(b, i - b);
      ++n;
    }
  }
  return n;
}

bool whole_number(std::string_view w, uint64_t& v) {
  const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
  return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

int type_of(std::string_view w) {
  static const char* const words[] = {"port", "stdcell", "macro", "macro_pin"};
  for (int t = 0; t < 4; ++t)
    if (w == words[t]) return t;
  return -1;
}

bool refuse(const std::string& path, uint64_t line, const char* why) {
  print_error("ERROR: Invalid TILOS node-id file %s, line %lu: %s\n", path.c_str(), (unsigned long)line, why);
  return false;
}

}  // namespace

bool load_TILOS_HMETIS_IDs(const std::string& path, std::vector<tilos_node>& nodes, int fs) {
  nodes.clear();
  MappedFile file;
  if (!file.open(path)) {
    print_error("ERROR: Unable to create requested file %s\n", path.c_str());
    return false;
  }
  const std::string_view text = file.text();
  DesignStep& d = design[fs];
  const std::string top = d.modules.valid(d.topmodule) ? d.modules.name(d.topmodule).str() : "";
  std::vector<tilos_node> got;
  std::vector<std::string> references;
  uint64_t count = 0, line = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view l = text.substr(at, end - at);
    at = end + 1;
    ++line;
    std::string_view f[5];
    const int n = split_fields(l, f);
    if (line == 1) {
      if (n == 0 || !whole_number(f[0], count)) return refuse(path, line, "no node count");
      continue;
    }
    if (n == 0) continue;  // a blank line describes nothing
    if (n != 4) return refuse(path, line, "not four fields (type, node, id, reference)");
    if (got.size() >= count) return refuse(path, line, "more nodes than the count");
    tilos_node node;
    node.type = type_of(f[0]);
    if (node.type < 0) return refuse(path, line, "unknown type word");
    if (!whole_number(f[2], node.id)) return refuse(path, line, "the node id is no whole number");
    node.name = top + "/" + std::string(f[1]);
    references.push_back(top + "/" + std::string(f[3]));
    got.push_back(std::move(node));
  }
  if (line == 0) return refuse(path, 1, "no node count");
  if (got.size() < count) return refuse(path, line + 1, "fewer nodes than the count");
  // A node the design does not have would be written as no partition: the file is refused.
  for (size_t i = 0; i < got.size(); ++i) {
    tilos_node& node = got[i];
    const std::string& ref = references[i];
    if (node.type == TILOS_PORT) {
      if (!d.topmoduleports.find(ref, node.reference)) {
        print_error("ERROR: Inconsistency in TILOS Netlist Naming. Unable to locate Top module moduleport %s!\n",
                    ref.c_str());
        return false;
      }
    } else if (!d.components.find(ref, node.reference)) {
      print_error("ERROR: Inconsistency in TILOS Netlist Naming. Unable to locate Component %s!\n", ref.c_str());
      return false;
    }
  }
  nodes.swap(got);
  return true;
}

bool write_TILOS_hmetis_format_partitions(const std::string& path, const std::vector<tilos_node>& nodes, int fs) {
  OutputFile out;
  if (!out.open(path)) {
    print_error("ERROR: Unable to create requested file %s\n", path.c_str());
    return false;
  }
  for (const tilos_node& node : nodes) {
    const int64_t p = node.type == TILOS_PORT ? get_topmoduleport_mlpartition(node.reference, fs)
                                              : get_component_mlpartition(node.reference, fs);
    fprintf(out.get(), "%d\n", p < 0 ? -1 : int(p));
  }
  return out.commit("partition");
}

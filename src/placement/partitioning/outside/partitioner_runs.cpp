#include "placement/partitioning/outside/partitioner_runs.h"

#include <omp.h>
#include <sys/stat.h>
#include <tcl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "io/floorplan_scripts.h"
#include "io/mapped_file.h"
#include "io/output_file.h"
#include "netlist/tables/design_tables.h"
#include "placement/partitioning/mlobjects/mlobjects_build.h"
#include "placement/partitioning/outside/hypergraph_files.h"
#include "placement/partitioning/outside/outside_parameters.h"
#include "placement/partitioning/outside/partition_mlclusters.h"
#include "shell/messages.h"
#include "shell/shell_commands.h"
#include "shell/temp_folder.h"

const char* tool_variable(outside_tool t) {
  switch (t) {
    case outside_tool::hmetis: return "HMETIS_EXECUTABLE_PATH";
    case outside_tool::tritonpart: return "TRITONPART_EXECUTABLE_PATH";
    case outside_tool::khmetis: return "KHMETIS_EXECUTABLE_PATH";
    case outside_tool::patoh: return "PATOH_EXECUTABLE_PATH";
    case outside_tool::kahypar: return "KAHYPAR_EXECUTABLE_PATH";
    case outside_tool::mtkahypar: return "MTKAHYPAR_EXECUTABLE_PATH";
  }
  return "";
}

const char* tool_name(outside_tool t) {
  switch (t) {
    case outside_tool::hmetis: return "hMETIS";
    case outside_tool::tritonpart: return "TritonPart";
    case outside_tool::khmetis: return "khMETIS";
    case outside_tool::patoh: return "PaToH";
    case outside_tool::kahypar: return "KaHyPar";
    case outside_tool::mtkahypar: return "KaHyPar_MT";
  }
  return "";
}

std::vector<std::string> tool_arguments(outside_tool t, const std::string& program, const std::string& input, int k,
                                        const std::string& fixfile) {
  const std::string& hypergraph = input;
  std::vector<std::string> a{program};
  auto ints = [&](std::initializer_list<int> v) {
    for (int x : v) a.push_back(std::to_string(x));
  };
  switch (t) {
    case outside_tool::hmetis:
      a.push_back(hypergraph);
      if (!fixfile.empty()) a.push_back(fixfile);
      ints({k, hmetisUBF, hmetisvcycleiterations, hmetisclusteringtype, hmetispartitioningtype, hmetisvcycletype,
            hmetisrecostracttype, hmetisdebuglevel});
      break;
    case outside_tool::khmetis:
      a.push_back(hypergraph);
      if (!fixfile.empty()) a.push_back(fixfile);
      ints({k, kmetisUBF, kmetisvcycleiterations, kmetisclusteringtype, kmetisotype, kmetisvcycletype,
            kmetisdebuglevel});
      break;
    case outside_tool::patoh:
      a.push_back(hypergraph);
      ints({k});
      break;
    case outside_tool::kahypar:
    case outside_tool::mtkahypar: {
      const bool mt = t == outside_tool::mtkahypar;
      a.insert(a.end(), {"-h", hypergraph, "-k", std::to_string(k), "-e",
                         formatted_text("%lf", mt ? kahyparMTarearatio : kahypararearatio), "-o", "cut", "-m",
                         "direct", "-p",
                         mt ? "io/mt-kahypar/config/default_flow_preset.ini"
                            : "io/kahypar/config/cut_kKaHyPar_sea20.ini"});
      break;
    }
    case outside_tool::tritonpart: a.push_back(input); break;
  }
  return a;
}

std::string triton_part_script(const std::string& hypergraph, int k) {
  // The tool evaluates the script: a name is data, never a command substitution.
  return tcl_list({"triton_part_hypergraph", "-hypergraph_file", hypergraph, "-num_parts", std::to_string(k),
                   "-balance_constraint", std::to_string(hmetisUBF), "-seed", "2"}) +
         "\nexit\n";
}

std::string result_file_name(outside_tool t, const std::string& hypergraph, int k) {
  if (t == outside_tool::kahypar || t == outside_tool::mtkahypar) {
    // The ratio as the tool prints it in the name: shortest form (0.03, 0.1, 1).
    const double e = t == outside_tool::mtkahypar ? kahyparMTarearatio : kahypararearatio;
    return hypergraph + ".part" + std::to_string(k) + ".epsilon" + formatted_text("%g", e) + ".seed0.KaHyPar";
  }
  return hypergraph + ".part." + std::to_string(k);
}

std::string joined_arguments(const std::vector<std::string>& argv) {
  std::string s;
  for (const std::string& w : argv) s += (s.empty() ? "" : " ") + w;
  return s;
}

namespace {

// The lines of a result file, each split into its blank-separated words; a carriage return
// before the line end is a blank, and a last line without its line end still counts.
class result_lines {
 public:
  explicit result_lines(std::string_view text) : text_(text) {}
  // The next line's words (at most 3 kept; `count` has them all); false at the end.
  bool next(std::string_view (&w)[3], int& count) {
    if (at_ >= text_.size()) return false;
    ++number_;
    size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos) end = text_.size();
    count = 0;
    size_t i = at_;
    while (i < end) {
      while (i < end && (text_[i] == ' ' || text_[i] == '\t' || text_[i] == '\r')) ++i;
      const size_t b = i;
      while (i < end && text_[i] != ' ' && text_[i] != '\t' && text_[i] != '\r') ++i;
      if (i > b) {
        if (count < 3) w[count] = text_.substr(b, i - b);
        ++count;
      }
    }
    at_ = end + 1;
    return true;
  }
  uint64_t number() const { return number_; }

 private:
  std::string_view text_;
  size_t at_ = 0;
  uint64_t number_ = 0;
};

bool whole_integer(std::string_view w, long& v) {
  const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
  return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

bool refuse_line(const std::string& path, uint64_t line, const char* why) {
  print_error("ERROR: Invalid partition file %s, line %lu: %s\n", path.c_str(), (unsigned long)line, why);
  return false;
}

}  // namespace

bool read_partition_result(const std::string& path, uint64_t nodes, int k, std::vector<int>& parts) {
  parts.clear();
  MappedFile file;
  if (!file.open(path)) {
    print_error("ERROR: Unable to open %s file\n", path.c_str());
    return false;
  }
  std::vector<int> got;
  got.reserve(nodes);
  result_lines lines(file.text());
  std::string_view w[3];
  int count = 0;
  while (lines.next(w, count)) {
    const uint64_t number = lines.number();
    if (number > nodes) return refuse_line(path, number, "more lines than nodes");
    if (count == 0) return refuse_line(path, number, "no partition");
    if (count > 1) return refuse_line(path, number, "more than one value");
    long p = 0;
    if (!whole_integer(w[0], p)) return refuse_line(path, number, "not an integer");
    if (p < 0 || p >= k) return refuse_line(path, number, "partition outside 0 .. k-1");
    got.push_back(int(p));
  }
  if (got.size() != nodes) return refuse_line(path, lines.number() + 1, "fewer lines than nodes");
  parts.swap(got);
  return true;
}

bool read_membership_result(const std::string& path, uint64_t nodes, int k, const std::vector<bool>& named,
                            std::vector<int>& parts) {
  parts.clear();
  MappedFile file;
  if (!file.open(path)) {
    print_error("ERROR: Unable to open %s file\n", path.c_str());
    return false;
  }
  std::vector<int> got(nodes, -1);
  result_lines lines(file.text());
  std::string_view w[3];
  int count = 0;
  while (lines.next(w, count)) {
    const uint64_t number = lines.number();
    if (count != 2) return refuse_line(path, number, "not a node and its cluster");
    long id = 0, c = 0;
    if (!whole_integer(w[0], id) || !whole_integer(w[1], c)) return refuse_line(path, number, "not an integer");
    if (id < 0 || uint64_t(id) >= nodes) return refuse_line(path, number, "node outside 0 .. n-1");
    if (c < 0 || c >= k) return refuse_line(path, number, "cluster outside 0 .. k-1");
    if (got[size_t(id)] != -1) return refuse_line(path, number, "node named twice");
    got[size_t(id)] = int(c);
  }
  // A node the clustering program was given and left out would be in no mlcluster.
  for (size_t v = 0; v < got.size() && v < named.size(); ++v)
    if (named[v] && got[v] == -1) {
      print_error("ERROR: Invalid partition file %s: node %lu has no line\n", path.c_str(), (unsigned long)v);
      return false;
    }
  parts.swap(got);
  return true;
}

std::string outside_program(const char* variable, const char* name) {
  const char* value = std::getenv(variable);
  if (!value || !*value) {
    print_error("ERROR: Environment variable %s is not set\n", variable);
    return "";
  }
  struct stat st {};
  if (stat(value, &st) != 0 || !S_ISREG(st.st_mode)) {
    print_error("ERROR: Unable to locate %s executable\n", name);
    return "";
  }
  // A bare name is the file found here, not one of the search path's.
  const std::string path = value;
  return path.find('/') == std::string::npos ? "./" + path : path;
}

run_folder::run_folder() {
  std::string name = temp_output_directory() + "partitioner-XXXXXX";
  if (!mkdtemp(name.data())) {
    print_error("ERROR: Directory %s produces System Error: %s!\n", name.c_str(), strerror(errno));
    return;
  }
  path_ = name + "/";
}

run_folder::~run_folder() {
  if (made()) remove_folder_tree(path_.substr(0, path_.size() - 1).c_str());
}

bool run_outside_program(const std::vector<std::string>& argv, const char* name, const char* timename) {
  print_plain("system: %s\n", joined_arguments(argv).c_str());
  fflush(stdout);
  const double start = omp_get_wtime();
  const int status = run_program(argv);
  print_info("INFO: %s Execution time %lf\n", timename, omp_get_wtime() - start);
  if (status == -1) return false;  // run_program printed why
  if (status != 0) {
    print_error("ERROR: %s exited with status %d\n", name, status);
    return false;
  }
  return true;
}

bool written_by_program(const std::string& path, const char* name) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    print_error("ERROR: %s wrote no result file %s\n", name, path.c_str());
    return false;
  }
  return true;
}

namespace {

struct tool_row {
  hypergraph_format format;
  int* k;
  int* ionets;
  const char* timename;
};

tool_row row_of(outside_tool t) {
  switch (t) {
    case outside_tool::hmetis: return {hypergraph_format::hmetis, &hmetispartitionsnumber, &hmetisincludeIOconnections, "hMETIS"};
    case outside_tool::tritonpart:
      return {hypergraph_format::hmetis, &hmetispartitionsnumber, &hmetisincludeIOconnections, "TritonPart"};
    case outside_tool::khmetis:
      return {hypergraph_format::khmetis, &kmetispartitionsnumber, &kmetisincludeIOconnections, "khMETIS"};
    case outside_tool::patoh: return {hypergraph_format::patoh, &patohpartitionsnumber, &patohincludeIOconnections, "PaToH"};
    case outside_tool::kahypar:
      return {hypergraph_format::kahypar, &kahyparpartitionsnumber, &kahyparincludeIOconnections, "KaHyPar"};
    case outside_tool::mtkahypar:
      return {hypergraph_format::mtkahypar, &kahyparMTpartitionsnumber, &kahyparMTincludeIOconnections, "MT-KaHyPar"};
  }
  return {};
}

int run_partitioner(outside_tool t, int fs) {
  const tool_row row = row_of(t);
  const std::string program = outside_program(tool_variable(t), tool_name(t));
  if (program.empty()) return TCL_ERROR;
  const int k = *row.k;
  if (k < 1) {
    print_error("ERROR: Invalid %s Partitions Number %d.\n", tool_name(t), k);
    return TCL_ERROR;
  }
  // The successor lists the hyperedges are made of, and the connectivity the result is given.
  if (extract_mlobjectsCCs_dependencies(fs) == -1) return TCL_ERROR;
  component_numbering numbers;
  numbers.build(fs);
  run_folder folder;
  if (!folder.made()) return TCL_ERROR;
  const std::string hgr = folder.file(hypergraph_file_name(row.format, fs));
  hypergraph_counts counts;
  if (!write_hypergraph_file(hgr, row.format, *row.ionets == 1, numbers, fs, counts)) return TCL_ERROR;
  std::string input = hgr;
  if (t == outside_tool::tritonpart) {
    input = folder.file("triton_part.tcl");
    OutputFile script;
    if (!script.open(input)) {
      print_error("ERROR: Unable to open triton_part.tcl script file\n");
      return TCL_ERROR;
    }
    fputs(triton_part_script(hgr, k).c_str(), script.get());
    if (!script.commit("TritonPart script")) return TCL_ERROR;
  }
  const std::string result = result_file_name(t, hgr, k);
  if (!run_outside_program(tool_arguments(t, program, input, k), tool_name(t), row.timename)) return TCL_ERROR;
  if (!written_by_program(result, tool_name(t))) return TCL_ERROR;
  std::vector<int> parts;
  if (!read_partition_result(result, numbers.size(), k, parts)) return TCL_ERROR;
  return partitions_to_mlclusters(numbers, parts, k, fs) ? TCL_OK : TCL_ERROR;
}

}  // namespace

int call_hmetis(int fs) { return run_partitioner(outside_tool::hmetis, fs); }
int call_triton_part(int fs) { return run_partitioner(outside_tool::tritonpart, fs); }
int call_kmetis(int fs) { return run_partitioner(outside_tool::khmetis, fs); }
int call_patoh(int fs) { return run_partitioner(outside_tool::patoh, fs); }
int call_kahypar(int fs) { return run_partitioner(outside_tool::kahypar, fs); }
int call_mtkahypar(int fs) { return run_partitioner(outside_tool::mtkahypar, fs); }

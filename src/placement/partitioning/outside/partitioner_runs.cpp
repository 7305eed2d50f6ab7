#include "placement/partitioning/outside/partitioner_runs.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "placement/partitioning/outside/outside_parameters.h"
#include "shell/messages.h"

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

std::vector<std::string> tool_arguments(outside_tool t, const std::string& program, const std::string& hypergraph,
                                        int k, const std::string& fixfile) {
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
    case outside_tool::tritonpart: a.push_back("triton_part.tcl"); break;
  }
  return a;
}

std::string triton_part_script(const std::string& hypergraph, int k) {
  return formatted_text("triton_part_hypergraph -hypergraph_file %s -num_parts %d -balance_constraint %d -seed 2\n",
                        hypergraph.c_str(), k, hmetisUBF) +
         "exit\n";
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

bool read_partition_result(const std::string& path, uint64_t nodes, int k, std::vector<int>& parts) {
  parts.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    print_error("ERROR: Unable to open %s file\n", path.c_str());
    return false;
  }
  std::vector<int> got;
  got.reserve(nodes);
  std::string line;
  uint64_t number = 0;
  auto refuse = [&](const char* why) {
    print_error("ERROR: Invalid partition file %s, line %lu: %s\n", path.c_str(), (unsigned long)number, why);
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number > nodes) return refuse("more lines than nodes");
    std::istringstream words(line);
    std::string token, extra;
    if (!(words >> token)) return refuse("no partition");
    if (words >> extra) return refuse("more than one value");
    errno = 0;
    char* end = nullptr;
    const long p = std::strtol(token.c_str(), &end, 10);
    if (*end != '\0' || errno != 0) return refuse("not an integer");
    if (p < 0 || p >= k) return refuse("partition outside 0 .. k-1");
    got.push_back(int(p));
  }
  if (got.size() != nodes) {
    ++number;
    return refuse("fewer lines than nodes");
  }
  parts.swap(got);
  return true;
}

#include "placement/partitioning/mlpartition_reports.h"

#include <algorithm>
#include <string>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "placement/partitioning/histogram_plot.h"
#include "placement/partitioning/mlobjects/level_mlobjects.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlpartitions.h"
#include "shell/messages.h"

namespace {

struct stats {
  double min = 0, avg = 0, median = 0, deviation = 0, max = 0;
};

stats stats_of(std::vector<double> values) {
  stats s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  const uint64_t n = values.size();
  s.min = values.front();
  s.max = values.back();
  s.avg = data_mean(values.data(), n);
  s.median = data_median(values.data(), n);
  s.deviation = data_standard_deviation(values.data(), n);
  return s;
}

}  // namespace

void dump_mlpartitions_stats(int fs) {
  print_divider_line();
  print_info("INFO: Multi-Level Partitions Stats:\n");
  std::vector<double> members, areas;
  for (const mlpartitions_record& p : mlpartitions[fs]) {
    members.push_back(double(p.count()));
    areas.push_back(p.area);
  }
  const stats a = stats_of(areas), m = stats_of(members);
  const auto row = [](const char* name, double area, double count) {
    return formatted_text("%s\t%.3lf\t%lu\t", name, area, (unsigned long)count);
  };
  const std::vector<std::string> rows = {"Stats\tLevel 1\tLevel 1\t",
                                         "Parameter\tAreas\tMembers\t",
                                         row("MIN", a.min, m.min),
                                         row("AVG", a.avg, m.avg),
                                         row("MEDIAN", a.median, m.median),
                                         row("Stand Dev", a.deviation, m.deviation),
                                         row("MAX", a.max, m.max)};
  dump_extended_columnformatted_report(rows, 2, rows.size());
  uint64_t hoc = 0, coc = 0;
  if (extract_mlpartitions_nets_based_cutsize(hoc, coc, fs))
    print_info("INFO: Nets Based Multi-Level Partitions Cutsize: HOC %ld, COC %ld\n", (long)hoc, (long)coc);
  extract_mlpartitions_cutsize(hoc, coc, fs);
  print_info("INFO: Multi-Level Partitions Cutsize: HOC %ld, COC %ld\n", (long)hoc, (long)coc);
  print_divider_line();
}

void dump_mlpartition(uint64_t index, int fs) {
  const mlpartitions_record& p = mlpartitions[fs][index];
  printf("Multi-Level Cluster Index: %lu, Name: %s, Number of Members: %lu, Area: %.3fum^2\n", (unsigned long)index,
         p.name.c_str(), (unsigned long)p.count(), p.area);
  print_divider_line();
  for (uint64_t i = 0; i < p.count(); ++i) {
    const mlobject_id_record& id = p.members[i];
    switch (p.types[i]) {
      case MLOBJECT_COMPONENT:
        printf("Member is Component, Component %s\n", get_mlpartition_member_name(index, i, fs).c_str());
        break;
      case MLOBJECT_MLCLUSTER: printf("Member is Multi-Level Cluster, Index %lu\n", (unsigned long)id.first); break;
      case MLOBJECT_SDP: {
        const hashref module{id.first, id.slot};
        const std::string modulename = design[fs].modules.valid(module) ? design[fs].modules.name(module).str() : "";
        printf("Member is Structural Cluster, Module: %s, Group: %lu, Group Name: %s\n", modulename.c_str(),
               (unsigned long)id.group, get_mlpartition_member_name(index, i, fs).c_str());
        break;
      }
      case MLOBJECT_PORT:
        printf("Member is Topmodule port, Component %s\n", get_mlpartition_member_name(index, i, fs).c_str());
        break;
      default: break;
    }
  }
  print_divider_line();
  printf("Multi-Level Partition Index: %lu, Total Cells: %lu\n", (unsigned long)index, (unsigned long)p.count());
  std::string names;
  for (uint64_t i = 0; i < p.count(); ++i) {
    if (p.types[i] < MLOBJECT_COMPONENT || p.types[i] > MLOBJECT_PORT) continue;
    if (!names.empty()) names += ", ";
    names += get_mlpartition_member_name(index, i, fs);
  }
  if (!names.empty()) printf("%s\n", names.c_str());
  print_divider_line();
}

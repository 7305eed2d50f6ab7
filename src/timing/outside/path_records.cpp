#include "timing/outside/path_records.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <tuple>

#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"

namespace {

const paths_record* record(int step, uint64_t index) {
  const auto& paths = design[step].paths;
  return index < paths.size() ? &paths[index] : nullptr;
}

const KeyName& point_name(int step, hashref g) { return design[step].gatepins.name(g); }

void invalid_parent(uint64_t index, int step) {
  print_one_attr(0, COLOUR_ERROR);
  print_plain("ERROR: Invalid Parent Path Number %lu for Flow Step ", static_cast<unsigned long>(index));
  print_flowstep(step);
  printf(".\n");
  print_one_attr(0, COLOUR_RESET);
}

// A pin name of a component is an output when only outputs use it, or when inputs use it too
// and the component's own cell has it as an output. -1 when the cell lacks a pin of that name.
int output_pin(const std::string& pin, hashref libcell) {
  const auto& names = library;
  if (std::find(names.compinnames.begin(), names.compinnames.end(), pin) != names.compinnames.end()) {
    const libcell_record* cell = libcell.none() ? nullptr : get_libcell(libcell.bucket, libcell.slot);
    if (cell)
      for (const auto& p : cell->pins)
        if (p.name == pin) return p.direction == LIBPIN_OUTPUT ? 1 : 0;
    return -1;
  }
  return std::find(names.outpinnames.begin(), names.outpinnames.end(), pin) != names.outpinnames.end() ? 1 : 0;
}

}  // namespace

void dump_paths(int step) {
  printf("Dumping Paths:\n");
  const auto& paths = design[step].paths;
  for (size_t j = 0; j < paths.size(); ++j) {
    print_divider_line();
    printf("Path %lu\n", static_cast<unsigned long>(j));
    printf("Gate Pin Nodes:\n");
    for (hashref g : paths[j].gatepins) printf("%s\n", point_name(step, g).c_str());
    printf("Arrival Time: %1.3f\n", paths[j].arrival);
    printf("Required Arrival Time: %1.3f\n", paths[j].required);
    printf("Slack: %1.3f\n", paths[j].slack);
  }
  print_divider_line();
}

int64_t path_extract_data(int step, uint64_t index, path_point_data& data, int /*print*/) {
  data = path_point_data{};
  if (componentnum(step) == 0) {
    print_error("ERROR: No Gate Components Loaded. Please load a DEF file.\n");
    return -1;
  }
  const paths_record* p = record(step, index);
  if (!p) {
    print_error("ERROR: Path %lu does not exist.\n", static_cast<unsigned long>(index + 1));
    return -1;
  }
  const auto& gatepins = design[step].gatepins;
  const auto& components = design[step].components;
  double prevx = 0.0, prevy = 0.0;
  const size_t n = p->gatepins.size();
  for (size_t i = 0; i < n; ++i) {
    const hashref g = p->gatepins[i];
    const auto& name = gatepins.name(g);
    double delay = 0.0;
    if (i + 1 < n) {
      const GatepinRec& rec = gatepins[g];
      const hashref next = p->gatepins[i + 1];
      const gatepin_extras* extras = rec.extras.get();
      if (!rec.cons.empty() || (extras && !extras->delays.empty())) {
        size_t k = 0;
        while (k < rec.cons.size() && rec.cons[k] != next) ++k;
        if (k == rec.cons.size()) {
          print_error("ERROR: Cannot find Gate Connection from %s to %s.\n", name.c_str(),
                      gatepins.name(next).c_str());
          return -1;
        }
        delay = extras && k < extras->delays.size() ? extras->delays[k].rise : 0.0;
      }
    }
    const size_t slash = name.rfind('/');
    const std::string compname = slash == std::string::npos ? name : name.substr(0, slash);
    hashref c;
    if (!components.find(compname, c)) {
      print_plain("Unable to find Component %s.\n", compname.c_str());
      return -1;
    }
    const ComponentRec& comp = components[c];
    int iscomponent = 0, output = 0;
    double width = 0.2, height = 0.2;
    if (slash != std::string::npos) {
      iscomponent = 1;
      const libcell_record* cell = comp.libcell.none() ? nullptr : get_libcell(comp.libcell.bucket, comp.libcell.slot);
      width = cell ? cell->width : 0.0;
      height = cell ? cell->height : 0.0;
      const std::string pin = name.substr(slash + 1);
      output = output_pin(pin, comp.libcell);
      if (output < 0) {
        print_plain("Unable to find Library Pin %s.", pin.c_str());
        return -1;
      }
    }
    double step_length = 0.0;
    if (!output && i > 0) step_length = std::fabs(comp.x - prevx) + std::fabs(comp.y - prevy);
    data.total += step_length;
    data.component.push_back(iscomponent);
    data.direction.push_back(output ? 1 : -1);
    data.x.push_back(comp.x);
    data.y.push_back(comp.y);
    data.width.push_back(width);
    data.height.push_back(height);
    data.delay.push_back(delay);
    data.wirelength.push_back(step_length);
    prevx = comp.x;
    prevy = comp.y;
  }
  return int64_t(n);
}

int64_t find_critical_path(int step, uint64_t index, int step2) {
  const paths_record* parent = record(step, index);
  if (!parent) {
    invalid_parent(index, step);
    return -1;
  }
  if (numpaths(step2) == 0) {
    print_one_attr(0, COLOUR_ERROR);
    print_plain("ERROR: No STA Paths found for Flow Step ");
    print_flowstep(step2);
    printf(".\n");
    print_one_attr(0, COLOUR_RESET);
    return -1;
  }
  std::vector<std::string> names;
  for (hashref g : parent->gatepins) names.push_back(point_name(step, g));
  const double weight = names.empty() ? 0.0 : 1.0 / double(names.size());
  size_t best = 0;
  double bestindex = 0.0;
  const auto& candidates = design[step2].paths;
  for (size_t i = 0; i < candidates.size(); ++i) {
    std::set<std::string> theirs;
    for (hashref g : candidates[i].gatepins) theirs.insert(point_name(step2, g));
    double similarity = 0.0;
    for (const std::string& n : names)
      if (theirs.count(n)) similarity += weight;
    print_plain("Target Path %lu - Path Similarity Index = %.3f\n", static_cast<unsigned long>(i + 1), similarity);
    if (similarity > bestindex) {
      bestindex = similarity;
      best = i;
    }
  }
  print_info("Path %lu possesses maximum similarity of %.3f\n", static_cast<unsigned long>(best + 1), bestindex);
  return int64_t(best);
}

uint32_t path_diff(int step, uint64_t index, int step2, uint64_t index2, std::vector<int>& successor) {
  successor.clear();
  const paths_record* a = record(step, index);
  if (!a) {
    invalid_parent(index, step);
    return ~uint32_t(0);
  }
  const paths_record* b = record(step2, index2);
  if (!b) {
    invalid_parent(index2, step2);
    return ~uint32_t(0);
  }
  const size_t lena = a->gatepins.size(), lenb = b->gatepins.size();
  const size_t w = lena + 1;
  const size_t count = w * (lenb + 1);
  // A diagonal step may enter node (row l + 1, column k) when point k of A is first met in B as
  // point l.
  std::vector<char> marked(count, 0);
  for (size_t k = 1; k <= lena; ++k) {
    const auto& name = point_name(step, a->gatepins[k - 1]);
    for (size_t l = 0; l < lenb; ++l)
      if (point_name(step2, b->gatepins[l]) == name) {
        marked[(l + 1) * w + k] = 1;
        break;
      }
  }
  // Cheapest chain (right 2, down 2, diagonal 1). Among equal distances the queue is first in,
  // first out, the nodes starting in index order, so the chain does not depend on the set's order.
  constexpr uint32_t INF = std::numeric_limits<uint32_t>::max();
  std::vector<uint32_t> dist(count, INF);
  std::vector<uint64_t> order(count);
  std::vector<size_t> pred(count, 0);
  std::set<std::tuple<uint32_t, uint64_t, size_t>> queue;
  dist[0] = 0;
  for (size_t n = 0; n < count; ++n) {
    order[n] = n;
    queue.emplace(dist[n], order[n], n);
  }
  uint64_t next = count;
  auto relax = [&](size_t from, size_t to, uint32_t cost) {
    if (dist[from] == INF) return;
    const uint32_t d = dist[from] + cost;
    if (d >= dist[to]) return;
    queue.erase({dist[to], order[to], to});
    dist[to] = d;
    order[to] = next++;
    pred[to] = from;
    queue.emplace(dist[to], order[to], to);
  };
  while (!queue.empty()) {
    const size_t n = std::get<2>(*queue.begin());
    queue.erase(queue.begin());
    const size_t row = n / w, column = n % w;
    const bool lastcolumn = column == lena, lastrow = row == lenb;
    if (!lastcolumn) relax(n, n + 1, 2);
    if (!lastrow) relax(n, n + w, 2);
    if (!lastrow && !lastcolumn && marked[n + w + 1]) relax(n, n + w + 1, 1);
  }
  successor.assign(count, -1);
  if (count != 1)
    for (size_t n = count - 1; n != 0; n = pred[n]) successor[pred[n]] = int(n);
  return uint32_t(count);
}

void area_report(int step) {
  double cellarea = 0.0;
  design[step].components.for_each([&](hashref, const KeyedSlot<ComponentRec>& sl) {
    if (!sl.rec.libcell.none()) cellarea += libcell_area(sl.rec.libcell);
  });
  const double die = dieareax[step] * dieareay[step];
  const double core = coreareax[step] * coreareay[step];
  print_info("DEF Die Size is (%.3f, %.3f), Die Area = %.3f um^2, Core Area = %.3f um^2\n", dieareax[step],
             dieareay[step], die, core);
  print_info("Total Standard Cell Area = %.3f um^2, Die Utilisation = %2.f%%, Core Utilisation = %2.f%%\n", cellarea,
             cellarea / die * 100.0, cellarea / core * 100.0);
}

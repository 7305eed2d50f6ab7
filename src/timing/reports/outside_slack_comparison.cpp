#include "timing/reports/outside_slack_comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "io/mapped_file.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/netlist_names.h"
#include "shell/messages.h"
#include "timing/graph/levels.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"

std::unique_ptr<outside_slack_table> ptgatepinhashlongest;
std::unique_ptr<outside_slack_table> ptgatepinhashshortest;

namespace {

bool lookup(const std::string& key, hashref& g, int step) {
  return design[step].gatepins.find(key, g) || get_gatepinhash_indices_from_hierarchy_name(key, g, step) == 1;
}

std::string top_name(int step) {
  const DesignStep& d = design[step];
  return d.modules.valid(d.topmodule) ? d.modules.name(d.topmodule) : std::string();
}

// The gatepin names an outside pin name may have here, in the order they are tried.
std::vector<std::string> report_keys(const std::string& name, int step) {
  const std::string top = top_name(step);
  std::vector<std::string> keys;
  const size_t slashes = std::count(name.begin(), name.end(), '/');
  if (slashes == 0) {
    std::string key = top + "/" + name;
    convert_busexpansion(key);
    keys.push_back(key);
  } else if (slashes == 1) {
    keys.push_back(top + "/" + name);
  } else {
    const size_t last = name.rfind('/');
    const std::string instancepath = name.substr(0, last);
    const size_t lastinstance = instancepath.rfind('/');
    const std::string instance = instancepath.substr(lastinstance + 1);
    uint64_t cut = 0;
    hashref module;
    if (get_component_module_by_hierarchyname(step, instancepath, cut, module) == 1 &&
        design[step].modules.valid(module)) {
      const auto& m = design[step].modules.name(module);
      keys.push_back(m + "/" + instance + name.substr(last));
      keys.push_back(m + "/\\" + instance + name.substr(last));
    }
  }
  keys.push_back(top + "/\\" + name);
  return keys;
}

// One slack field: "*" is none; else library time units converted to ns.
void read_slack(const std::string& field, double& slack, char& present) {
  if (field == "*") return;
  slack = std::strtod(field.c_str(), nullptr) * std::pow(10.0, timeunit + 9);
  present = 1;
}

struct side {
  const char* heading;
  const TimingTable& table;
  const outside_slack_table& outside;
  const level_table* levels;
};

// The level of a gatepin in a level table, as " Level: %lu" text; empty without the table.
std::string level_text(const level_table* levels, hashref g) {
  const llgatepinhash_record* r = levels ? level_entry(const_cast<level_table*>(levels), g) : nullptr;
  if (!r) return "";
  char buf[48];
  snprintf(buf, sizeof buf, "Level: %lu", (unsigned long)r->level);
  return buf;
}

void compare_side(const side& s, double threshold, int step) {
  printf("%s\n", s.heading);
  print_divider_line();
  const auto& gatepins = design[step].gatepins;
  const level_table* setuplevels = llgatepinhash.get();
  double sums[2] = {0, 0};
  uint64_t counts[2] = {0, 0};
  int infinite[2] = {0, 0};
  const double none = s.table.none();
  gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
    if (!s.table.in_range(g) || g.bucket >= s.outside.bucketcount() || g.slot >= s.outside.depth(g.bucket)) return;
    const delaygatepinhash_record& r = s.table[g];
    const ptgatepinhash_record& o = s.outside[g];
    const char* name = sl.name.c_str();
    bool compare[2] = {false, false};
    for (int t = 0; t < 2; ++t) {
      const bool constrained = (r.constraint_flag & (t ? 2 : 1)) != 0;
      const double required = t ? r.fall_RAT : r.rise_RAT;
      const char present = t ? o.fall_present : o.rise_present;
      const char* edge = t ? "Fall" : "Rise";
      if (constrained) {
        if (required != none) {
          if (present)
            compare[t] = true;
          else
            print_error("ERROR: Gatepin %s Unconstrained %s at PrimeTime!\n", name, edge);
        } else {
          if (is_clocktree_flag(r.constraint_flag))
            print_warning("WARNING: Infinite %s RAT at Constrained Gatepin %s!\n", edge, name);
          else
            print_error("ERROR: Infinite %s RAT at Constrained Gatepin %s!\n", edge, name);
          ++infinite[t];
        }
      } else if (present) {
        const std::string level = level_text(setuplevels, g);
        print_error("ERROR: PrimeTime %s Slack Exists at %s Unconstrained Gatepin: %s%s%s!\n", edge, edge, name,
                    level.empty() ? "" : " ", level.c_str());
      }
    }
    // Errors in percent of the outside slack; an outside slack of 0 has none ("n/a").
    std::string listed;
    for (int t = 0; t < 2; ++t) {
      if (!compare[t]) continue;
      const double own = t ? r.fall_slack : r.rise_slack;
      const double outside = t ? o.fall_slack : o.rise_slack;
      const char* edge = t ? "Fall" : "Rise";
      char buf[64];
      if (outside == 0.0) {
        if (own != 0.0) {
          snprintf(buf, sizeof buf, "%s Slack Error: n/a ", edge);
          listed += buf;
        }
        continue;
      }
      const double e = (own - outside) * 100.0 / outside;
      if (std::fabs(e) > 500) {
        print_error("ERROR: Extreme %s Slack Error at Gatepin %s!\n", edge, name);
        listed.clear();
        return;
      }
      sums[t] += e;
      ++counts[t];
      if (std::fabs(e) > threshold) {
        snprintf(buf, sizeof buf, "%s Slack Error: %.2f ", edge, e);
        listed += buf;
      }
    }
    if (!listed.empty()) printf("%s %s%s\n", name, listed.c_str(), level_text(s.levels, g).c_str());
  });
  print_info("INFO: Average Rise Slack Error: %.2f%%, Average Fall Slack Error: %.2f%%\n", sums[0] / double(counts[0]),
             sums[1] / double(counts[1]));
  print_info("INFO: Total Number of Gatepins: %lu\n", (unsigned long)gatepinnum(step));
  print_info("INFO: Infinite Rise RAT Gatepins Number: %d, Infinite Fall RAT Gatepins Number: %d\n", infinite[0],
             infinite[1]);
}

}  // namespace

int process_primetime_global_slack_report(const std::string& file, int step) {
  if (file.empty()) return 0;
  std::string text;
  if (!read_regular_file(file, text)) {
    print_error("ERROR: File %s does NOT Exist!\n", file.c_str());
    return -1;
  }
  std::istringstream in(text);
  const auto& gatepins = design[step].gatepins;
  auto make = [&] {
    auto t = std::make_unique<outside_slack_table>(SideTableKind::Gatepin, ptgatepinhash_record{}, step);
    t->build_like(gatepins, step);
    return t;
  };
  ptgatepinhashlongest = make();
  ptgatepinhashshortest = make();
  std::string line;
  bool header = true;
  uint64_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (header) {
      if (line.find("----") != std::string::npos) header = false;
      continue;
    }
    if (line.empty() || line == "0" || line == "1") break;
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string w; words >> w;) fields.push_back(w);
    if (fields.size() < 5) {
      print_warning("WARNING: Line %lu of %s is not a slack record (five fields).\n", (unsigned long)number,
                    file.c_str());
      continue;
    }
    const std::vector<std::string> keys = report_keys(fields[4], step);
    hashref g;
    bool found = false;
    for (const std::string& k : keys)
      if ((found = lookup(k, g, step))) break;
    if (!found) {
      print_warning("WARNING: Report Gatepin %s NOT Found!\n", keys.front().c_str());
      continue;
    }
    ptgatepinhash_record& setup = (*ptgatepinhashlongest)[g];
    ptgatepinhash_record& hold = (*ptgatepinhashshortest)[g];
    setup.found = hold.found = 1;
    read_slack(fields[0], setup.rise_slack, setup.rise_present);
    read_slack(fields[1], setup.fall_slack, setup.fall_present);
    read_slack(fields[2], hold.rise_slack, hold.rise_present);
    read_slack(fields[3], hold.fall_slack, hold.fall_present);
  }
  return 0;
}

void compare_slack_against_primetime(int step, double threshold) {
  const TimingTable& setup = delaylongestgatepinhash;
  const TimingTable& hold = delayshortestgatepinhash;
  if (ptgatepinhashlongest && ptgatepinhashlongest->step() == step && setup.at_step(step) &&
      setup.state == TABLE_REQUIRED)
    compare_side({"Longest STA Slack Comparison", setup, *ptgatepinhashlongest, llgatepinhash.get()}, threshold, step);
  if (ptgatepinhashshortest && ptgatepinhashshortest->step() == step && hold.at_step(step) &&
      hold.state == TABLE_REQUIRED)
    compare_side({"Shortest STA Slack Comparison", hold, *ptgatepinhashshortest, lsgatepinhash.get()}, threshold, step);
}

int get_primetime_gatepin_name_indices(const std::string& name, hashref& g, int step) {
  std::string key = name;
  if (name.find('/') == std::string::npos) {
    key = top_name(step) + "/" + name;
    convert_busexpansion(key);
  }
  if (lookup(key, g, step)) return 1;
  key = top_name(step) + "/\\" + key;
  if (lookup(key, g, step)) return 1;
  print_error("ERROR: Gatepin %s NOT Found!\n", key.c_str());
  return -1;
}

void clear_primetime_slack_tables() {
  ptgatepinhashlongest.reset();
  ptgatepinhashshortest.reset();
}

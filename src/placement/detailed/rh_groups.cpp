#include "placement/detailed/rh_groups.h"

#include <cmath>
#include <cstdio>

#include "io/floorplan_scripts.h"
#include "netlist/design/blockages.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "placement/legalise/abacus_rows.h"
#include "placement/legalise/legalisation_parameters.h"
#include "shell/messages.h"

namespace {

const double RH_TOLERANCE = 1e-4;

RHgroups_record* find_group(const std::string& name) {
  for (RHgroups_record& g : RHgroups)
    if (g.name == name) return &g;
  return nullptr;
}

// A line in a colour, the colour reset after it.
void print_underlined(const char* text) {
  print_one_attr(4, COLOUR_RESET);
  print_plain("%s", text);
  print_one_attr(0, COLOUR_RESET);
}

void print_group_name(const std::string& name) {
  print_plain("Group: ");
  print_one_attr(0, COLOUR_INFO);
  print_plain("%s\n", name.c_str());
  print_one_attr(0, COLOUR_RESET);
}

struct member_box {
  double x, y, w, h;
};
member_box box_of(int step, hashref c) {
  const ComponentRec& r = design[step].components[c];
  member_box b{r.x, r.y, 0, 0};
  rh_footprint(step, c, b.w, b.h);
  return b;
}

// Gap of one axis: edge to edge, signed (negative when the two overlap).
double axis_gap(double a, double wa, double b, double wb) {
  if (b > a) return b - (a + wa);
  if (b < a) return a - (b + wb);
  return 0;
}
double axis_reach(double a, double wa, double b, double wb) { return b > a ? (b + wb) - (a + wa) : a - b; }

// 1 the pair breaks the minimum rule (distance in d), 2 the maximum rule, 0 neither.
int pair_verdict(const RHgroups_record& g, int mode, const member_box& a, const member_box& b, double& d) {
  if (mode == RH_CHECK_BOTH || mode == RH_CHECK_MIN) {
    const double gap = rh_gap_distance(a.x, a.y, a.w, a.h, b.x, b.y, b.w, b.h);
    if (g.minspacing - gap > RH_TOLERANCE) {
      d = gap;
      return 1;
    }
  }
  if (mode == RH_CHECK_BOTH || mode == RH_CHECK_MAX) {
    const double reach = rh_reach_distance(a.x, a.y, a.w, a.h, b.x, b.y, b.w, b.h);
    if (reach - rh_max_threshold(g.maxspacing) > RH_TOLERANCE) {
      d = reach;
      return 2;
    }
  }
  return 0;
}

std::vector<member_box> boxes_of(const RHgroups_record& g, int step) {
  std::vector<member_box> boxes;
  boxes.reserve(g.components.size());
  for (hashref c : g.components) boxes.push_back(box_of(step, c));
  return boxes;
}

}  // namespace

void rh_footprint(int step, hashref c, double& w, double& h) {
  w = placed_width(c, step);
  h = placed_height(c, step);
}

double rh_gap_distance(double x1, double y1, double w1, double h1, double x2, double y2, double w2, double h2) {
  const double dx = axis_gap(x1, w1, x2, w2), dy = axis_gap(y1, h1, y2, h2);
  return std::sqrt(dx * dx + dy * dy);
}

double rh_reach_distance(double x1, double y1, double w1, double h1, double x2, double y2, double w2, double h2) {
  const double dx = axis_reach(x1, w1, x2, w2), dy = axis_reach(y1, h1, y2, h2);
  return std::sqrt(dx * dx + dy * dy);
}

double rh_max_threshold(double maxspacing) {
  if (maxspacing == DBL_MAX) return HUGE_VAL;
  return RHmaxspacingconstraintmode == 0 ? maxspacing : std::sqrt(2.0 * maxspacing * maxspacing);
}

int create_RH_group(const std::vector<std::string>& members, int step, const std::string& name) {
  if (find_group(name)) {
    print_error("ERROR: RADHARD group %s already exists!\n", name.c_str());
    return 0;
  }
  RHgroups_record g;
  g.name = name;
  g.groupid = uint32_t(RHgroups.size() + 1);
  for (const std::string& m : members) {
    hashref c;
    if (get_componenthash_indices(m.c_str(), c, step) != 1) {
      print_error("ERROR: Component %s does not exist!\n", m.c_str());
      print_error("ERROR: Non-existing component defined as member of group %s. Group %s is not created!\n",
                  name.c_str(), name.c_str());
      return 0;
    }
    g.components.push_back(c);
  }
  RHgroups.push_back(std::move(g));
  ++RHgroupsgeneration;
  std::string text = "INFO: Group " + name + " created with members { ";
  for (const std::string& m : members) text += m + " ";
  print_info("%s}\n", text.c_str());
  return 1;
}

int remove_RH_group_by_name(const std::string& name) {
  for (size_t i = 0; i < RHgroups.size(); ++i) {
    if (RHgroups[i].name != name) continue;
    print_plain("Remove group\n");
    RHgroups.erase(RHgroups.begin() + long(i));
    ++RHgroupsgeneration;
    return 1;
  }
  print_error("ERROR: No RADHARD group with name %s exists!\n", name.c_str());
  return 0;
}

void remove_RH_groups() { clear_RHgroups(); }

int set_RH_group_spacing(const std::string& name, double minspacing, double maxspacing) {
  RHgroups_record* g = find_group(name);
  if (!g) {
    print_error("ERROR: No RADHARD group with name %s exists!\n", name.c_str());
    return 0;
  }
  g->minspacing = minspacing;
  g->maxspacing = maxspacing;
  if (maxspacing == DBL_MAX)
    print_info("INFO: Updated spacing constraints (min: %.3lf, max: inf) for group %s\n", minspacing, name.c_str());
  else
    print_info("INFO: Updated spacing constraints (min: %.3lf, max: %.3lf) for group %s\n", minspacing, maxspacing,
               name.c_str());
  return 1;
}

size_t get_RH_group_index(const std::string& name) {
  for (size_t i = 0; i < RHgroups.size(); ++i)
    if (RHgroups[i].name == name) return i;
  return RHgroups.size();
}

int dump_RH_group(int step, const std::string& name) {
  const RHgroups_record* g = find_group(name);
  if (!g) {
    print_error("ERROR: RADHARD Group %s does not exists.\n", name.c_str());
    return 0;
  }
  print_divider_line();
  print_group_name(g->name);
  print_underlined("Spacing constraints:");
  print_plain("\n\tminimum: %lf\n", g->minspacing);
  if (g->maxspacing == DBL_MAX)
    print_plain("\tmaximum: inf\n");
  else
    print_plain("\tmaximum: %lf\n", g->maxspacing);
  print_underlined(formatted_text("Members (%u):", unsigned(g->components.size())).c_str());
  print_plain("\n");
  for (hashref c : g->components) print_plain("\t%s\n", design[step].components.name(c).c_str());
  return 1;
}

int dump_RH_groups(int step) {
  int result = 0;
  for (const RHgroups_record& g : RHgroups) {
    result = dump_RH_group(step, g.name);
    if (result == 0) print_error("ERROR: Error Printing RADHARD Group %s!\n", g.name.c_str());
  }
  print_divider_line();
  print_info("Total number of RADHARD groups: %u\n", unsigned(RHgroups.size()));
  print_divider_line();
  return result;
}

int report_RH_group_members_spacing(int step, const std::string& name) {
  const RHgroups_record* g = find_group(name);
  if (!g) return 0;
  print_divider_line();
  print_report("REPORT: RADHARD Group Spacing: %s\n", g->name.c_str());
  const std::vector<member_box> b = boxes_of(*g, step);
  const DesignStep& d = design[step];
  for (size_t a = 0; a < b.size(); ++a)
    for (size_t c = 0; c < b.size(); ++c) {
      if (a == c) continue;
      print_report("\tSpacing between %s and %s: %.3lf\n", d.components.name(g->components.items[a]).c_str(),
                   d.components.name(g->components.items[c]).c_str(),
                   rh_gap_distance(b[a].x, b[a].y, b[a].w, b[a].h, b[c].x, b[c].y, b[c].w, b[c].h));
    }
  print_divider_line();
  return 1;
}

int report_RH_groups_members_spacing(int step) {
  int result = 0;
  for (const RHgroups_record& g : RHgroups) {
    result = report_RH_group_members_spacing(step, g.name);
    if (result == 0) print_error("ERROR: Error Printing RADHARD Group %s!\n", g.name.c_str());
  }
  return result;
}

int isRHcell(hashref c) {
  for (const RHgroups_record& g : RHgroups)
    for (hashref m : g.components)
      if (m == c) return 1;
  return 0;
}

void fix_RH_components(int step) {
  DesignStep& d = design[step];
  for (const RHgroups_record& g : RHgroups)
    for (hashref c : g.components) {
      ComponentRec& r = d.components[c];
      double x = r.x, y = r.y;
      if (insert_plfixedcomponent(c, x, y, step) == 1) {
        r.x = x;
        r.y = y;
      }
    }
}

int check_RH_group_spacing_violations(int mode, size_t group, int step) {
  if (group >= RHgroups.size()) return 0;
  const RHgroups_record& g = RHgroups[group];
  const std::vector<member_box> b = boxes_of(g, step);
  double d = 0;
  for (size_t i = 0; i < b.size(); ++i)
    for (size_t j = i + 1; j < b.size(); ++j)
      if (pair_verdict(g, mode, b[i], b[j], d) != 0) return 1;
  return 0;
}

uint64_t find_RH_violators(int mode, int step) {
  uint64_t count = 0;
  const DesignStep& ds = design[step];
  for (const RHgroups_record& g : RHgroups) {
    const std::vector<member_box> b = boxes_of(g, step);
    bool header = false;
    for (size_t i = 0; i < b.size(); ++i)
      for (size_t j = i + 1; j < b.size(); ++j) {
        double d = 0;
        if (pair_verdict(g, mode, b[i], b[j], d) == 0) continue;
        ++count;
        if (!header) {
          header = true;
          print_divider_line();
          print_group_name(g.name);
          print_underlined("Spacing Constraints:");
          print_plain("\n\tminimum: %lf\n\tmaximum: %lf\n", g.minspacing, rh_max_threshold(g.maxspacing));
          print_underlined("Violators:");
          print_plain("\n");
        }
        print_plain("* %s with %s (spacing: ", ds.components.name(g.components.items[i]).c_str(),
               ds.components.name(g.components.items[j]).c_str());
        print_one_attr(0, COLOUR_ERROR);
        print_plain("%.3lf", d);
        print_one_attr(0, COLOUR_RESET);
        print_plain(")\n");
      }
  }
  return count;
}

int report_RH_spacing_violators(int mode, int step) {
  print_plain("Reporting RADHARD Spacing Violators\n");
  const uint64_t n = find_RH_violators(mode, step);
  print_divider_line();
  print_info("INFO: Number of RADHARD Violators: %u\n", unsigned(n));
  print_divider_line();
  return 1;
}

int saveInnovusfixRHcellstcl(const std::string& file, int step) {
  return write_script(file, "output Innovus fixing RH cells TCL scripts", [&](FILE* f) {
    design[step].components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& s) {
      if (isRHcell(c) == 1)
        fprintf(f, "setInstancePlacementStatus -name %s -status fixed\n", tcl_braced_word(s.name).c_str());
    });
  });
}

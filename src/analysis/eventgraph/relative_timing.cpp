#include "analysis/eventgraph/relative_timing.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "io/output_file.h"
#include "netlist/tables/design_tables.h"
#include "shell/messages.h"
#include "timing/reports/column_report.h"

rtpath_collection RTpathsconstraints;
rtpath_collection RTpathsreport;
std::vector<rtconstraints_record> RTconstraints;

namespace {

const char* const CLASH_SUFFIX = "_Vuruzavuvudar_";

bool starts_with(const rtpaths_record& p, const std::string& prefix) {
  return p.named && p.name.compare(0, prefix.size(), prefix) == 0;
}

// Standard output or a file written whole: INFO lines are coloured on the console only.
class Sink {
 public:
  // False after the error line when the file cannot be opened.
  bool open(const std::string* file) {
    if (!file) return true;
    if (!file_.open(*file)) {
      print_error("ERROR: Cannot open file %s for writing!\n", file->c_str());
      return false;
    }
    return true;
  }
  FILE* get() const { return file_.get() ? file_.get() : stdout; }
  bool console() const { return file_.get() == nullptr; }
  void info(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    va_list ap;
    va_start(ap, fmt);
    const std::string text = vformatted_text(fmt, ap);
    va_end(ap);
    if (console())
      print_info("%s", text.c_str());
    else
      fputs(text.c_str(), get());
  }
  bool close(const char* kind) { return console() || file_.commit(kind); }

 private:
  OutputFile file_;
};

}  // namespace

std::string RTpath_display_name(const rtpaths_record& p) {
  const size_t cut = p.name.find(CLASH_SUFFIX);
  return cut == std::string::npos ? p.name : p.name.substr(0, cut);
}

int search_RTpath(const rtpath_collection& c, const std::string& name) {
  int n = 0;
  for (const auto& p : c) n += starts_with(*p, name) ? 1 : 0;
  return n;
}

void insert_RTpath(rtpath_collection& c, const traced_path& path, const std::string* name) {
  auto r = std::make_unique<rtpaths_record>();
  r->points = path.points;
  r->delay = path.delay;
  if (name) {
    r->named = true;
    const int k = search_RTpath(c, *name);
    r->name = k > 0 ? *name + CLASH_SUFFIX + std::to_string(k) : *name;
  }
  c.push_back(std::move(r));
}

void quicksort_RTpaths(rtpath_collection& c) {
  std::stable_sort(c.begin(), c.end(), [](const auto& a, const auto& b) { return a->delay < b->delay; });
}

const rtpaths_record* get_slowest_RTpath_from_collection(const rtpath_collection& c, const std::string& name) {
  const rtpaths_record* best = nullptr;
  for (const auto& p : c)
    if (starts_with(*p, name) && (!best || p->delay > best->delay)) best = p.get();
  return best;
}

const rtpaths_record* get_fastest_RTpath_from_collection(const rtpath_collection& c, const std::string& name) {
  const rtpaths_record* best = nullptr;
  for (const auto& p : c)
    if (starts_with(*p, name) && (!best || p->delay < best->delay)) best = p.get();
  return best;
}

void dump_RTpath(const rtpaths_record* p, FILE* out, bool verbose, const std::string* filter, int step) {
  if (!p || p->points.empty()) return;
  if (p->named && filter && !starts_with(*p, *filter)) return;
  if (p->named)
    fprintf(out, "\nPath Collection %s:\tPath Delay: %lf\tStart: %c --> End: %c\n", RTpath_display_name(*p).c_str(),
            p->delay, p->points.front().direction, p->points.back().direction);
  else
    fprintf(out, "\nPath:\tPath Delay: %lf\tStart: %c --> End: %c\n", p->delay, p->points.front().direction,
            p->points.back().direction);
  if (!verbose) return;
  std::vector<std::string> lines = {"Point\tDelay\tSlew"};
  const DesignStep& d = design[step];
  for (const traced_point& pt : p->points)
    lines.push_back((d.gatepins.valid(pt.gatepin) ? d.gatepins.name(pt.gatepin) : std::string("?")) + ":\t" +
                    formatted_text("%lf (%c)\t%lf (%c)", pt.arrival, pt.direction, pt.transition, pt.direction));
  if (out == stdout)
    dump_columnformatted_report(lines, 0);
  else
    dump_columnformatted_report_to_file(out, lines);
}

bool dump_RTpaths(const rtpath_collection& c, bool descending, int index, bool verbose, const std::string* file,
                  const std::string* filter, int step) {
  const int count = int(c.size());
  if (index >= count) {
    print_error("ERROR: %d paths have been found; Path index %d not available!\n", count, index);
    return false;
  }
  Sink out;
  if (!out.open(file)) return false;
  auto listed = [&](const rtpaths_record& p) { return !p.named || !filter || starts_with(p, *filter); };
  if (index >= 0) {
    const rtpaths_record& p = *c[size_t(descending ? count - 1 - index : index)];
    dump_RTpath(&p, out.get(), verbose, filter, step);
    if (listed(p)) fprint_divider_line(out.get());
    fprintf(out.get(), "\n");
    return out.close("path listing");
  }
  for (int i = 0; i < count; ++i) {
    const rtpaths_record& p = *c[size_t(descending ? count - 1 - i : i)];
    dump_RTpath(&p, out.get(), verbose, filter, step);
    if (listed(p)) fprint_divider_line(out.get());
  }
  fprintf(out.get(), "\n");
  if (filter) {
    out.info("INFO: Path Name: %s, Occurances: %d\n", filter->c_str(), search_RTpath(c, *filter));
    // An empty collection has no delays to show.
    const rtpaths_record* slow = get_slowest_RTpath_from_collection(c, *filter);
    const rtpaths_record* fast = get_fastest_RTpath_from_collection(c, *filter);
    if (slow && fast) {
      print_info("INFO: Max Path Collection Delay: %lf\n", slow->delay);
      print_info("INFO: Min Path Collection Delay: %lf\n", fast->delay);
    }
  } else {
    out.info("INFO: Total Paths: %d\n", count);
    if (count > 0) {
      out.info("INFO: Max Path Delay: %lf\n", c.back()->delay);
      out.info("INFO: Min Path Delay: %lf\n", c.front()->delay);
    }
  }
  fprintf(out.get(), "\n");
  return out.close("path listing");
}

void insert_RTconstraint(const rtpaths_record* primary, const rtpaths_record* reference, char type, double margin) {
  RTconstraints.push_back({primary, reference, margin, type});
}

void clear_RTconstraints() { std::vector<rtconstraints_record>().swap(RTconstraints); }

int clear_RTconstraint_containing_path(const std::string& name, bool primary, bool reference) {
  std::vector<rtconstraints_record> kept;
  for (const rtconstraints_record& r : RTconstraints)
    if (!(primary && starts_with(*r.primary, name)) && !(reference && starts_with(*r.reference, name)))
      kept.push_back(r);
  RTconstraints.swap(kept);
  return int(RTconstraints.size());
}

void clear_RTconstraint_containing_path_pair(const std::string& primary, const std::string& reference) {
  std::vector<rtconstraints_record> kept;
  for (const rtconstraints_record& r : RTconstraints)
    if (!(starts_with(*r.primary, primary) && starts_with(*r.reference, reference))) kept.push_back(r);
  RTconstraints.swap(kept);
}

void clear_RTpaths(rtpath_collection& c, const std::string* name, bool constraints, bool primary, bool reference) {
  if (constraints) {
    if (name)
      clear_RTconstraint_containing_path(*name, primary, reference);
    else
      clear_RTconstraints();
  }
  if (!name) {
    rtpath_collection().swap(c);
    return;
  }
  // The constraints above are the only holders of these paths' addresses.
  c.erase(std::remove_if(c.begin(), c.end(), [&](const auto& p) { return starts_with(*p, *name); }), c.end());
  if (c.empty()) rtpath_collection().swap(c);
}

bool dump_RTconstraints(const std::string* file) {
  Sink out;
  if (!out.open(file)) return false;
  FILE* f = out.get();
  if (RTconstraints.empty()) fprintf(f, "No constraints found!\n");
  for (size_t i = 0; i < RTconstraints.size(); ++i) {
    const rtconstraints_record& r = RTconstraints[i];
    fprintf(f, "Constraint %d:\n", int(i));
    fprintf(f, "Primary Path: %s\n", RTpath_display_name(*r.primary).c_str());
    fprintf(f, "Reference Path: %s\n", RTpath_display_name(*r.reference).c_str());
    fprintf(f, "Constraint Margin: %lf\n", r.margin);
    fprintf(f, r.type == 1 ? "Constraint Type: Greater Than\n" : "Constraint Type: Less Than\n");
    fprint_divider_line(f);
  }
  return out.close("constraint listing");
}

bool check_RTconstraint_violations(const std::string* file) {
  if (RTconstraints.empty()) return true;
  Sink out;
  if (!out.open(file)) return false;
  FILE* f = out.get();
  int violating = 0;
  double total = 0.0;
  for (size_t i = 0; i < RTconstraints.size(); ++i) {
    const rtconstraints_record& r = RTconstraints[i];
    const std::string primary = RTpath_display_name(*r.primary), reference = RTpath_display_name(*r.reference);
    const char* relation = r.type == 1 ? "> 0" : "< 0";
    fprintf(f, "Constraint %d:\n", int(i));
    fprintf(f, "Primary Path: %s\n", primary.c_str());
    fprintf(f, "Reference Path: %s\n", reference.c_str());
    fprintf(f, "Condition: %s - %s - margin %s:\n", primary.c_str(), reference.c_str(), relation);
    fprintf(f, "\t%lf - %lf %s%lf %s\n", r.primary->delay, r.reference->delay, r.margin < 0 ? "+ " : "- ",
            std::fabs(r.margin), relation);
    const double slack = r.primary->delay - r.margin - r.reference->delay;
    // A slack of exactly 0 meets neither kind of constraint.
    const bool met = r.type == 1 ? slack > 0 : slack < 0;
    if (met) {
      fprintf(f, "Slack: %lf (MET)\n", slack);
    } else {
      fprintf(f, "Slack: %lf (VIOLATED)\n", slack);
      ++violating;
      total += slack;
    }
    fprint_divider_line(f);
  }
  fprintf(f, "Total Violating Paths   : %d\n", violating);
  fprintf(f, "Total Negative Slack RT : %lf\n", total);
  return out.close("violation report");
}

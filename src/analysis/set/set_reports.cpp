#include "analysis/set/set_reports.h"

#include <algorithm>
#include <cstdio>

#include "analysis/set/set_scenarios.h"
#include "analysis/set/set_settings.h"
#include "io/output_file.h"
#include "netlist/tables/design_tables.h"
#include "shell/messages.h"
#include "timing/graph/levels.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/simulation/net_sources.h"

namespace {

const char* name_of(hashref g, int step) {
  return set_gatepin_alive(g, step) ? design[step].gatepins.name(g).c_str() : "-";
}

unsigned long level_of(hashref g) {
  const llgatepinhash_record* e = level_entry(llgatepinhash.get(), g);
  return e ? e->level : 0;
}

// A report goes to the named file (written beside it and put in place when complete) or to
// standard output.
class report_out {
 public:
  bool open(const std::string& name) {
    if (name.empty()) return true;
    if (!file_.open(name)) {
      print_plain("ERROR: Unable to open file %s\n", name.c_str());
      return false;
    }
    return true;
  }
  FILE* f() const { return file_.get() ? file_.get() : stdout; }
  bool finish(const char* kind) { return !file_.get() || file_.commit(kind); }

 private:
  OutputFile file_;
};

void dashes(FILE* f, int n) {
  for (int i = 0; i < n; ++i) fputc('-', f);
}
void blanks(FILE* f, int n) { fprintf(f, "%*s", n, ""); }

std::string gfmt(double v, int precision) { return formatted_text("%.*g", precision, v); }

}  // namespace

int get_gatepin_max_name_length(int step) {
  const auto& g = design[step].gatepins;
  int longest = -1;
  for (uint64_t b = 1; b <= g.bucketcount(); ++b)
    for (int s = 0; s < g.depth(b); ++s)
      if (g.valid(hashref{b, s})) longest = std::max(longest, int(g.name(hashref{b, s}).size()));
  return longest;
}

int set_report_name_width(int step) {
  int w = get_gatepin_max_name_length(step);
  if (w % 2) ++w;
  return std::max(20, w);
}

std::string double_to_string(double value, int precision) { return formatted_text("%.*f", precision, value); }

bool dump_timingpoints_column_formatted(const timingpoint_list& points, const std::string& file, int step) {
  report_out out;
  if (!out.open(file)) return false;
  FILE* f = out.f();
  const int W = set_report_name_width(step);
  const int H = (W - 10) / 2;
  fputc('+', f), dashes(f, W + 163), fputs("+\n", f);
  fputc('|', f), blanks(f, W + 2);
  fputs("|       |      |       |   Output    |            Rise Edge            |            Fall Edge            |   "
        "Pulse   |  Pulse  |  Pulse  |   Pulse   |    SET    |\n", f);
  fputc('|', f), blanks(f, H), fputs("Timing Point", f), blanks(f, H);
  fputs("| Level | Case | Pulse | Capacitance |---------------------------------|---------------------------------| "
        "Direction |  Width  |  Diff   |Probability|Probability|\n", f);
  fputc('|', f), blanks(f, W + 2);
  fputs("|       |      |       |             |   Arrival (delay)   |   Slew    |   Arrival (delay)   |   Slew    |   "
        "        |         |         |           |           |\n", f);
  fputc('|', f), dashes(f, W + 2);
  fputs("|-------|------|-------|-------------|---------------------|-----------|---------------------|-----------|---"
        "--------|---------|---------|-----------|-----------|\n", f);
  const bool table = delaylongestgatepinhash.at_step(step);
  for (const setscenarios_timingpoint_record& p : points) {
    fprintf(f, "| %-*s | %-5lu | ", W, name_of(p.gatepin, step), level_of(p.gatepin));
    if (p.cases.empty()) {
      fprintf(f, "%-6d | %-5d | %-5d | %-10d | %-10d | %-10d | %-10d | %-14d | %-10d | %-12d |\n", 0, 0, 0, 0, 0, 0, 0,
              0, 0, 0);
      continue;
    }
    for (size_t i = 0; i < p.cases.size(); ++i) {
      const setscenarios_pulse_record& c = p.cases[i];
      if (i > 0) fputc('|', f), blanks(f, W + 2), fprintf(f, "| %6s| ", "");
      fprintf(f, "%-4d | ", int(i));
      const int pulses = std::min(c.risecount(), c.fallcount());
      if (pulses == 0) fputs("\n", f);
      for (int j = 0; j < pulses; ++j) {
        if (j > 0) {
          fputc('|', f), blanks(f, W + 2);
          fprintf(f, "| %-5s | %-4s | ", " ", " ");
        }
        fprintf(f, "%-5d | ", j);
        const bool output = set_gatepin_alive(p.gatepin, step) &&
                            (design[step].gatepins[p.gatepin].kind & 3) == 3;
        if (output && table)
          fprintf(f, "%-11s | ", gfmt(delaylongestgatepinhash.loads(p.gatepin).total_load, 6).c_str());
        else
          fprintf(f, "%-11s | ", " ");
        const size_t k = size_t(j);
        fprintf(f, "%-19s | %-9s | ",
                (double_to_string(c.risearrivals[k], 5) + " (" + double_to_string(c.risedelays[k], 5) + ")").c_str(),
                gfmt(c.riseslews[k], 5).c_str());
        fprintf(f, "%-19s | %-9s | ",
                (double_to_string(c.fallarrivals[k], 5) + " (" + double_to_string(c.falldelays[k], 5) + ")").c_str(),
                gfmt(c.fallslews[k], 5).c_str());
        fprintf(f, "%-9s | ", c.directions[k] == 1 ? "Pos (+)" : "Neg (-)");
        fprintf(f, "%-7s | %-7s | ", gfmt(c.widths[k], 5).c_str(), gfmt(c.differences[k], 4).c_str());
        if (setanalysismode == 1) {
          if (k < c.probabilities.size()) fprintf(f, "%-9s | ", gfmt(c.probabilities[k], 3).c_str());
        } else {
          fprintf(f, "%-9s | ", " - ");
        }
        if (j == 0 && setanalysismode == 1 && i < p.caseprobabilities.size())
          fprintf(f, "%-9s |\n", gfmt(p.caseprobabilities[i], 3).c_str());
        else
          fprintf(f, "%-9s |\n", " - ");
      }
    }
  }
  fputc('+', f), dashes(f, W + 163), fputs("+\n", f);
  return out.finish("SET timing points");
}

bool dump_SET_scenario_timingpoints_column_formatted(int index, const std::string& file, int step) {
  if (index < 0 || index >= setscenariossize() || !setscenarios[size_t(index)]) {
    print_error("ERROR: Invalid Scenario Index %d\n", index);
    return false;
  }
  return dump_timingpoints_column_formatted(setscenarios[size_t(index)]->timingpoints, file, step);
}

bool dump_SET_scenario_timingpoints_to_csv_file(int index, const std::string& file, int step) {
  if (file.empty()) {
    print_error("ERROR: File Name is NULL\n");
    return false;
  }
  if (index < 0 || index >= setscenariossize() || !setscenarios[size_t(index)]) {
    print_error("ERROR: Invalid Scenario Index %d\n", index);
    return false;
  }
  OutputFile out;
  if (!out.open(file)) {
    print_error("ERROR: Can NOT Create File %s\n", file.c_str());
    return false;
  }
  FILE* f = out.get();
  fprintf(f, "Gatepin, rise_arrival, rise_slew, fall_arrival, fall_slew, pulse_width, pulse_diff\n");
  const timingpoint_list& points = setscenarios[size_t(index)]->timingpoints;
  // The first timing point is the driver itself.
  for (size_t i = 1; i < points.size(); ++i) {
    const hashref g = points[i].gatepin;
    if (!set_gatepin_alive(g, step) || !(design[step].gatepins[g].kind & GATEPIN_COMPONENT)) continue;
    for (const setscenarios_pulse_record& c : points[i].cases)
      for (int j = 0; j < std::min(c.risecount(), c.fallcount()); ++j) {
        const size_t k = size_t(j);
        fprintf(f, "%s, %lf, %lf, %lf, %lf, %lf, %lf\n", name_of(g, step), c.risearrivals[k], c.riseslews[k],
                c.fallarrivals[k], c.fallslews[k], c.widths[k], c.differences[k]);
      }
  }
  return out.commit("SET timing points CSV");
}

namespace {
bool analysis_info_present(int step) {
  if (setanalysisinfo && setanalysisinfo->at_step(step)) return true;
  print_refusal(0, "WANRING: No SET analysis has been performed\n");
  return false;
}

template <class F>
void for_each_used_gatepin(int step, F&& f) {
  const auto& g = design[step].gatepins;
  for (uint64_t b = 1; b <= g.bucketcount(); ++b)
    for (int s = 0; s < g.depth(b); ++s)
      if (g.valid(hashref{b, s})) f(hashref{b, s});
}
}  // namespace

bool dump_all_setanalysisinfo_column_format(const std::string& file, int step) {
  if (!analysis_info_present(step)) return false;
  report_out out;
  if (!out.open(file)) return false;
  FILE* f = out.f();
  const int W = set_report_name_width(step);
  const int H = (W - 10) / 2;
  fputc('+', f), dashes(f, W + 203), fputs("+\n", f);
  fputc('|', f), blanks(f, W + 2);
  fputs("|       | #Related  |     #Total SET      |   #Successful SET   |          |          |           |           "
        "|          |          |              |          | Positive SET | Negative SET |            |\n", f);
  fputc('|', f), blanks(f, H), fputs("GATEPIN NAME", f), blanks(f, H);
  fputs("| Level |    SET    |     Generations     |     Generations     |   ASET   | Latched  |    APW    | Worst MPW "
        "| Worst BF | Worst IR | Worst TWM    | Latching | Generation   | Generation   | #Reachable |\n", f);
  fputc('|', f), blanks(f, W + 2);
  fputs("|       | Scenarios |---------------------|---------------------|          |   ASET   |           |           "
        "|          |          | Probability  |  Window  | Probability  | Probability  | Endpoints  |\n", f);
  fputc('|', f), blanks(f, W + 2);
  fputs("|       |           | Positive | Negative | Positive | Negative |          |          |           |           "
        "|          |          |              |          |              |              |            |\n", f);
  fputc('|', f), dashes(f, W + 2);
  fputs("|-------|-----------|----------|----------|----------|----------|----------|----------|-----------|-----------"
        "|----------|----------|--------------|----------|--------------|--------------|------------|\n", f);
  for_each_used_gatepin(step, [&](hashref g) {
    const setanalysisinfo_record& r = (*setanalysisinfo)[g];
    fprintf(f, "| %-*s | %-5lu | %-9d | %-8d | %-8d | %-8d | %-8d | %-8s | %-8s | %-9s | %-9s | %-8s | %-8s | %-12s | "
               "%-8s | %-12s | %-12s | %-10d |\n",
            W, name_of(g, step), level_of(g), int(r.related.size()), r.totalpositive, r.totalnegative,
            r.successfulpositive, r.successfulnegative, gfmt(r.totalASET, 6).c_str(),
            gfmt(r.totallatchedASET, 6).c_str(), gfmt(r.totalAPW, 6).c_str(), gfmt(r.worstMPW, 6).c_str(),
            gfmt(r.worstBF, 6).c_str(), gfmt(r.worstIR, 6).c_str(), gfmt(r.worstTWM, 6).c_str(),
            gfmt(r.latchingwindow, 6).c_str(), gfmt(r.positiveprobability, 6).c_str(),
            gfmt(r.negativeprobability, 6).c_str(), r.endpointcount);
  });
  fputc('+', f), dashes(f, W + 203), fputs("+\n", f);
  return out.finish("SET analysis info");
}

bool dump_all_setanalysisinfo_to_csv_file(const std::string& file, int step) {
  if (!analysis_info_present(step)) return false;
  if (file.empty()) {
    print_plain("ERROR: No file name is provided \n");
    return false;
  }
  OutputFile out;
  if (!out.open(file)) {
    print_plain("ERROR: Unable to open file %s\n", file.c_str());
    return false;
  }
  FILE* f = out.get();
  fprintf(f, "GATEPIN NAME, Level, #Related SET Scenarios, #Total Positive SET Generations, #Total Negative SET "
             "Generations, #Successful Positive Set Generations, #Successful Negative Set Generations, ASET, Latched "
             "ASET, APW, Worst MPW, Worst BF, Worst IR, Worst TWM Probability, Latching Window, Positive SET "
             "Generation Probability, Negative SET Generation Probability, #Reachable Endpoints\n");
  for_each_used_gatepin(step, [&](hashref g) {
    const setanalysisinfo_record& r = (*setanalysisinfo)[g];
    fprintf(f, "%s, %lu, %d, %d, %d, %d, %d, %g, %g, %g, %g, %g, %g, %g, %g, %g, %g, %d\n", name_of(g, step),
            level_of(g), int(r.related.size()), r.totalpositive, r.totalnegative, r.successfulpositive,
            r.successfulnegative, r.totalASET, r.totallatchedASET, r.totalAPW, r.worstMPW, r.worstBF, r.worstIR,
            r.worstTWM, r.latchingwindow, r.positiveprobability, r.negativeprobability, r.endpointcount);
  });
  return out.commit("SET analysis info CSV");
}

bool dump_gatepins_SET_generation_probability(int step) {
  if (!setanalysisinfo || !setanalysisinfo->at_step(step)) {
    print_error("ERROR: No SET Analysis info are stored in memory. Perform first SET Analysis and try again!\n");
    return false;
  }
  for_each_used_gatepin(step, [&](hashref g) {
    const setanalysisinfo_record& r = (*setanalysisinfo)[g];
    print_divider_line();
    printf("Gatepin: %s\n\t Positive SET Generation Probability: %.3lf\n\t Negative SET Generation Probability: "
           "%.3lf\n",
           name_of(g, step), r.positiveprobability, r.negativeprobability);
  });
  return true;
}

bool dump_SET_scenario(int index, int step) {
  if (!setscenariosexist) return true;
  if (index < 0 || index >= setscenariossize()) {
    print_error("ERROR: Invalid SET Scenario Index %d!\n", index);
    return false;
  }
  print_info("SET Scenario #%d:\n ", index);
  const setscenarios_record* s = setscenarios[size_t(index)].get();
  if (!s) {
    printf("\tScenario #%d does NOT exist!\n", index);
    return true;
  }
  const particleprofiles_record* p = s->profile;
  printf("\tDriver: %s \n\tReceiver: %s \n\tTdelay: %g \n\tTau1: %g \n\tTau2: %g \n\tQcharge: %g\n",
         name_of(s->driver, s->step), s->receiver.none() ? "none" : name_of(s->receiver, s->step),
         p ? p->tdelay : 0.0, p ? p->tau1 : 0.0, p ? p->tau2 : 0.0, p ? p->q : 0.0);
  if (!s->receivers.empty()) {
    printf("\tSPICE Probes:\n");
    for (const set_receiver_pulse& r : s->receivers) {
      printf("\t\tNode: %s\n\t\tMax Voltage: %g\n\t\tMin Voltage: %g\n\t\tRise Edges:\n", r.node.c_str(), r.max, r.min);
      for (size_t k = 0; k < r.risearrivals.size(); ++k)
        printf("\t\t\tArrival: %g, Slew: %g\n", r.risearrivals[k] * 1e9, r.riseslews[k] * 1e9);
      printf("\t\tFall Edges:\n");
      for (size_t k = 0; k < r.fallarrivals.size(); ++k)
        printf("\t\t\tArrival: %g, Slew: %g (derated arrival: mean + 1\u03c3)\n",
               r.fallarrivals[k] * 1e9 * setgenerationfallarrivalderate, r.fallslews[k] * 1e9);
    }
  }
  if (!s->timingpoints.empty()) return dump_timingpoints_column_formatted(s->timingpoints, "", step);
  return true;
}

bool dump_all_SET_scenarios(int step) {
  if (!setscenariosexist) {
    print_error("ERROR: SET Scenarios Do NOT Exist!\n");
    return false;
  }
  bool ok = true;
  for (int i = 0; i < setscenariossize(); ++i) ok = dump_SET_scenario(i, step) && ok;
  return ok;
}

void report_SET_scenario_state(int index) {
  static const char* const names[] = {"PRE GENERATION",       "POST GENERATION",     "POST PROPAGATION",
                                      "NO PULSE GENERATED",   "ELECTRICALLY MASKED", "LOGICALLY MASKED",
                                      "PROBABILISTACLLY MASKED"};
  if (index < 0 || index >= setscenariossize() || !setscenarios[size_t(index)]) return;
  const int state = setscenarios[size_t(index)]->state;
  if (state >= 0 && state <= 6) print_info("INFO: SET scenario %d is on %s state\n", index, names[state]);
}

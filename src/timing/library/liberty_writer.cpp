// Liberty writer: one corner of the timing library as Liberty text.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "io/output_file.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/library/timing_library.h"

namespace {

struct liberty_writer {
  FILE* f;
  int corner;
  double d;  // ns to the library time unit
  double t;  // pF to the library capacitance unit

  void unit_line(const char* head, int exponent, char letter, const char* tail) {
    int n;
    char p;
    unit_parts(exponent, &n, &p);
    if (p)
      fprintf(f, "%s%d%c%c%s", head, n, p, letter, tail);
    else
      fprintf(f, "%s%d%c%s", head, n, letter, tail);
  }

  double index_factor(const std::string& var) const {
    if (var == "input_net_transition" || var == "constrained_pin_transition" || var == "related_pin_transition")
      return d;
    if (var == "total_output_net_capacitance") return t;
    return 1.0;
  }

  void values_list(const std::vector<double>& v, int n, double factor) {
    for (int i = 0; i < n; ++i) {
      const double x = (i < int(v.size()) ? v[i] : 0.0) * factor;
      if (i + 1 < n)
        fprintf(f, "%.9lf, ", x);
      else
        fprintf(f, "%.9lf\");\n", x);
    }
    if (n == 0) fprintf(f, "\");\n");
  }

  void header() {
    fprintf(f, "library(%s) {\n\n", libraryname ? libraryname->c_str() : "");
    // The tables are lookup tables: a library that does not say so is read by other tools with
    // the linear default model, which has no use for them (no cell then has a timing arc).
    fprintf(f, "delay_model : table_lookup;\n");
    unit_line("time_unit : \"", timeunit, 's', "\";\n");
    unit_line("voltage_unit : \"", voltageunit, 'V', "\";\n");
    {
      int n;
      char p;
      unit_parts(capacitanceunit, &n, &p);
      if (p)
        fprintf(f, "capacitive_load_unit(%d, %cf);\n", n, p);
      else
        fprintf(f, "capacitive_load_unit(%d, f);\n", n);
    }
    // Thresholds and derate keep their exact values through a write and a read.
    fprintf(f, "\ninput_threshold_pct_fall : %.10g;\n", 100.0 * inputthresholdpctfall);
    fprintf(f, "input_threshold_pct_rise : %.10g;\n", 100.0 * inputthresholdpctrise);
    fprintf(f, "output_threshold_pct_fall : %.10g;\n", 100.0 * outputthresholdpctfall);
    fprintf(f, "output_threshold_pct_rise : %.10g;\n", 100.0 * outputthresholdpctrise);
    fprintf(f, "slew_derate_from_library : %.10g;\n", slewderatefromlibrary);
    fprintf(f, "slew_lower_threshold_pct_fall : %.10g;\n", 100.0 * slewlowerthresholdpctfall);
    fprintf(f, "slew_lower_threshold_pct_rise : %.10g;\n", 100.0 * slewlowerthresholdpctrise);
    fprintf(f, "slew_upper_threshold_pct_fall : %.10g;\n", 100.0 * slewupperthresholdpctfall);
    fprintf(f, "slew_upper_threshold_pct_rise : %.10g;\n", 100.0 * slewupperthresholdpctrise);
    const auto& oc = *operatingconditions[corner];
    // A corner read without operating conditions has no name to give the group, and an
    // unnamed group could not be read back.
    if (oc.name) {
      fprintf(f, "\noperating_conditions(%s){\n", oc.name->c_str());
      fprintf(f, "\tprocess : %3lf ;\n", oc.process);
      fprintf(f, "\tvoltage : %3lf ;\n", oc.voltage);
      fprintf(f, "\ttemperature : %3lf ;\n}\n\n", oc.temperature);
    } else {
      fprintf(f, "\n");
    }
  }

  void templates() {
    for (size_t i = 0; i < tarctemplatesarray.size(); ++i) {
      const auto& tp = tarctemplatesarray[i];
      // The built-in "scalar" template is made again by every load; writing it would
      // give the reader a second one.
      if (tp->variablecount() == 0 || (i == 0 && tp->name == "scalar")) continue;
      fprintf(f, "lu_table_template (%s) {\n", tp->name.c_str());
      for (int i = 0; i < tp->variablecount(); ++i)
        fprintf(f, "\tvariable_%lu : %s;\n", (unsigned long)(i + 1), tp->variablenames[i].c_str());
      for (int i = 0; i < tp->variablecount(); ++i) {
        const auto& v = tp->indexvalues[i];
        if (v.empty()) continue;
        const double fac = index_factor(tp->variablenames[i]);
        fprintf(f, "\tindex_%lu (\"", (unsigned long)(i + 1));
        for (size_t k = 0; k < v.size(); ++k) {
          if (k + 1 < v.size())
            fprintf(f, "%.9lf, ", v[k] * fac);
          else
            fprintf(f, "%.9lf\"); /* size %d */ \n", v[k] * fac, tp->indexlengths[i]);
        }
      }
      fprintf(f, "}\n");
    }
    for (const auto& tp : tcurrentvectortemplatesarray) {
      if (tp->variable[0] == 0) continue;
      fprintf(f, "output_current_template (%s) {\n", tp->name.c_str());
      for (int i = 0; i < 3; ++i) {
        fprintf(f, "\tvariable_%d : ", i + 1);
        const int code = tp->variable[i];
        if (code == 2) fprintf(f, "total_output_net_capacitance;\n");
        if (code == 3) fprintf(f, "time;\n");
        if (code == 1) fprintf(f, "input_net_transition;\n");
      }
      for (int i = 0; i < 3; ++i) {
        if (tp->index[i].empty()) continue;
        fprintf(f, "\tindex_%d (\"", i + 1);
        values_list(tp->index[i], int(tp->index[i].size()), 1.0);
      }
      fprintf(f, "}\n");
    }
  }

  void seqgroup(const timinghash_seqgroup_record& g) {
    const char* v1 = g.firstvariable ? g.firstvariable->c_str() : "";
    const char* v2 = g.secondvariable ? g.secondvariable->c_str() : "";
    if (g.type == SEQ_LATCH) {
      static const char* const fmt[] = {nullptr,
                                        "\t\tenable : \"%s\" ;\n",
                                        "\t\tdata_in : \"%s\" ;\n",
                                        "\t\tdata_in_type : %s ;\n",
                                        "\t\tclear : \"%s\" ;\n",
                                        "\t\tpreset : \"%s\" ;\n",
                                        "\t\tclear_preset_var1 : %s ;\n",
                                        "\t\tclear_preset_var2 : %s ;\n",
                                        "\t\tpower_down_function : \"%s\" ;\n"};
      fprintf(f, "\tlatch (\"%s\", \"%s\") {\n", v1, v2);
      for (int i = 0; i < g.attributecount(); ++i) {
        const int c = g.attributecodes[i];
        if (c >= 1 && c <= 8) fprintf(f, fmt[c], g.attributevalues[i].c_str());
      }
      fprintf(f, "\n\t}\n");
    } else if (g.type == SEQ_STATETABLE) {
      fprintf(f, "\tstatetable (%s, %s) {\n", v1, v2);
      for (int i = 0; i < g.attributecount(); ++i) fprintf(f, "\t\ttable : %s;\n", g.attributevalues[i].c_str());
      fprintf(f, "\n\t}\n");
    } else if (g.type == SEQ_FF) {
      static const char* const fmt[] = {nullptr,
                                        "\t\tclocked_on : \"%s\";\n",
                                        "\t\tclocked_on_also : \"%s\";\n",
                                        "\t\tpreset : \"%s\";\n",
                                        "\t\tnext_state : \"%s\";\n",
                                        "\t\tpower_down_function : \"%s\";\n",
                                        "\t\tnextstate_type : \"%s\";\n",
                                        "\t\tclear : \"%s\";\n",
                                        "\t\tclear_preset_var1 : %s;\n",
                                        "\t\tclear_preset_var2 : %s;\n"};
      fprintf(f, "\tff (\"%s\", \"%s\") {\n", v1, v2);
      for (int i = 0; i < g.attributecount(); ++i) {
        const int c = g.attributecodes[i];
        if (c >= 1 && c <= 9) fprintf(f, fmt[c], g.attributevalues[i].c_str());
      }
      fprintf(f, "\n\t}\n");
    }
  }

  void vectorset(const timinghash_ccsvectorset_record& set) {
    fprintf(f, set.kind == 1 ? "\t\t\toutput_current_rise () {\n" : "\t\t\toutput_current_fall () {\n");
    for (const auto& vp : set.vectors) {
      if (!vp || !vp->templ || vp->templ->variable[0] == 0) continue;
      const auto& v = *vp;
      fprintf(f, "\t\t\t\tvector (%s) {\n", v.templ->name.c_str());
      fprintf(f, "\t\t\t\t\treference_time : %.9lf;\n", v.referencetime);
      const int n = v.pointcount();
      for (int i = 0; i < 3; ++i) {
        const int code = v.templ->variable[i];
        if (code == 1) fprintf(f, "\t\t\t\t\tindex_%d (\"%.9lf\");\n", i + 1, v.inputnettransition);
        if (code == 2) fprintf(f, "\t\t\t\t\tindex_%d (\"%.9lf\");\n", i + 1, v.totaloutputnetcapacitance);
        if (code == 3) {
          fprintf(f, "\t\t\t\t\tindex_%d (\"", i + 1);
          values_list(v.timevalues, n, 1.0);
        }
      }
      fprintf(f, "\t\t\t\t\tvalues (\"");
      values_list(v.currentvalues, n, 1.0);
      fprintf(f, "\t\t\t\t}\n");
    }
    fprintf(f, "\t\t\t}\n");
  }

  static bool time_table(const std::string& arc) {
    return arc == "cell_fall" || arc == "cell_rise" || arc == "rise_transition" || arc == "fall_transition" ||
           arc == "rise_constraint" || arc == "fall_constraint";
  }

  void table(const std::string& arcname, const timinghash_arc_record& a) {
    fprintf(f, "\t\t\t%s (%s) {", arcname.c_str(), a.templ ? a.templ->name.c_str() : "");
    for (int i = 0; i < a.indexcount && i < int(a.indexvalues.size()); ++i) {
      const double fac = a.templ && i < a.templ->variablecount() ? index_factor(a.templ->variablenames[i]) : 1.0;
      fprintf(f, "\n\t\t\t\tindex_%c (\"", a.indexletters[i]);
      values_list(a.indexvalues[i], int(a.indexvalues[i].size()), fac);
    }
    fprintf(f, "\n\t\t\t\tvalues (");
    const double fac = time_table(arcname) ? d : 1.0;
    size_t r = a.values.size();
    if (a.templ && a.templ->variablecount() > 1) r = size_t(std::max(a.templ->indexlengths.back(), 1));
    for (size_t i = 0; i < a.values.size(); ++i) {
      if (i % r == 0) fprintf(f, "\"");
      fprintf(f, "%.9lf", a.values[i] * fac);
      if (i + 1 == a.values.size())
        fprintf(f, "\");\n\t\t\t\t");
      else if ((i + 1) % r == 0)
        fprintf(f, "\", \\\n\t\t\t\t");
      else
        fprintf(f, ", ");
    }
    fprintf(f, "\n\t\t\t}\n");
  }

  // Does the pin carry timing data (a function, timing groups), or is it another pin's related pin?
  bool timed_pin(const libcell_record& cell, const timinghash_pin_record* pr, uint64_t b, int s, int pin) const {
    if (pr && (pr->function || !pr->containers.empty())) return true;
    for (size_t q = 0; q < cell.pins.size(); ++q) {
      const timinghash_pin_record* other = timing_pin(b, s, corner, int(q));
      if (other)
        for (const auto& c : other->containers)
          if (c.relatedpin == pin) return true;
    }
    return false;
  }

  void pins(uint64_t b, int s, const libcell_record& cell) {
    for (size_t p = 0; p < cell.pins.size(); ++p) {
      const int dir = cell.pins[p].direction;
      const timinghash_pin_record* pr = timing_pin(b, s, corner, int(p));
      // An inout pin is written too: a pad's input names it in its function and its timing, and
      // a library whose functions name a pin it lacks is refused by other readers. A pin whose
      // direction is unknown (inout in a library read without a LEF) is written as inout when
      // it has timing data or other pins' timing names it.
      const bool inout = dir == LIBPIN_INOUT || (dir == LIBPIN_UNKNOWN && timed_pin(cell, pr, b, s, int(p)));
      if (dir != LIBPIN_INPUT && dir != LIBPIN_OUTPUT && !inout) continue;
      fprintf(f, "\tpin (\"%s\") {\n", cell.pins[p].name.c_str());
      if (dir == LIBPIN_INPUT) fprintf(f, "\t\tdirection : input;\n");
      if (pr) {
        if (pr->capacitance > 0) fprintf(f, "\t\tcapacitance : %.9lf;\n", pr->capacitance * t);
        if (pr->fallcapacitance > 0) fprintf(f, "\t\tfall_capacitance : %.9lf;\n", pr->fallcapacitance * t);
        if (pr->risecapacitance > 0) fprintf(f, "\t\trise_capacitance : %.9lf;\n", pr->risecapacitance * t);
        if (pr->maxcapacitance > 0) fprintf(f, "\t\tmax_capacitance : %.9lf;\n", pr->maxcapacitance * t);
        if (pr->maxtransition > 0) fprintf(f, "\t\tmax_transition : %.9lf;\n", pr->maxtransition * d);
        if (pr->falltransition > 0) fprintf(f, "\t\tfall_transition : %.9lf;\n", pr->falltransition * d);
        if (pr->risetransition > 0) fprintf(f, "\t\trise_transition : %.9lf;\n", pr->risetransition * d);
        // Pulse widths are part of the pin's timing data: without them a written library reads back poorer.
        if (pr->minpulsewidthhigh > 0) fprintf(f, "\t\tmin_pulse_width_high : %.9lf;\n", pr->minpulsewidthhigh * d);
        if (pr->minpulsewidthlow > 0) fprintf(f, "\t\tmin_pulse_width_low : %.9lf;\n", pr->minpulsewidthlow * d);
      }
      if (dir == LIBPIN_OUTPUT || inout) {
        fprintf(f, dir == LIBPIN_OUTPUT ? "\t\tdirection : output;\n" : "\t\tdirection : inout;\n");
        if (pr && pr->function) fprintf(f, "\t\tfunction : \"%s\";\n", pr->function->c_str());
      }
      if (pr) {
        for (const auto& c : pr->containers) {
          fprintf(f, "\t\ttiming () {\n");
          const std::string rp =
              c.relatedpin >= 0 && size_t(c.relatedpin) < cell.pins.size() ? cell.pins[c.relatedpin].name : "";
          // A related pin that is not written (of unknown direction, untimed) has no name to give.
          if (!rp.empty()) fprintf(f, "\t\t\trelated_pin : %s;\n", rp.c_str());
          if (c.timingsense == TSENSE_POSITIVE) fprintf(f, "\t\t\ttiming_sense : positive_unate;\n");
          if (c.timingsense == TSENSE_NEGATIVE) fprintf(f, "\t\t\ttiming_sense : negative_unate;\n");
          if (c.timingsense == TSENSE_NON_UNATE) fprintf(f, "\t\t\ttiming_sense : non_unate;\n");  // the word the reader takes
          if (c.when) fprintf(f, "\t\t\twhen : \"%s\";\n", c.when->c_str());
          if (c.sdfcond) fprintf(f, "\t\t\tsdf_cond : \"%s\";\n", c.sdfcond->c_str());
          if ((c.timingtype >= 1 && c.timingtype <= 9) || (c.timingtype >= 100 && c.timingtype <= 117))
            fprintf(f, "\t\t\ttiming_type : %s;\n", liberty_timing_type_name(c.timingtype));
          if (c.outputcurrentfall) vectorset(*c.outputcurrentfall);
          if (c.outputcurrentrise) vectorset(*c.outputcurrentrise);
          for (int a = 0; a < c.arccount(); ++a) table(c.arcnames[a], c.arcs[a]);
          fprintf(f, "\n\t\t}\n");
        }
      }
      fprintf(f, "\n\t}\n");
    }
  }

  void cells() {
    const uint64_t n = library.librarycompnum();
    for (uint64_t b = 1; b <= n; ++b) {
      for (int s = 0; s < library.libhash.depth(b); ++s) {
        libcell_record* cell = get_libcell(b, s);
        const timinghash_slot* ts = timing_cell(b, s);
        if (!cell || !ts || ts->present != 1) continue;
        bool hasoutput = false;
        for (const auto& p : cell->pins)
          if (p.direction == LIBPIN_OUTPUT) hasoutput = true;
        if (!hasoutput) continue;
        fprintf(f, "cell (\"%s\") {\n", get_libcell_name(b, s).c_str());
        seqgroup(ts->seqgroup);
        pins(b, s, *cell);
        fprintf(f, "\n}\n");
      }
    }
  }
};

}  // namespace

int write_timinghash_to_file(const char* path, int corner) {
  if (!path) {
    print_warning("ERROR: LIB File Path NOT Specified");
    return -1;
  }
  if (!timinghash_exists() || corner < 0 || corner >= int(libcornerscount) ||
      size_t(corner) >= operatingconditions.size())
    return -1;
  OutputFile file;
  if (!file.open(path)) {
    print_error("ERROR: UNABLE to Open LIB File %s!\n", path);
    return -1;
  }
  FILE* f = file.get();
  liberty_writer w{f, corner, std::pow(10.0, -(timeunit + 9)), std::pow(10.0, -(capacitanceunit + 12))};
  w.header();
  w.templates();
  w.cells();
  fprintf(f, "\n}");
  // A device or disk that took only part of the text leaves no library: say so.
  return file.commit("LIB") ? 0 : -1;
}

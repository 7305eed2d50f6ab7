// Console listings of the timing library. Numbers are printed in internal units.
#include <algorithm>
#include <cstdio>

#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/library/leakage_library.h"
#include "timing/library/timing_library.h"

namespace {

const std::string& pinname(uint64_t b, int s, int pin) {
  static const std::string none;
  libcell_record* cell = get_libcell(b, s);
  if (!cell || pin < 0 || size_t(pin) >= cell->pins.size()) return none;
  return cell->pins[pin].name;
}

int pindirection(uint64_t b, int s, int pin) {
  libcell_record* cell = get_libcell(b, s);
  if (!cell || pin < 0 || size_t(pin) >= cell->pins.size()) return LIBPIN_UNKNOWN;
  return cell->pins[pin].direction;
}

const timinghash_arccontainer_record* container_at(uint64_t b, int s, int corner, int pin, int container) {
  const timinghash_pin_record* p = timing_pin(b, s, corner, pin);
  if (!p || container < 0 || container >= p->containercount()) return nullptr;
  return &p->containers[container];
}

const timinghash_arc_record* arc_at(uint64_t b, int s, int corner, int pin, int container, int arc) {
  const auto* c = container_at(b, s, corner, pin, container);
  if (!c || arc < 0 || arc >= c->arccount()) return nullptr;
  return &c->arcs[arc];
}

// Corners to list: the given ones, or every corner when none is given.
template <class F>
void for_corners(int n, const int* corners, F&& f) {
  if (n <= 0 || !corners) {
    for (int c = 0; c < int(libcornerscount); ++c) f(c);
  } else {
    for (int i = 0; i < n; ++i) f(corners[i]);
  }
}

}  // namespace

void dump_lib_units(FILE* out) {
  fprintf(out, "Time Unit: ");
  dump_time_unit(out);
  fprintf(out, "Capacitance Unit: ");
  dump_capacitance_unit(out);
  fprintf(out, "Voltage Unit: ");
  dump_voltage_unit(out);
  fprintf(out, "Current Unit: ");
  dump_current_unit(out);
  fprintf(out, "Leakage Power Unit: ");
  dump_leakage_power_unit(out);
}

void dump_libcorners(FILE* out) {
  fprint_divider_line(out);
  fprintf(out, "Library: %s\n", libraryname ? libraryname->c_str() : "");
  for (size_t i = 0; i < operatingconditions.size(); ++i) {
    const auto& c = *operatingconditions[i];
    fprint_divider_line(out);
    if (c.name) fprintf(out, "%d) %s\n", int(i), c.name->c_str());
    if (c.processlabel) fprintf(out, "\tprocess_label: %s\n", c.processlabel->c_str());
    if (c.process != 0) fprintf(out, "\tprocess: %f\n", c.process);
    if (c.temperature != 0) fprintf(out, "\ttemperature: %f\n", c.temperature);
    if (c.voltage != 0) fprintf(out, "\tvoltage: %f\n", c.voltage);
  }
  fprint_divider_line(out);
  int comb = 0, seq = 0;
  for (uint64_t b = 1; b < timinghash.size(); ++b)
    for (const auto& ts : timinghash[b])
      if (ts.present == 1) (ts.celltype == CELLTYPE_SEQUENTIAL ? seq : comb)++;
  fprint_one_attr(out, 0, COLOUR_INFO);
  fprintf(out, "LIB Library Cells Number: ");
  fprint_one_attr(out, 0, COLOUR_RESET);
  fprintf(out, "%d\n", comb + seq);
  fprint_one_attr(out, 0, COLOUR_INFO);
  fprintf(out, "\tCombinational: ");
  fprint_one_attr(out, 0, COLOUR_RESET);
  fprintf(out, "%d\n", comb);
  fprint_one_attr(out, 0, COLOUR_INFO);
  fprintf(out, "\tSequential: ");
  fprint_one_attr(out, 0, COLOUR_RESET);
  fprintf(out, "%d\n", seq);
}

void dump_timinglibrary(int withpins, int withgroups, int withtables, FILE* out) {
  library.libhash.for_each([&](hashref r, auto& slot) {
    const timinghash_slot* ts = timing_cell(r.bucket, r.slot);
    if (slot.name.empty() || !ts || ts->present != 1) return;
    dump_cell_logic_type(r.bucket, r.slot, out);
    for (int c = 0; c < int(libcornerscount); ++c) {
      fprintf(out, "Corner: %d\n", c);
      if (withpins == 1)
        for (int p = 0; p < int(slot.rec.pins.size()); ++p)
          dump_component_pin(r.bucket, r.slot, c, p, withgroups, withtables, out);
    }
  });
  fflush(out);
}

void dump_timingstructures(FILE* out) {
  dump_timinglibrary(1, 1, 1, out);
  dump_wireloadtables(out);
  dump_wireloads(out);
  dump_tarctemplates(out);
  dump_toutputcurrenttemplates(out);
  fflush(out);
}

void dump_cell_logic_type_pins(uint64_t b, int s, int ncorners, const int* corners, int withpins, int withgroups,
                               int withtables, FILE* out) {
  if (get_libcell_name(b, s).empty()) return;
  dump_cell_logic_type(b, s, out);
  const int pins = get_libcomponent_pinnum(b, s);
  for_corners(ncorners, corners, [&](int c) {
    fprintf(out, "Corner: %d\n", c);
    if (withpins == 1)
      for (int p = 0; p < pins; ++p) dump_component_pin(b, s, c, p, withgroups, withtables, out);
  });
}

void dump_component_pins(uint64_t b, int s, int corner, int doit, int withgroups, int withtables, FILE* out) {
  if (doit != 1) return;
  const int pins = get_libcomponent_pinnum(b, s);
  for (int p = 0; p < pins; ++p) dump_component_pin(b, s, corner, p, withgroups, withtables, out);
}

void dump_cell_logic_type(uint64_t b, int s, FILE* out) {
  const timinghash_slot* ts = timing_cell(b, s);
  fprintf(out, "Cell: %s \t\n", get_libcell_name(b, s).c_str());
  if (!ts) return;
  const auto& g = ts->seqgroup;
  if (ts->celltype == CELLTYPE_COMBINATIONAL) fprintf(out, "\tType: Combinational \n");
  if (ts->celltype == CELLTYPE_SEQUENTIAL) {
    fprintf(out, "\tType: Sequential \n");
    if (g.type == SEQ_LATCH) fprintf(out, "\tGroup: Latch\n");
    if (g.type == SEQ_STATETABLE) fprintf(out, "\tGroup: Complex\n");
    if (g.type == SEQ_FF) fprintf(out, "\tGroup: Flip Flop\n");
    static const char* const ffnames[] = {nullptr,       "clocked_on", "clocked_on_also",   "preset",
                                          "next_state",  "power_down_function", "nextstate_type", "clear",
                                          "clear_preset_var1", "clear_preset_var2"};
    static const char* const latchnames[] = {nullptr, "enable", "data_in", "data_in_type", "clear", "preset",
                                             "clear_preset_var1", "clear_preset_var2", "power_down_function"};
    for (int i = 0; i < g.attributecount(); ++i) {
      const int code = g.attributecodes[i];
      const char* n = nullptr;
      if (g.type == SEQ_FF && code >= 1 && code <= 9) n = ffnames[code];
      if (g.type == SEQ_LATCH && code >= 1 && code <= 8) n = latchnames[code];
      if (n) fprintf(out, "\t%s : %s\n", n, g.attributevalues[i].c_str());
    }
  }
  if (g.type == SEQ_STATETABLE)
    for (int i = 0; i < g.attributecount(); ++i)
      if (g.attributecodes[i] == STATETABLE_LINE_CODE)
        fprintf(out, "\tstatetable (%s, %s): %s\n", g.firstvariable ? g.firstvariable->c_str() : "",
                g.secondvariable ? g.secondvariable->c_str() : "", g.attributevalues[i].c_str());
}

void dump_cell_constraints(uint64_t b, int s, int ncorners, const int* corners, FILE* out) {
  const int pins = get_libcomponent_pinnum(b, s);
  for_corners(ncorners, corners, [&](int c) {
    fprintf(out, "Corner: %d\n", c);
    for (int p = 0; p < pins; ++p) {
      if (pindirection(b, s, p) != LIBPIN_OUTPUT) continue;
      fprintf(out, "Pin: %s\n", pinname(b, s, p).c_str());
      const timinghash_pin_record* pr = timing_pin(b, s, c, p);
      if (!pr) continue;
      for (int k = 0; k < pr->containercount(); ++k) {
        fprintf(out, "\trelated pin: \"%s\"\n", pinname(b, s, pr->containers[k].relatedpin).c_str());
        dump_timing_type(b, s, c, p, k, out);
      }
    }
  });
}

void dump_component_pin(uint64_t b, int s, int corner, int pin, int withgroups, int withtables, FILE* out) {
  const timinghash_pin_record* p = timing_pin(b, s, corner, pin);
  const int dir = pindirection(b, s, pin);
  fprintf(out, "Pin: %s\n", pinname(b, s, pin).c_str());
  if (dir == LIBPIN_INPUT) fprintf(out, "\tDirection: Input\n");
  if (!p) return;
  if (p->capacitance > 0) fprintf(out, "\tCapacitance: %f\n", p->capacitance);
  if (p->fallcapacitance > 0) fprintf(out, "\tFall_Capacitance: %f\n", p->fallcapacitance);
  if (p->risecapacitance > 0) fprintf(out, "\tRise_Capacitance: %f\n", p->risecapacitance);
  if (p->maxcapacitance > 0) fprintf(out, "\tMax_Capacitance: %f\n", p->maxcapacitance);
  if (p->maxtransition > 0) fprintf(out, "\tMax_Transition: %f\n", p->maxtransition);
  if (p->falltransition > 0) fprintf(out, "\tFall_Transition: %f\n", p->falltransition);
  if (p->risetransition > 0) fprintf(out, "\tRise_Transition: %f\n", p->risetransition);
  if (p->minpulsewidthhigh > 0) fprintf(out, "\tMinimum Pulse Width High: %f\n", p->minpulsewidthhigh);
  if (p->minpulsewidthlow > 0) fprintf(out, "\tMinimum Pulse Width Low: %f\n", p->minpulsewidthlow);
  if (dir == LIBPIN_OUTPUT) {
    fprintf(out, "\tDirection: Output\n");
    if (p->function) fprintf(out, "\tFunction: %s\n", p->function->c_str());
  }
  if (withgroups == 1 && p->containercount() > 0) dump_tarccontainer(b, s, corner, pin, withtables, out);
}

void dump_tarccontainer(uint64_t b, int s, int corner, int pin, int withtables, FILE* out) {
  const timinghash_pin_record* p = timing_pin(b, s, corner, pin);
  if (!p) return;
  for (int k = 0; k < p->containercount(); ++k) {
    const auto& c = p->containers[k];
    fprintf(out, "\t\trelated pin: \"%s\"\n", pinname(b, s, c.relatedpin).c_str());
    if (c.timingsense == TSENSE_POSITIVE) fprintf(out, "\t\tsense: \"positive_unate\"\n");
    if (c.timingsense == TSENSE_NEGATIVE) fprintf(out, "\t\tsense: \"negative_unate\"\n");
    if (c.timingsense == TSENSE_NON_UNATE) fprintf(out, "\t\tsense: \"binate\"\n");
    if (c.when) fprintf(out, "\t\twhen: %s\n", c.when->c_str());
    if (c.sdfcond) fprintf(out, "\t\tsdf_cond: %s\n", c.sdfcond->c_str());
    dump_timing_type(b, s, corner, pin, k, out);
    if (withtables == 1) dump_arcs(b, s, corner, k, pin, out);
    for (int rf = 1; rf >= 0; --rf) {
      const auto* set = rf == 1 ? c.outputcurrentrise.get() : c.outputcurrentfall.get();
      if (!set) continue;
      fprintf(out, rf == 1 ? "\t\t\toutput_current_rise () {\n" : "\t\t\toutput_current_fall () {\n");
      for (int v = 0; v < set->vectorcount(); ++v) dump_current_vector(b, s, corner, k, pin, rf, v, out);
      fprintf(out, "\t\t\t}\n");
    }
  }
}

void dump_timing_type(uint64_t b, int s, int corner, int pin, int container, FILE* out) {
  const auto* c = container_at(b, s, corner, pin, container);
  if (!c) return;
  if (const char* n = liberty_timing_type_name(c->timingtype)) fprintf(out, "\t\ttiming_type : %s\n", n);
}

void dump_arcs(uint64_t b, int s, int corner, int container, int pin, FILE* out) {
  const auto* c = container_at(b, s, corner, pin, container);
  if (!c) return;
  for (int a = 0; a < c->arccount(); ++a) {
    fprintf(out, "\t\t%s (%s) {", c->arcnames[a].c_str(), c->arcs[a].templ ? c->arcs[a].templ->name.c_str() : "");
    dump_LUT(b, s, corner, container, a, pin, out);
    fprintf(out, "}\n\n");
  }
}

void dump_LUT_index(uint64_t b, int s, int corner, int container, int arc, int pin, int index, FILE* out) {
  const auto* a = arc_at(b, s, corner, pin, container, arc);
  if (!a || index < 0 || index >= int(a->indexvalues.size())) return;
  fprintf(out, "\n\t\t\tindex_%c ", a->indexletters[index]);
  for (double v : a->indexvalues[index]) fprintf(out, "%.7lf ", v);
  fprintf(out, "\n");
}

void dump_LUT(uint64_t b, int s, int corner, int container, int arc, int pin, FILE* out) {
  const auto* a = arc_at(b, s, corner, pin, container, arc);
  if (!a) return;
  for (int i = 0; i < a->indexcount; ++i) dump_LUT_index(b, s, corner, container, arc, pin, i, out);
  fprintf(out, "\n\t\t\tvalues (");
  if (a->values.empty()) return;
  size_t r = a->values.size();
  if (a->templ && a->templ->variablecount() > 1) r = size_t(std::max(a->templ->indexlengths.back(), 1));
  for (size_t i = 0; i < a->values.size(); ++i) {
    if (i % r == 0) fprintf(out, "\"");
    fprintf(out, "%.7lf", a->values[i]);
    if (i + 1 == a->values.size()) {
      fprintf(out, "\");\n\t\t\t");
    } else if ((i + 1) % r == 0) {
      fprintf(out, "\", \\\n\t\t\t");
    } else {
      fprintf(out, ", ");
    }
  }
}

static void print_list(FILE* out, const std::vector<double>& v, int n, const char* fmt) {
  for (int i = 0; i < n; ++i) {
    fprintf(out, fmt, i < int(v.size()) ? v[i] : 0.0);
    if (i + 1 < n) fprintf(out, ", ");
  }
}

void dump_current_vector(uint64_t b, int s, int corner, int container, int pin, int rf, int vector, FILE* out) {
  const auto* set = get_current_vector_set(b, s, corner, pin, container, rf);
  if (!set || vector < 0 || vector >= set->vectorcount() || !set->vectors[vector]) return;
  const auto& v = *set->vectors[vector];
  fprintf(out, "\t\t\t\tvector (%s) {\n", v.templ ? v.templ->name.c_str() : "");
  fprintf(out, "\t\t\t\t\treference_time : %lf\n", v.referencetime);
  const int n = v.pointcount();
  for (int i = 0; i < 3 && v.templ; ++i) {
    const int code = v.templ->variable[i];
    if (code == CCSVAR_TOTAL_OUTPUT_NET_CAPACITANCE)
      fprintf(out, "\t\t\t\t\tindex_%d (\"%lf\");\n", i + 1, v.totaloutputnetcapacitance);
    if (code == CCSVAR_INPUT_NET_TRANSITION) fprintf(out, "\t\t\t\t\tindex_%d (\"%lf\");\n", i + 1, v.inputnettransition);
    if (code == CCSVAR_TIME) {
      fprintf(out, "\t\t\t\t\tindex_%d (\"", i + 1);
      print_list(out, v.timevalues, n, "%lf");
      fprintf(out, "\");\n");
    }
  }
  fprintf(out, "\t\t\t\t\tvalues (\"");
  print_list(out, v.currentvalues, n, "%lf");
  fprintf(out, "\");\n");
  fprintf(out, "\t\t\t\t}\n");
}

void dump_current_arc(uint64_t b, int s, int corner, int container, int pin, int rf, FILE* out) {
  const auto* set = get_current_vector_set(b, s, corner, pin, container, rf);
  if (!set) return;
  fprintf(out, rf == 1 ? "\t\t\toutput_current_rise () {\n" : "\t\t\toutput_current_fall () {\n");
  for (int v = 0; v < set->vectorcount(); ++v) dump_current_vector(b, s, corner, container, pin, rf, v, out);
  fprintf(out, "\t\t\t}\n");
}

void dump_tarctemplates(FILE* out) {
  for (const auto& t : tarctemplatesarray) {
    fprintf(out, "lu_table_template (%s) {\n", t->name.c_str());
    if (t->variablecount() > 0) {
      for (int i = 0; i < t->variablecount(); ++i)
        fprintf(out, "variable_%lu : %s;\n", (unsigned long)(i + 1), t->variablenames[i].c_str());
      for (int i = 0; i < t->variablecount(); ++i) {
        fprintf(out, "index_%lu (\"", (unsigned long)(i + 1));
        for (double v : t->indexvalues[i]) fprintf(out, "%.7lf, ", v);
        fprintf(out, "\b\"); /* size %d */ \n", t->indexlengths[i]);
      }
    }
    fprintf(out, "}\n");
  }
}

void dump_toutputcurrenttemplates(FILE* out) {
  for (const auto& t : tcurrentvectortemplatesarray) {
    fprintf(out, "output_current_template (%s) {\n", t->name.c_str());
    for (int i = 0; i < 3; ++i) {
      const int code = t->variable[i];
      const char* w = code == 2 ? "total_output_net_capacitance" : code == 3 ? "time" : code == 1 ? "input_net_transition" : nullptr;
      if (w) fprintf(out, "\t\t\t\t\tvariable_%d : %s;\n", i + 1, w);
    }
    for (int i = 0; i < 3; ++i) {
      if (t->index[i].empty()) continue;
      fprintf(out, "\t\t\t\t\tindex_%d (\"", i + 1);
      print_list(out, t->index[i], int(t->index[i].size()), "%lf");
      fprintf(out, "\");\n");
    }
    fprintf(out, "}\n");
  }
}

void dump_wireloads(FILE* out) {
  if (wireload.empty()) {
    fprint_one_attr(out, 0, COLOUR_ERROR);
    fprintf(out, "No Wireload Attributes in Linear Slope Format exist!");
    fprint_one_attr(out, 0, COLOUR_RESET);
    fprintf(out, "\n");
    return;
  }
  for (const auto& w : wireload) {
    fprintf(out, "Wireload:%s\n", w.name.c_str());
    fprintf(out, "\tCapacitance: %f\n", w.capacitance);
    fprintf(out, "\tResistance: %f\n", w.resistance);
    fprintf(out, "\tSlope: %f\n", w.slope);
    for (size_t i = 0; i < w.fanouts.size(); ++i) {
      fprintf(out, "\tFanout: %f\n", w.fanouts[i]);
      fprintf(out, "\tLength: %f\n\n", w.lengths[i]);
    }
  }
}

void dump_wireloadtables(FILE* out) {
  if (wireloadtables.empty()) {
    fprint_one_attr(out, 0, COLOUR_ERROR);
    fprintf(out, "No Wireload Attributes in Tabular Format exist!");
    fprint_one_attr(out, 0, COLOUR_RESET);
    fprintf(out, "\n");
    return;
  }
  for (const auto& w : wireloadtables) {
    fprintf(out, "Wireload Table:%s\n\n", w.name.c_str());
    for (size_t i = 0; i < w.fanouts.size(); ++i) {
      fprintf(out, "\tFanout: %f\n", w.fanouts[i]);
      fprintf(out, "\tCapacitance: %f\n", w.capacitances[i]);
      fprintf(out, "\tResistance: %f\n", w.resistances[i]);
      fprintf(out, "\tArea: %f\n", w.areas[i]);
      fprintf(out, "\tLength: %f\n\n", w.lengths[i]);
    }
  }
}

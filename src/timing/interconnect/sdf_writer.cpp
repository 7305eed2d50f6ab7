#include "timing/interconnect/sdf_writer.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "io/output_file.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/netlist_names.h"
#include "netlist/connectivity/successors.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "timing/delay/interpolation.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/timing_library.h"

namespace {

// A netlist name as an SDF identifier. A Verilog escaped identifier (the table keeps its leading
// backslash and drops the closing blank) loses the backslash and has every character other than
// a letter, a digit or '_' escaped, so "\d[0]" reads back as the scalar d[0] and "\u0.x" as
// one name; a bus bit (name|N in the tables) is written as the bit reference name[N]. Every '/'
// is the file's hierarchy divider.
std::string sdf_identifier(const std::string& name) {
  std::string out;
  out.reserve(name.size() + 8);
  bool escaped = false;
  bool segment_start = true;
  for (const char ch : name) {
    if (ch == '/') {
      out += ch;
      escaped = false;
      segment_start = true;
      continue;
    }
    if (segment_start && ch == '\\') {
      escaped = true;
      segment_start = false;
      continue;
    }
    segment_start = false;
    if (escaped && !std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') out += '\\';
    out += ch;
  }
  replace_busexpansion(out, 0);
  return out;
}

class SdfWriter {
 public:
  SdfWriter(FILE* f, const TimingTable& table, int corner, int step)
      : f_(f), table_(table), corner_(corner), step_(step), d_(design[step]) {}

  int write() {
    header();
    if (interconnect() != 0) return -1;
    int status = 0;
    d_.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>&) {
      if (status == 0) status = instance(c);
    });
    if (status != 0) return -1;
    fprintf(f_, ")\n");
    return 0;
  }

 private:
  void header() {
    const std::string top = d_.modules.valid(d_.topmodule) ? d_.modules.name(d_.topmodule) : std::string();
    fprintf(f_, "(DELAYFILE\n");
    fprintf(f_, "\t(SDFVERSION\t\"OVI 3.0\")\n");
    fprintf(f_, "\t(DESIGN\t\"%s\")\n", top.c_str());
    const time_t now = time(nullptr);
    std::string date = asctime(localtime(&now));
    if (!date.empty() && date.back() == '\n') date.pop_back();
    fprintf(f_, "\t(DATE\t\"%s\")\n", date.c_str());
    fprintf(f_, "\t(VENDOR\t\"BROVEL\")\n");
    fprintf(f_, "\t(PROGRAM\t\"%s\")\n", PROGRAM_NAME);
    fprintf(f_, "\t(VERSION\t\"%s\")\n", TALVO_VERSION);
    fprintf(f_, "\t(DIVIDER\t/)\n");
    const operatingconditions_record* oc = operatingconditions.empty() ? nullptr : operatingconditions[0].get();
    fprintf(f_, "\t(VOLTAGE\t:%.2lf:)\n", oc ? oc->voltage : 0.0);
    fprintf(f_, "\t(PROCESS\t\":%.2lf:\")\n", oc ? oc->process : 0.0);
    fprintf(f_, "\t(TEMPERATURE\t:%.2lf:)\n", oc ? oc->temperature : 0.0);
    fprintf(f_, "// \t(RC Mode\t: %d) //\n", RCmode);
    fprintf(f_, "\t(TIMESCALE\t1ns)\n");
  }

  // The rise and fall wire delay of a receiver: entry 0 of its arc delays.
  bool wire_delays(hashref r, double& rise, double& fall) const {
    const arcdelays_view a = table_.arcdelays(table_[r]);
    if (!a) return false;
    rise = a.rise(0);
    fall = a.fall(0);
    return true;
  }

  // The hierarchical instance name; false after the module error, repeated with the key.
  bool instance_name(hashref c, std::string& name) {
    if (get_component_flat_module_hierarchy_name(c, name, step_) == 1) {
      name = sdf_identifier(name);
      return true;
    }
    print_plain("ERROR: Unable to find Module of Component %s\n", d_.components.name(c).c_str());
    return false;
  }

  // A top-level port is named as a pin of the file's top cell, without the module's name (an
  // SDF reader looks "top/q" up as pin q of an instance "top").
  std::string port_name(hashref g) const {
    std::string name = d_.gatepins.name(g);
    const auto& top = d_.modules.valid(d_.topmodule) ? d_.modules.name(d_.topmodule) : std::string();
    if (name.size() > top.size() && name.compare(0, top.size(), top) == 0 && name[top.size()] == '/')
      name.erase(0, top.size() + 1);
    return sdf_identifier(name);
  }

  // The INTERCONNECT lines of one driver; `source` is its written name.
  int connections(hashref driver, const std::string& source) {
    const gatepinflatconns_record* fanout = nullptr;
    get_gatepin_successors(driver.bucket, driver.slot, fanout, step_);
    if (!fanout) return 0;
    for (size_t k = 0; k < fanout->gatepins.size(); ++k) {
      const int libpin = fanout->libpins[k];
      const hashref c = fanout->gatepins[k];
      double rise, fall;
      if (libpin < 0) {
        if (!wire_delays(c, rise, fall)) continue;
        fprintf(f_, "\t\t\t(INTERCONNECT %s %s (%lf:%lf:%lf) (%lf:%lf:%lf))\n", source.c_str(), port_name(c).c_str(),
                rise, rise, rise, fall, fall, fall);
        continue;
      }
      hashref r;
      if (!component_pin_gatepin(c, libpin, r, step_)) {
        print_error("ERROR: Cannot Find Reachable Component Input Gatepin %s.\n", component_pin_name(c, libpin, step_).c_str());
        continue;
      }
      std::string rname;
      if (!instance_name(c, rname)) return -1;
      if (!wire_delays(r, rise, fall)) continue;
      const libcell_record* cell = component_libcell(c, step_);
      fprintf(f_, "\t\t\t(INTERCONNECT %s %s/%s (%lf:%lf:%lf) (%lf:%lf:%lf))\n", source.c_str(), rname.c_str(),
              cell->pins[size_t(libpin)].name.c_str(), rise, rise, rise, fall, fall, fall);
    }
    return 0;
  }

  int interconnect() {
    const std::string top = d_.modules.valid(d_.topmodule) ? d_.modules.name(d_.topmodule) : std::string();
    fprintf(f_, "(CELL\n\t(CELLTYPE\t\"%s\")\n\t(INSTANCE)\n\t\t(DELAY\n\t\t\t(ABSOLUTE\n", top.c_str());
    int status = 0;
    d_.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>&) {
      if (status != 0) return;
      std::string name;
      if (!instance_name(c, name)) {
        status = -1;
        return;
      }
      const libcell_record* cell = component_libcell(c, step_);
      for (size_t p = 0; cell && p < cell->pins.size() && status == 0; ++p) {
        if (cell->pins[p].direction != LIBPIN_OUTPUT) continue;
        hashref g;
        if (!component_pin_gatepin(c, int(p), g, step_)) {
          print_warning("WARNING: Cannot Find Output Gatepin %s, Floating Output?\n",
                        component_pin_name(c, int(p), step_).c_str());
          continue;
        }
        status = connections(g, name + "/" + cell->pins[p].name);
      }
    });
    if (status != 0) return -1;
    if (d_.modules.valid(d_.topmodule)) {
      const ModuleRec& m = d_.modules[d_.topmodule];
      for (size_t p = 0; p < m.ports.size(); ++p) {
        if (m.ports[p].direction != PORT_INPUT) continue;
        const std::string key = join_name(top, m.ports[p].name);
        hashref g;
        if (get_gatepinhash_indices(key.c_str(), g, step_) != 1) {
          print_warning("WARNING: Cannot Find Output Gatepin %s, Floating Output?\n", key.c_str());
          continue;
        }
        if (connections(g, port_name(g)) != 0) return -1;
      }
    }
    fprintf(f_, "\t\t\t)\n\t\t)\n\t)\n");
    return 0;
  }

  void iopaths(const timinghash_pin_record& pin, const arcdelays_view& a, const libcell_record& cell,
               const std::string& output) {
    const auto& cs = pin.containers;
    const size_t n = std::min(cs.size(), a.size());
    auto write = [&](const char* fmt, const std::string& related, double rise, double fall) {
      fprintf(f_, fmt, related.c_str(), output.c_str(), rise, rise, rise, fall, fall, fall);
    };
    for (size_t first = 0; first < n;) {
      size_t last = first + 1;
      while (last < n && cs[last].relatedpin == cs[first].relatedpin) ++last;
      // Per sense, the delays of the group's last container of that sense.
      double riseof[3] = {0, a.rise(first), a.rise(first)};
      double fallof[3] = {0, a.fall(first), a.fall(first)};
      int kind = last - first == 1 ? 0 : cs[first].timingsense;
      bool positive = false, negative = false;
      for (size_t k = first; k < last; ++k) {
        const int sense = cs[k].timingsense;
        if (sense == TSENSE_POSITIVE || sense == TSENSE_NEGATIVE) {
          riseof[sense] = a.rise(k);
          fallof[sense] = a.fall(k);
        }
        positive |= sense == TSENSE_POSITIVE;
        negative |= sense == TSENSE_NEGATIVE;
        if (kind != 0 && ((positive && negative) || sense == TSENSE_NON_UNATE)) kind = 3;
      }
      for (size_t k = first; k < last; ++k) {
        const int rp = cs[k].relatedpin;
        const std::string related =
            rp >= 0 && size_t(rp) < cell.pins.size() ? cell.pins[size_t(rp)].name : std::to_string(rp);
        if (cs[k].sdfcond) {
          std::string cond = *cs[k].sdfcond;
          cond = cond.size() >= 2 ? cond.substr(1, cond.size() - 2) : std::string();
          fprintf(f_, "\t\t\t(COND %s (IOPATH\t %s %s \t (%lf:%lf:%lf) (%lf:%lf:%lf)))\n", cond.c_str(), related.c_str(),
                  output.c_str(), a.rise(k), a.rise(k), a.rise(k),
                  a.fall(k), a.fall(k), a.fall(k));
        } else if (kind == 3 && cs[k].timingsense == TSENSE_POSITIVE) {
          write("\t\t\t(IOPATH\t (posedge %s) %s \t (%lf:%lf:%lf) (%lf:%lf:%lf))\n", related, riseof[1], fallof[2]);
        } else if (kind == 3 && cs[k].timingsense == TSENSE_NEGATIVE) {
          write("\t\t\t(IOPATH\t (negedge %s) %s \t (%lf:%lf:%lf) (%lf:%lf:%lf))\n", related, riseof[2], fallof[1]);
        } else {
          write("\t\t\t(IOPATH\t %s %s \t (%lf:%lf:%lf) (%lf:%lf:%lf))\n", related, a.rise(k),
                a.fall(k));
        }
      }
      first = last;
    }
  }

  // The clock pin named by the sequential group's first code-1 attribute (clocked_on, enable),
  // read through an inversion or parentheses; -1 when it names no pin.
  static int clock_pin(const timinghash_slot& t, hashref libcell) {
    const timinghash_seqgroup_record& g = t.seqgroup;
    for (size_t k = 0; k < g.attributecodes.size() && k < g.attributevalues.size(); ++k) {
      if (g.attributecodes[k] != 1) continue;
      std::string name;
      for (const char ch : g.attributevalues[k])
        if (ch != '!' && ch != '(' && ch != ')' && ch != '"' && ch != ' ' && ch != '\'') name += ch;
      return find_libhashpin(libcell.bucket, libcell.slot, name);
    }
    return -1;
  }

  // The condition of a timing check: the library's sdf_cond without its quotes, else its when.
  static std::string check_condition(const timinghash_arccontainer_record& ac) {
    if (ac.sdfcond) {
      const std::string& quoted = *ac.sdfcond;
      return quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"' ? quoted.substr(1, quoted.size() - 2)
                                                                                 : quoted;
    }
    return ac.when ? *ac.when : std::string();
  }

  int timing_checks(hashref c, const libcell_record& cell, hashref libcell) {
    const timinghash_slot* t = timing_cell(libcell.bucket, libcell.slot);
    if (!t || t->celltype != CELLTYPE_SEQUENTIAL) return 0;
    const bool latch = t->seqgroup.type == SEQ_LATCH;
    if (t->seqgroup.type != SEQ_FF && !latch) return 0;
    const int clk = clock_pin(*t, libcell);
    if (clk < 0) return 0;
    hashref clkgatepin;
    if (!component_pin_gatepin(c, clk, clkgatepin, step_)) {
      print_error("ERROR: Cannot Find Clock Gatepin %s!\n", component_pin_name(c, clk, step_).c_str());
      return -1;
    }
    int firstoutput = -1;
    for (size_t p = 0; p < cell.pins.size() && firstoutput < 0; ++p)
      if (cell.pins[p].direction == LIBPIN_OUTPUT) firstoutput = int(p);
    if (firstoutput < 0) return 0;
    hashref out;
    if (!component_pin_gatepin(c, firstoutput, out, step_)) {
      print_error("ERROR: Cannot Find Output Gatepin %s!\n", component_pin_name(c, firstoutput, step_).c_str());
      return -1;
    }
    int related = -1;
    const int type = get_gatepin_timingtype(out, related, corner_, step_);
    if (type != 100 && type != 101) return 0;
    const char* edge = (type == 100) != latch ? "posedge" : "negedge";
    const delaygatepinhash_record& ck = table_[clkgatepin];
    const auto& clkname = cell.pins[size_t(clk)].name;
    fprintf(f_, "\t(TIMINGCHECK\n");
    for (size_t p = 0; p < cell.pins.size(); ++p) {
      if (cell.pins[p].direction != LIBPIN_INPUT) continue;
      hashref in;
      if (!component_pin_gatepin(c, int(p), in, step_)) {
        print_error("ERROR: Cannot Find Input Gatepin %s!\n", component_pin_name(c, int(p), step_).c_str());
        continue;
      }
      const timinghash_pin_record* pin = timing_pin(libcell.bucket, libcell.slot, corner_, int(p));
      if (!pin) continue;
      // The data pin's slews come from the setup analysis in both files.
      const delaygatepinhash_record& data = delaylongestgatepinhash[in];
      for (size_t k = 0; k < pin->containers.size(); ++k) {
        const timinghash_arccontainer_record& ac = pin->containers[k];
        const int tt = ac.timingtype;
        if (!((tt >= 104 && tt <= 109) || (tt >= 112 && tt <= 114))) continue;
        for (size_t a = 0; a < ac.arcnames.size(); ++a) {
          const bool rise = ac.arcnames[a] == "rise_constraint";
          if (!rise && ac.arcnames[a] != "fall_constraint") continue;
          // A check against another pin than the clock (a reset's recovery from a set) names that
          // pin, on the edge its timing type gives, and takes its slew.
          const int rp = ac.relatedpin;
          const bool other = tt != 114 && rp >= 0 && rp != clk && size_t(rp) < cell.pins.size();
          const delaygatepinhash_record* reference = &ck;
          hashref referencepin;
          if (other && component_pin_gatepin(c, rp, referencepin, step_)) reference = &table_[referencepin];
          double relatedslew;
          if (tt == 114)
            relatedslew = table_.longest() ? std::max(ck.rise_transition, ck.fall_transition)
                                           : std::min(ck.rise_transition, ck.fall_transition);
          else
            relatedslew = (tt - 104) % 2 == 0 ? reference->rise_transition : reference->fall_transition;
          const double value = get_LUT_constraint(libcell.bucket, libcell.slot, uint8_t(corner_), int(p), int(k),
                                                  int(a), relatedslew, rise ? data.rise_transition : data.fall_transition);
          const char* keyword = tt <= 105 ? "\t\t(HOLD " : tt <= 107 ? "\t\t(SETUP " : tt <= 109 ? "\t\t(RECOVERY "
                                : tt <= 113 ? "\t\t(REMOVAL " : "\t\t(WIDTH ";
          fprintf(f_, "%s", keyword);
          // A conditional check names its condition with the data port, "(COND <cond> (posedge D))":
          // readers refuse a COND that stands before the ports. The library's sdf_cond is the
          // condition as SDF writes it; without one, the when string.
          const std::string cond = check_condition(ac);
          if (!cond.empty()) fprintf(f_, "(COND %s ", cond.c_str());
          const char* dataedge = rise ? "posedge" : "negedge";
          fprintf(f_, "(%s %s)%s", dataedge, cell.pins[p].name.c_str(), cond.empty() ? "" : ")");
          if (tt == 114)
            fprintf(f_, " \t (%lf:%lf:%lf))\n", value, value, value);
          else
            fprintf(f_, " (%s %s) \t (%lf:%lf:%lf))\n", other ? ((tt - 104) % 2 == 0 ? "posedge" : "negedge") : edge,
                    other ? cell.pins[size_t(rp)].name.c_str() : clkname.c_str(), value, value, value);
        }
      }
    }
    fprintf(f_, "\t)\n");
    return 0;
  }

  int instance(hashref c) {
    const hashref libcell = d_.components[c].libcell;
    const libcell_record* cell = component_libcell(c, step_);
    if (!cell) return 0;
    bool opened = false;
    std::string name;
    for (size_t p = 0; p < cell->pins.size(); ++p) {
      if (cell->pins[p].direction != LIBPIN_OUTPUT) continue;
      hashref g;
      if (!component_pin_gatepin(c, int(p), g, step_)) {
        print_warning("WARNING: Cannot Find Output Gatepin %s, Floating Output?\n",
                      component_pin_name(c, int(p), step_).c_str());
        continue;
      }
      const arcdelays_view a = table_.arcdelays(table_[g]);
      if (!a) continue;
      if (!opened) {
        if (!instance_name(c, name)) return -1;
        fprintf(f_, "(CELL\n\t(CELLTYPE\t\"%s\")\n\t(INSTANCE\t%s)\n\t(DELAY\n\t\t(ABSOLUTE\n",
                get_libcell_name(libcell.bucket, libcell.slot).c_str(), name.c_str());
        opened = true;
      }
      if (const timinghash_pin_record* pin = timing_pin(libcell.bucket, libcell.slot, 0, int(p)))
        iopaths(*pin, a, *cell, cell->pins[p].name);
    }
    if (opened) fprintf(f_, "\t\t)\n\t)\n");
    if (timing_checks(c, *cell, libcell) != 0) return -1;
    if (opened) fprintf(f_, ")\n");
    return 0;
  }

  FILE* f_;
  const TimingTable& table_;
  int corner_;
  int step_;
  const DesignStep& d_;
};

}  // namespace

int saveSDF(const std::string& file, int corner, int longest, int step) {
  OutputFile f;
  if (!f.open(file)) {
    print_error("ERROR: Unable to create file %s, to Write SDF.\n", file.c_str());
    return -1;
  }
  const TimingTable& table = longest == 1 ? delaylongestgatepinhash : delayshortestgatepinhash;
  if (!table.at_step(step)) {
    print_error("ERROR: Longest Delay Gate Pins are Empty - \n");
    return -1;
  }
  if (SdfWriter(f.get(), table, corner, step).write() != 0) return -1;
  return f.commit("SDF") ? 0 : -1;
}

// Netlist edit commands: buffers, new components, replication, TMR, pin swaps, cell sizing
// and cell moves on the current flow step. Every refusal happens before the edit starts.
#include <tcl.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "netlist/design/design_guards.h"
#include "netlist/edits/buffer_edits.h"
#include "placement/edits/cell_resizing.h"
#include "netlist/edits/component_edits.h"
#include "netlist/edits/connection_edits.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/netlist_listings.h"
#include "netlist/connectivity/successors.h"
#include "placement/legalise/legalisation_run.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/interconnect/rc_net.h"
#include "timing/library/functional_classes.h"

namespace {

int usage_error(const CommandArgs& args) {
  args.usage();
  return TCL_ERROR;
}

// The value of a switch that counts: present, not the command word, followed by a word.
int switch_value(const CommandArgs& args, const char* sw) {
  const int i = args.find(sw);
  return i > 0 && i + 1 < args.count() ? i + 1 : 0;
}

// As switch_value for a switch the command needs: 0 after the usage (when asked) and `message`.
int required_switch(const CommandArgs& args, const char* sw, const char* message, bool showusage = false) {
  const int i = switch_value(args, sw);
  if (!i) {
    if (showusage) args.usage();
    print_error("%s", message);
  }
  return i;
}

// The library cell named by a command word; false after "Could not find library cell".
bool find_library_cell(const char* name, uint64_t& bucket, int& slot) {
  if (get_libhash_indices(name, &bucket, &slot) == 1) return true;
  print_error("ERROR: Could not find library cell %s.\n", name);
  return false;
}

bool find_gatepin(const std::string& name, hashref& g, int step) {
  return design[step].gatepins.built() && get_gatepinhash_indices(name.c_str(), g, step) == 1;
}
bool find_component(const std::string& name, hashref& c, int step) {
  return design[step].components.built() && get_componenthash_indices(name.c_str(), c, step) == 1;
}
// The ECO commands' one answer for a name that names nothing.
bool found_component(const std::string& name, hashref& c, int step) {
  if (find_component(name, c, step)) return true;
  print_error("ERROR: Component %s was not found.\n", name.c_str());
  return false;
}
bool found_gatepin(const std::string& name, hashref& g, int step) {
  if (find_gatepin(name, g, step)) return true;
  print_error("ERROR: Gatepin %s was not found.\n", name.c_str());
  return false;
}

// A Tcl list into strings; false when the word is not a list.
bool list_words(Tcl_Obj* obj, std::vector<std::string>& out) {
  int n = 0;
  Tcl_Obj** elems = nullptr;
  if (Tcl_ListObjGetElements(nullptr, obj, &n, &elems) != TCL_OK) return false;
  out.clear();
  for (int i = 0; i < n; ++i) out.emplace_back(Tcl_GetString(elems[i]));
  return true;
}

// Whether `dest` is fed by `source`: on its list, on its special net, or among its flat successors.
bool is_successor(hashref dest, hashref source, int step) {
  const DesignStep& d = design[step];
  const GatepinRec& s = d.gatepins[source];
  if (gatepin_lists(s, dest)) return true;
  if (!s.specialnet.none() && s.specialnet == d.gatepins[dest].specialnet) return true;
  const gatepinflatconns_record* succ = nullptr;
  get_gatepin_successors(source.bucket, source.slot, succ, step);
  if (!succ) return false;
  for (size_t i = 0; i < succ->gatepins.size(); ++i) {
    if (succ->libpins[i] < 0) {
      if (succ->gatepins[i] == dest) return true;
      continue;
    }
    hashref g;
    if (get_gatepin_from_component_pin(succ->gatepins[i], succ->libpins[i], g, step) == 1 && g == dest) return true;
  }
  return false;
}

// ---- eco_insert_buffer ----------------------------------------------------------------------

int eco_insert_buffer_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<cell type> -from <gatepin name> ?-to {gatepin list}?");
  if (objc != 4 && objc != 6) return usage_error(args);
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const DesignStep& d = design[step];
  const std::string cell = args.word(1);
  if (cell.empty() || cell[0] == '-') return usage_error(args);
  uint64_t lb = 0;
  int ls = 0;
  if (get_libhash_indices(cell.c_str(), &lb, &ls) != 1) {
    print_error("ERROR: Cell type specified does not exist!\n");
    return TCL_ERROR;
  }
  const int from = switch_value(args, "-from");
  if (!from || args.word(from)[0] == '-') return usage_error(args);
  const std::string sourcename = args.word(from);
  hashref source;
  if (!find_gatepin(sourcename, source, step)) {
    print_error("ERROR: Source gatepin %s does not exist!\n", sourcename.c_str());
    return TCL_ERROR;
  }
  hashref m;
  const bool sourceport = check_gatepin_is_direct_moduleport(step, source, m) == 1 &&
                          direct_moduleport_direction(step, source, m) >= 0;
  if (sourceport) {
    if (direct_moduleport_direction(step, source, m) != PORT_INPUT) {
      print_error("ERROR: Source gatepin is port but not input!\n");
      return TCL_ERROR;
    }
  } else if (component_pin_direction(step, source) != LIBPIN_OUTPUT) {
    print_error("ERROR: Source gatepin is not output!\n");
    return TCL_ERROR;
  }

  hashref_out in, out;
  int result = 0;
  if (objc == 4) {
    print_info("INFO: Inserting Buffer Cell %s after %s (connecting to %s complete fanout).\n", cell.c_str(),
               sourcename.c_str(), sourcename.c_str());
    result = insert_buffer_at_gatepin(source.bucket, source.slot, cell.c_str(), in.bucket, in.slot, out.bucket,
                                      out.slot, step);
  } else {
    const int to = switch_value(args, "-to");
    if (!to) return usage_error(args);
    std::vector<std::string> names;
    if (!list_words(args.obj(to), names) || names.empty()) return usage_error(args);
    std::vector<hashref> loads;
    std::unordered_set<hashref, hashref_hash> seen;
    const GatepinRec& sr = d.gatepins[source];
    std::unordered_set<hashref, hashref_hash> receivers;
    if (names.size() > 1)
      for (hashref r : gatepin_net_receivers(source, step)) receivers.insert(r);
    bool acrossports = false;
    for (const std::string& name : names) {
      if (name.empty() || name[0] == '-') return usage_error(args);
      hashref g;
      if (!find_gatepin(name, g, step)) {
        print_error("ERROR: Destination gatepin %s does not exist!\n", name.c_str());
        return TCL_ERROR;
      }
      hashref gm;
      const int portdir = direct_moduleport_direction(step, g, gm);
      if (portdir >= 0) {
        if (portdir != PORT_OUTPUT) {
          print_error("ERROR: Destination gatepin %s is port but not output!\n", name.c_str());
          return TCL_ERROR;
        }
        if (names.size() == 1 && sourceport) {
          print_error("ERROR: Illegal input; Source and destination cannot be both moduleports!\n");
          return TCL_ERROR;
        }
      } else if (component_pin_direction(step, g) != LIBPIN_INPUT) {
        print_error("ERROR: Destination gatepin is not input!\n");
        return TCL_ERROR;
      }
      if (names.size() == 1) {
        if (!is_successor(g, source, step)) {
          print_error("ERROR: Connection between gatepins specified does not exist!\n");
          return TCL_ERROR;
        }
      } else if (!sr.cons.empty() || receivers.count(g)) {
        // A receiver in another module than the source is reached across module ports.
        if (!gatepin_lists(sr, g)) {
          if (!receivers.count(g)) {
            print_error("ERROR: Connection between gatepins %s and %s does not exist!\n", sourcename.c_str(),
                        name.c_str());
            return TCL_ERROR;
          }
          acrossports = true;
        }
      } else if (sr.specialnet.none() || d.gatepins[g].specialnet != sr.specialnet) {
        print_error("ERROR: Gatepins %s and %s not the same special net!\n", sourcename.c_str(), name.c_str());
        return TCL_ERROR;
      }
      if (seen.insert(g).second) loads.push_back(g);
    }
    if (names.size() == 1) {
      print_info("INFO: Inserting Buffer Cell %s between %s, %s.\n", cell.c_str(), sourcename.c_str(),
                 names[0].c_str());
      result = insert_buffer_at_component_input_or_module_IO_gatepin(loads[0].bucket, loads[0].slot, cell.c_str(),
                                                                     in.bucket, in.slot, out.bucket, out.slot, step);
    } else {
      // The buffer cuts the wire that holds the receivers; its driver stands in for the source.
      hashref driver = source;
      if (acrossports) {
        std::vector<hashref> cut;
        if (!buffer_cut_of_receivers(step, source, loads, driver, cut)) {
          print_error("ERROR: Destination gatepins of %s take part of a module port's fanout with receivers outside "
                      "it: no single wire holds them!\n",
                      sourcename.c_str());
          return TCL_ERROR;
        }
        loads = std::move(cut);
      }
      const GatepinRec& dr = d.gatepins[driver];
      const size_t fanout = !dr.cons.empty() ? driven_wire_members(step, driver).size()
                            : (!dr.specialnet.none() && d.specialnets.valid(dr.specialnet))
                                ? d.specialnets[dr.specialnet].gatepins.size() - 1
                                : 0;
      if (loads.size() != fanout) {
        print_info("INFO: Inserting Buffer Cell %s after %s (connecting to multiple fanouts of %s).\n", cell.c_str(),
                   sourcename.c_str(), sourcename.c_str());
        result = insert_buffer_at_multiple_component_inputs_or_module_IO_gatepins(
            driver.bucket, driver.slot, cell.c_str(), loads, in.bucket, in.slot, out.bucket, out.slot, step);
      } else {
        print_info("INFO: Inserting cell %s at %s (connecting to %s complete fanout).\n", cell.c_str(),
                   sourcename.c_str(), sourcename.c_str());
        result = insert_buffer_at_gatepin(driver.bucket, driver.slot, cell.c_str(), in.bucket, in.slot, out.bucket,
                                          out.slot, step);
      }
    }
  }
  if (result != 0) return TCL_ERROR;
  hashref buffer;
  get_component_from_gatepin(in, buffer, step);
  print_info("INFO: ECO Buffer insertion complete. Buffer %s added to netlist.\n", d.components.name(buffer).c_str());
  // The parasitics read for the driver's net are not redrawn: they keep the wire as it was,
  // without the loads of the receivers that moved, and the buffer is on no extracted wire.
  if (get_gatepin_spefnet(RCNET_LONGEST, source, step) || get_gatepin_spefnet(RCNET_SHORTEST, source, step))
    print_warning("WARNING: SPEF Net of %s kept as read: the receivers moved behind Buffer %s no longer load it, its "
                  "input pin is none of the net's nodes and its own net has no SPEF.\n",
                  sourcename.c_str(), d.components.name(buffer).c_str());
  return TCL_OK;
}

// ---- remove_buffer ------------------------------------------------------------------------

int remove_buffer_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<component name>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const std::string name = args.word(1);
  hashref c;
  if (!find_component(name, c, step)) {
    print_error("ERROR: Could not Find Component %s.\n", name.c_str());
    return TCL_ERROR;
  }
  const hashref cell = design[step].components[c].libcell;
  if (cell.none() || check_cell_is_buffer(get_libcell_name(cell.bucket, cell.slot).c_str(), 0) != 1) {
    print_error("ERROR: Specified Component %s is not Buffer.\n", name.c_str());
    return TCL_ERROR;
  }
  return remove_buffer_component(c.bucket, c.slot, step) == 0 ? TCL_OK : TCL_ERROR;
}

// ---- successor lists ----------------------------------------------------------------------

// Reads "{{a b} {c}}" into one gatepin list per output; false after the command's message.
bool read_successors(const CommandArgs& args, int index, std::vector<std::vector<hashref>>& successors, int step) {
  Tcl_Obj* obj = args.obj(index);
  int n = 0;
  Tcl_Obj** outer = nullptr;
  if (Tcl_ListObjGetElements(nullptr, obj, &n, &outer) != TCL_OK) return false;
  successors.assign(size_t(n), {});
  for (int k = 0; k < n; ++k) {
    std::vector<std::string> names;
    if (!list_words(outer[k], names)) {
      print_plain("ERROR parsing successors list %d\n", k);
      return false;
    }
    for (const std::string& name : names) {
      hashref g;
      if (!find_gatepin(name, g, step)) {
        print_error("ERROR: Successor gatepin %s not found\n", name.c_str());
        return false;
      }
      successors[size_t(k)].push_back(g);
    }
  }
  return true;
}

// The usage report with another text in place of the usage.
int usage_with(Tcl_Interp* interp, Tcl_Obj* const objv[], const char* text) {
  Tcl_WrongNumArgs(interp, 1, objv, text);
  return TCL_ERROR;
}

bool is_list(Tcl_Obj* obj) {
  int n = 0;
  Tcl_Obj** e = nullptr;
  return Tcl_ListObjGetElements(nullptr, obj, &n, &e) == TCL_OK;
}

// ---- eco_insert_new_component ---------------------------------------------------------------

const char* const NEWCOMPONENT_USAGE =
    "-name <new component name> -type <lib cell name> -predecessors {predecessor gatepins list} -successors {{1st "
    "output pin successors} ... {n-th output pin successors list}}";

int eco_insert_new_component_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, NEWCOMPONENT_USAGE);
  if (objc < 7) return usage_error(args);
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const int name = required_switch(args, "-name", "ERROR: TCL Error while parsing name parameter\n");
  if (!name) return TCL_ERROR;
  const std::string componentname = args.word(name);
  const int type = required_switch(args, "-type", "ERROR: TCL Error while parsing type parameter\n");
  if (!type) return TCL_ERROR;
  uint64_t lb = 0;
  int ls = 0;
  if (!find_library_cell(args.word(type), lb, ls)) return TCL_ERROR;
  const int preds = required_switch(args, "-predecessors", "ERROR: TCL Error while parsing predecessors parameter\n");
  if (!preds) return TCL_ERROR;
  std::vector<std::string> prednames;
  if (!list_words(args.obj(preds), prednames)) return usage_with(interp, objv, "WARNING: syntax error in predecessors list\n");
  std::vector<hashref> predecessors;
  if (prednames.empty()) print_error("ERROR: No predecessors list found\n");
  for (const std::string& p : prednames) {
    hashref g;
    if (!find_gatepin(p, g, step)) {
      print_error("ERROR: Predecessor gatepin %s not found\n", p.c_str());
      return TCL_ERROR;
    }
    predecessors.push_back(g);
  }
  const int succ = required_switch(args, "-successors", "ERROR: -successors argument not specified\n");
  if (!succ) return TCL_ERROR;
  if (!is_list(args.obj(succ))) return usage_with(interp, objv, "WARNING: syntax error in successors list\n");
  std::vector<std::vector<hashref>> successors;
  if (!read_successors(args, succ, successors, step)) return TCL_ERROR;
  hashref_out c;
  if (insert_new_component(componentname, lb, ls, predecessors, successors, c.bucket, c.slot, step) != 0) {
    print_error("ERROR: Component %s could not be inserted\n", componentname.c_str());
    return TCL_ERROR;
  }
  print_info("INFO: Component %s has been inserted successfully\n", design[step].components.name(c).c_str());
  return TCL_OK;
}

// ---- eco_replicate_component ------------------------------------------------------------------

int eco_replicate_component_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-component <component to replicate name> [-successors {{1st output pin successors} ... {nth "
                   "output pin successors list}}] ?-name <replica name>?");
  if (objc < 3) return usage_error(args);
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const int comp = required_switch(args, "-component", "ERROR: -component argument not specified\n");
  if (!comp) return TCL_ERROR;
  const std::string name = args.word(comp);
  hashref c;
  if (!found_component(name, c, step)) return TCL_ERROR;
  const int succ = required_switch(args, "-successors", "ERROR: -successors argument not specified\n");
  if (!succ) return TCL_ERROR;
  if (!is_list(args.obj(succ))) return usage_with(interp, objv, "WARNING: syntax error in successors list\n");
  std::vector<std::vector<hashref>> successors;
  if (!read_successors(args, succ, successors, step)) return TCL_ERROR;
  const int rn = switch_value(args, "-name");
  const std::string replicaname = rn ? args.word(rn) : "";
  hashref_out r;
  if (replicate_component(c.bucket, c.slot, successors, replicaname, r.bucket, r.slot, step) != 0) return TCL_ERROR;
  print_info("INFO: Component %s has been replicated successfully, new component is %s.\n", name.c_str(),
             design[step].components.name(r).c_str());
  return TCL_OK;
}

// ---- eco_tmr_component, eco_swap_component_pins -----------------------------------------------

int eco_tmr_component_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<component to tmr name>");
  if (objc < 2) return usage_error(args);
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const std::string name = args.word(1);
  hashref c;
  if (!found_component(name, c, step)) return TCL_ERROR;
  if (tmr_component(c.bucket, c.slot, step) != 0) {
    print_error("ERROR: TMR insertion failed for component %s\n", name.c_str());
    return TCL_ERROR;
  }
  print_info("INFO: TMR inserted successfully for component %s\n", name.c_str());
  return TCL_OK;
}

int eco_swap_component_pins_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<gatepin name 1> <gatepin name 2>");
  if (objc < 3) return usage_error(args);
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const std::string n1 = args.word(1), n2 = args.word(2);
  hashref g1, g2;
  if (!found_gatepin(n1, g1, step) || !found_gatepin(n2, g2, step)) return TCL_ERROR;
  if (swap_component_pins_predecessors(g1.bucket, g1.slot, g2.bucket, g2.slot, step) != 0) {
    print_error("ERROR: Pin swapping failed for gatepins %s and %s\n", n1.c_str(), n2.c_str());
    return TCL_ERROR;
  }
  print_info("INFO: Pin swapping succeded for gatepins %s and %s\n", n1.c_str(), n2.c_str());
  return TCL_OK;
}

// ---- cell sizing ------------------------------------------------------------------------------

const char* const INVALID_OVERLAPS =
    "ERROR: Invalid overlaps handling method! Supported handling methods:\n          - 0: do nothing\n          - 1: "
    "remove from rows and mark as illegal only the overlapping components\n          - 2: remove from rows and mark as "
    "illegal both the component which was updated and the overlapping\n          - 3: remove from rows and mark as "
    "illegal only the component which was updated\n";

int eco_set_component_libcell_type_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(
      interp, objc, objv,
      "-component <component name> -type <new lib cell> -overlapsmethod <overlaps handling method (0 | 1 | 2 | 3)>\n- "
      "0: do nothing\n- 1: remove from rows and mark as illegal only the overlapping components\n- 2: remove from rows "
      "and mark as illegal both the component which was updated and the overlapping\n- 3: remove from rows and mark as "
      "illegal only the component which was updated\n?-legalisation (performs legalisation after setting component lib "
      "cell type)? \n?-order <0 (all) | 1 (increasing) | 2 (decreasing) | 3 (centre-outwards)>?\n?-blockagesmethod <0 "
      "(Subrow Assignment - SRA) | 1 (Subrow ReAssignment - SRR)>?");
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const int comp = required_switch(args, "-component", "ERROR: TCL error while reading component parameter\n", true);
  if (!comp) return TCL_ERROR;
  hashref c;
  if (!find_component(args.word(comp), c, step)) {
    print_error("ERROR: Could not Find Component %s.\n", args.word(comp));
    return TCL_ERROR;
  }
  const int type = required_switch(args, "-type", "ERROR: TCL Error while reading type parameter!\n", true);
  if (!type) return TCL_ERROR;
  uint64_t lb = 0;
  int ls = 0;
  if (!find_library_cell(args.word(type), lb, ls)) return TCL_ERROR;
  const int om = required_switch(args, "-overlapsmethod", "ERROR: TCL Error while reading overlapsmethod parameter!\n", true);
  if (!om) return TCL_ERROR;
  int method = 0;
  if (!args.int_at(om, method) || method < 0 || method > 3) {
    print_error("%s", INVALID_OVERLAPS);
    return TCL_ERROR;
  }
  const bool legalise = args.has("-legalisation");
  int order = 0, blockages = 0;
  if (const int o = switch_value(args, "-order")) {
    if (legalise) {
      if (!args.int_at(o, order, "ERROR: TCL Error parsing order\n")) return TCL_ERROR;
    } else {
      print_warning("Warning: -legalisation flag not specified, -order will be ignored.\n");
    }
  }
  if (const int bm = switch_value(args, "-blockagesmethod")) {
    if (legalise) {
      if (!args.int_at(bm, blockages, "ERROR: Error parsing blockages method\n")) return TCL_ERROR;
    } else {
      print_warning("Warning: -legalisation flag not specified, -blockagesmethod will be ignored.\n");
    }
  }
  if (legalise) {
    // Checked before the cell changes, so that a refusal leaves the component as it was.
    if (order < 0 || blockages < 0) {
      print_error("ERROR: Invalid legalization flags, legalisation step skiped\n");
      return TCL_ERROR;
    }
  }
  if (set_component_libcell_type(c.bucket, c.slot, lb, ls, method, step) != 0) return TCL_ERROR;
  print_info("INFO: Component's %s type updated to %s\n", args.word(comp), args.word(type));
  if (legalise && !legalise_components_2D(step, order, blockages)) return TCL_ERROR;
  return TCL_OK;
}

int resize_command(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool up) {
  CommandArgs args(interp, objc, objv,
                   up ? "<component to upsize name> ?-overlapsmethod <overlap method handling(0 | 1 | 2 | 3)>\n(0: do "
                        "nothing (default)\n 1: remove from rows and mark only overlapping components as illegal,\n 2: "
                        "remove from rows and mark both updated component and any overlaping components as illegal.\n 3: "
                        "remove from rows and mark as illegal only the updated component)."
                      : "<component to downsize name> ?-overlapsmethod <overlap method handling (0 | 1 | 2 | 3)?>\n(0: "
                        "do nothing (default)\n 1: remove from rows and mark only overlapping components as illegal,\n "
                        "2: remove from rows and mark both updated component and any overlaping components as "
                        "illegal.\n 3: remove from rows and mark as illegal only the updated component).");
  if (objc < 2) return usage_error(args);
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const std::string name = args.word(1);
  hashref c;
  if (!found_component(name, c, step)) return TCL_ERROR;
  int method = 0;
  const int at = args.find("-overlapsmethod");
  if (at > 0 && at + 1 < objc) {
    if (!args.int_at(at + 1, method) || method < 0 || method > 3) {
      print_error("%s", INVALID_OVERLAPS);
      return TCL_ERROR;
    }
  } else if (at > 0) {
    print_warning("WARNING: No overlap method defined, %s will be ignored\n", "-overlapsmethod");
  }
  const int r = up ? upsize_component(c.bucket, c.slot, method, step) : downsize_component(c.bucket, c.slot, method, step);
  if (r != 0) {
    // The failing line (the command's result when it is the first ERROR line) says why: a cell
    // without functions is explained first; else, when no cell was found, that none is larger
    // (smaller) than the component's own; other failures have printed their reason before.
    const hashref cell = design[step].components[c].libcell;
    if (r == 1 && libcell_outputs_have_functions(cell)) {
      print_error(up ? "ERROR: Upsizing failed for component %s: no larger cell of the same function than %s\n"
                     : "ERROR: Downsize failed for component %s: no smaller cell of the same function than %s\n",
                  name.c_str(), get_libcell_name(cell.bucket, cell.slot).c_str());
      return TCL_ERROR;
    }
    if (r == 1) explain_cells_without_function({cell});
    print_error(up ? "ERROR: Upsizing failed for component %s\n" : "ERROR: Downsize failed for component %s\n",
                name.c_str());
    return TCL_ERROR;
  }
  const hashref cell = design[step].components[c].libcell;
  print_info(up ? "INFO: Upsizing successful for component %s, new cell type is %s\n"
                : "INFO: Downsize successful for component %s, new cell type is %s\n",
             name.c_str(), get_libcell_name(cell.bucket, cell.slot).c_str());
  return TCL_OK;
}

int eco_upsize_component_TCL(ClientData, Tcl_Interp* i, int c, Tcl_Obj* const v[]) { return resize_command(i, c, v, true); }
int eco_downsize_component_TCL(ClientData, Tcl_Interp* i, int c, Tcl_Obj* const v[]) {
  return resize_command(i, c, v, false);
}

const CommandRegistrar registrar({
    {"eco_insert_buffer", eco_insert_buffer_TCL},
    {"remove_buffer", remove_buffer_TCL},
    {"eco_insert_new_component", eco_insert_new_component_TCL},
    {"eco_replicate_component", eco_replicate_component_TCL},
    {"eco_tmr_component", eco_tmr_component_TCL},
    {"eco_swap_component_pins", eco_swap_component_pins_TCL},
    {"eco_set_component_libcell_type", eco_set_component_libcell_type_TCL},
    {"eco_upsize_component", eco_upsize_component_TCL},
    {"eco_downsize_component", eco_downsize_component_TCL},
});

}  // namespace

#include "timing/required/sequential_pins.h"

#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/netlist_names.h"
#include "shell/messages.h"
#include "timing/graph/pin_lookup.h"
#include "timing/library/timing_library.h"

namespace {

// The text of the first attribute with `code` of the cell's sequential group, or nullptr.
const std::string* seqgroup_attribute(hashref libcell, int code) {
  const timinghash_slot* t = timing_cell(libcell.bucket, libcell.slot);
  if (!t) return nullptr;
  const timinghash_seqgroup_record& g = t->seqgroup;
  for (int k = 0; k < g.attributecount() && k < int(g.attributevalues.size()); ++k)
    if (g.attributecodes[size_t(k)] == code) return &g.attributevalues[size_t(k)];
  return nullptr;
}

int pin_index(hashref libcell, const std::string& name) {
  const libcell_record* cell = get_libcell(libcell.bucket, libcell.slot);
  if (!cell) return -1;
  for (size_t p = 0; p < cell->pins.size(); ++p)
    if (cell->pins[p].name == name) return int(p);
  return -1;
}

int found_pin(hashref component, int pin, hashref& gatepin, int step) {
  if (pin < 0) return -1;
  if (!component_pin_gatepin(component, pin, gatepin, step)) {
    print_error("ERROR: Cannot Find Input Gatepin %s!\n", component_pin_name(component, pin, step).c_str());
    gatepin = hashref{};
    return -1;
  }
  return pin;
}

int named_pin(hashref component, hashref libcell, hashref& gatepin, int code, int step) {
  const std::string* text = seqgroup_attribute(libcell, code);
  if (!text) return -1;
  return found_pin(component, pin_index(libcell, *text), gatepin, step);
}

}  // namespace

std::string ff_clock_pin_name(const std::string& clockedon) {
  std::string s;
  for (const char c : clockedon)
    if (c != '(' && c != ')' && c != ' ' && c != '\t') s += c;
  if (!s.empty() && s[0] == '!') s.erase(0, 1);
  return s;
}

int arc_clock_pin(hashref libcell, int corner) {
  const timinghash_cellcorner_record* cc = timing_cellcorner(libcell.bucket, libcell.slot, corner);
  if (!cc) return -1;
  for (const auto& pin : cc->pins) {
    if (!pin) continue;
    for (const timinghash_arccontainer_record& c : pin->containers) {
      const int t = c.timingtype;
      if ((t == TIMINGTYPE_RISING_EDGE || t == TIMINGTYPE_FALLING_EDGE || timingtype_is_check(t)) && c.relatedpin >= 0)
        return c.relatedpin;
    }
  }
  return -1;
}

bool is_flipflop_cell(hashref libcell) {
  const timinghash_slot* t = timing_cell(libcell.bucket, libcell.slot);
  if (!t || t->celltype != CELLTYPE_SEQUENTIAL) return false;
  if (t->seqgroup.type == SEQ_FF) return true;
  return t->seqgroup.type == SEQ_NONE && arc_clock_pin(libcell, 0) >= 0;
}

int get_ff_clock_gatepin(hashref component, hashref libcell, hashref& gatepin, int corner, int step) {
  const std::string* text = seqgroup_attribute(libcell, SEQATTR_CLOCKED_ON);
  if (!text) {
    const timinghash_slot* t = timing_cell(libcell.bucket, libcell.slot);
    if (!t || t->seqgroup.type != SEQ_NONE) return -1;
    return found_pin(component, arc_clock_pin(libcell, corner >= 0 && corner < libcornerscount ? corner : 0), gatepin,
                     step);
  }
  int pin = pin_index(libcell, *text);
  if (pin < 0) pin = pin_index(libcell, ff_clock_pin_name(*text));
  return found_pin(component, pin, gatepin, step);
}

int get_ff_data_gatepin(hashref component, hashref libcell, hashref& gatepin, int, int step) {
  const std::string* text = seqgroup_attribute(libcell, SEQATTR_NEXT_STATE);
  if (!text) return -1;
  const int pin = pin_index(libcell, text->size() > 1 ? std::string("D") : *text);
  if (pin < 0) {
    print_error("ERROR: Cannot Find Data Input Gatepin for FF %s!\n",
                design[step].components.name(component).c_str());
    return -1;
  }
  return found_pin(component, pin, gatepin, step);
}

int get_latch_enable_gatepin(hashref component, hashref libcell, hashref& gatepin, int, int step) {
  return named_pin(component, libcell, gatepin, SEQATTR_CLOCKED_ON, step);
}
int get_latch_data_gatepin(hashref component, hashref libcell, hashref& gatepin, int, int step) {
  return named_pin(component, libcell, gatepin, SEQATTR_DATA_IN, step);
}
int get_ff_preset_gatepin(hashref component, hashref libcell, hashref& gatepin, int, int step) {
  return named_pin(component, libcell, gatepin, SEQATTR_PRESET, step);
}
int get_ff_reset_gatepin(hashref component, hashref libcell, hashref& gatepin, int, int step) {
  return named_pin(component, libcell, gatepin, SEQATTR_CLEAR, step);
}

int get_ff_type(hashref libcell, int corner, int pin) {
  const timinghash_slot* t = timing_cell(libcell.bucket, libcell.slot);
  if (!t || t->seqgroup.type != SEQ_FF || corner < 0 || corner > 255) return -1;
  const std::string* text = seqgroup_attribute(libcell, SEQATTR_CLOCKED_ON);
  const libcell_record* cell = get_libcell(libcell.bucket, libcell.slot);
  if (!text || !cell) return -1;
  const std::string clock = ff_clock_pin_name(*text);
  const timinghash_pin_record* tp = timing_pin(libcell.bucket, libcell.slot, corner, pin);
  if (!tp) return -1;
  for (const timinghash_arccontainer_record& c : tp->containers) {
    if (c.relatedpin < 0 || c.relatedpin >= int(cell->pins.size())) continue;
    const auto& related = cell->pins[size_t(c.relatedpin)].name;
    if (related != *text && related != clock) continue;
    if (c.timingtype == 100) return 0;
    if (c.timingtype == 101) return 1;
    return -1;
  }
  return -1;
}

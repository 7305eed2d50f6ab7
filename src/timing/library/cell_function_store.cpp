// Covers of library pins kept in the timing library, and the timing library as seen by the
// classes of functionally identical cells.
#include <memory>

#include "timing/library/cell_function.h"
#include "timing/library/functional_classes.h"
#include "timing/library/timing_library.h"

namespace {

// The cover of a pin from its corner-0 text, or false (no text, no parse, too many inputs, an
// input pin, or a cell that is not combinational).
bool pin_cover_from_text(uint64_t bucket, int slot, int pin, pce_matrix& cover, int& n) {
  const libcell_record* cell = get_libcell(bucket, slot);
  const timinghash_slot* ts = timing_cell(bucket, slot);
  if (!cell || !ts || pin < 0 || size_t(pin) >= cell->pins.size()) return false;
  if (cell->pins[size_t(pin)].direction == LIBPIN_INPUT || ts->celltype != CELLTYPE_COMBINATIONAL) return false;
  const timinghash_pin_record* p0 = timing_pin(bucket, slot, 0, pin);
  if (!p0 || !p0->function) return false;
  return build_libcell_pin_cover(*cell, get_libcell_name(bucket, slot), p0->function->c_str(), cover, n) ==
         CoverStatus::Built;
}

class TimingLibraryView : public fc_library_view {
 public:
  bool present(hashref c) const override {
    const timinghash_slot* ts = timing_cell(c.bucket, c.slot);
    return ts && ts->present == 1 && !ts->corners.empty();
  }
  int cell_type(hashref c) const override {
    const timinghash_slot* ts = timing_cell(c.bucket, c.slot);
    return ts ? ts->celltype : 0;
  }
  const char* pin_function(hashref c, int pin) const override {
    const timinghash_pin_record* p = timing_pin(c.bucket, c.slot, 0, pin);
    return p && p->function ? p->function->c_str() : nullptr;
  }
  const pce_matrix* pin_cover(hashref c, int corner, int pin, int& n) const override {
    const timinghash_pin_record* p = timing_pin(c.bucket, c.slot, corner, pin);
    if (!p) return nullptr;
    n = p->coverinputcount;
    return &p->cover;
  }
  fc_sequential_group sequential_group(hashref c) const override {
    fc_sequential_group g;
    const timinghash_slot* ts = timing_cell(c.bucket, c.slot);
    if (!ts) return g;
    const timinghash_seqgroup_record& s = ts->seqgroup;
    g.type = s.type;
    if (s.firstvariable) g.firstvariable = *s.firstvariable;
    if (s.secondvariable) g.secondvariable = *s.secondvariable;
    for (size_t k = 0; k < s.attributecodes.size() && k < s.attributevalues.size(); ++k)
      g.attributes.emplace_back(s.attributecodes[k], s.attributevalues[k]);
    return g;
  }
};

const TimingLibraryView timing_view;

// The timing library is the view of the classes, and function attributes come here.
const bool registered = [] {
  set_fc_library_view(&timing_view);
  set_pin_function_hook(&store_tboolean_function);
  return true;
}();

}  // namespace

void store_tboolean_function(uint64_t bucket, int slot, int pin, const std::string& text) {
  const int corner = int(libcornerscount) - 1;
  timinghash_pin_record* p = timing_pin(bucket, slot, corner, pin);
  timinghash_slot* ts = timing_cell(bucket, slot);
  if (!p || !ts) return;
  if (!p->function) p->function = std::make_unique<std::string>(text);
  if (const int constant = function_constant_celltype(text.c_str())) ts->celltype = constant;
  create_and_store_pce_based_on_bet_for_single_output_gatepin(bucket, slot, pin);
}

void create_and_store_pce_based_on_bet_for_single_output_gatepin(uint64_t bucket, int slot, int pin) {
  pce_matrix cover;
  int n = 0;
  if (!pin_cover_from_text(bucket, slot, pin, cover, n)) return;
  timinghash_pin_record* p = timing_pin(bucket, slot, int(libcornerscount) - 1, pin);
  if (!p) return;
  p->cover = std::move(cover);
  p->coverinputcount = n;
}

bool create_and_return_pce_based_on_bet_for_single_output_gatepin(uint64_t bucket, int slot, int pin,
                                                                  pce_matrix& cover, int& n, int& cubecount) {
  int inputs = 0;
  if (!pin_cover_from_text(bucket, slot, pin, cover, inputs)) return false;
  n += inputs;
  cubecount = int(cover.size());
  return true;
}

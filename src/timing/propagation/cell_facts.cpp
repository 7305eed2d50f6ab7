#include "timing/propagation/cell_facts.h"

#include "netlist/tables/library_tables.h"
#include "timing/library/timing_library.h"
#include "timing/required/sequential_pins.h"

const cell_facts& cell_facts_cache::find(hashref libcell) {
  static const cell_facts none;
  if (libcell.none() || libcell.slot < 0 || libcell.slot >= HASHDEPTH) return none;
  const size_t key = size_t(libcell.bucket) * HASHDEPTH + size_t(libcell.slot);
  if (key >= index_.size()) index_.resize(key + 1, nullptr);
  if (index_[key]) return *index_[key];
  facts_.emplace_back();
  cell_facts& f = facts_.back();
  index_[key] = &f;
  const libcell_record* cell = get_libcell(libcell.bucket, libcell.slot);
  if (!cell) return f;
  if (const timinghash_slot* t = timing_cell(libcell.bucket, libcell.slot)) {
    f.celltype = t->celltype;
    f.seqtype = t->seqgroup.type;
    if (t->seqgroup.type == SEQ_FF)
      for (int k = 0; k < t->seqgroup.attributecount() && k < int(t->seqgroup.attributevalues.size()); ++k)
        if (t->seqgroup.attributecodes[size_t(k)] == 1) {
          f.risingflipflop = t->seqgroup.attributevalues[size_t(k)].find('!') == std::string::npos;
          break;
        }
    // The data pin as the flip-flop checks find it (get_ff_data_gatepin).
    if (t->seqgroup.type == SEQ_FF)
      for (int k = 0; k < t->seqgroup.attributecount() && k < int(t->seqgroup.attributevalues.size()); ++k)
        if (t->seqgroup.attributecodes[size_t(k)] == SEQATTR_NEXT_STATE) {
          const std::string& text = t->seqgroup.attributevalues[size_t(k)];
          const std::string name = text.size() > 1 ? std::string("D") : text;
          for (size_t p = 0; p < cell->pins.size(); ++p)
            if (cell->pins[p].name == name) {
              f.datapin = int(p);
              break;
            }
          break;
        }
  }
  f.isoutput.assign(cell->pins.size(), 0);
  for (size_t p = 0; p < cell->pins.size(); ++p) {
    const int dir = cell->pins[p].direction;
    if (dir == LIBPIN_INPUT && timing_pin(libcell.bucket, libcell.slot, corner_, int(p))) f.inputs.push_back(int(p));
    if (dir == LIBPIN_OUTPUT) {
      f.outputs.push_back(int(p));
      f.isoutput[p] = 1;
    }
    if (dir == LIBPIN_INPUT || dir == LIBPIN_OUTPUT) f.pins.push_back(int(p));
  }
  return f;
}

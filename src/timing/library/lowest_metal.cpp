#include "timing/library/lowest_metal.h"

#include "netlist/tables/library_tables.h"

uint64_t lowestmetalh = 0;
int lowestmetald = 0;
double lowestviaresistance = 0.0;

int get_lef_lowest_metal() {
  if (!library.liblayerhash.built()) return -1;
  hashref best;
  double bestr = 0.0, via = 0.0;
  bool found = false;
  library.liblayerhash.for_each([&](hashref r, const liblayerhash_table::Slot& s) {
    if (s.rec.type == LAYER_ROUTING && (!found || s.rec.RperSQ > bestr)) {
      found = true;
      best = r;
      bestr = s.rec.RperSQ;
    }
    if (s.rec.type == LAYER_CUT && s.rec.resistance > via) via = s.rec.resistance;
  });
  if (!found) return -1;
  lowestmetalh = best.bucket;
  lowestmetald = best.slot;
  if (via > 0.0) lowestviaresistance = via;
  return 1;
}

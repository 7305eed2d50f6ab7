#include "placement/partitioning/component_numbering.h"

#include "netlist/tables/design_tables.h"

void component_numbering::build(int step) {
  const auto& table = design[step].components;
  const uint64_t nb = table.bucketcount() + 1;
  components.clear();
  base_.assign(nb + 1, 0);
  for (uint64_t b = 0; b < nb; ++b) base_[b + 1] = base_[b] + uint64_t(table.depth(b));
  idof_.assign(base_[nb], ~0u);
  table.for_each([&](hashref c, const auto&) {
    idof_[base_[c.bucket] + uint64_t(c.slot)] = uint32_t(components.size());
    components.push_back(c);
  });
}

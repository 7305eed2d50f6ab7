// Until the timing optimiser provides its sizing search, detailed placement finds no better size
// for any cell: its weak stand-in answers -1 and gives way to the optimiser's own definition.
#include <cstdint>

__attribute__((weak)) int timing_optimise_component_size(uint64_t /*bucket*/, int /*slot*/, int /*quantity*/,
                                                         int /*edge*/, int /*target*/, int /*aggregate*/,
                                                         int /*step*/) {
  return -1;
}

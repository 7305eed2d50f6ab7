#include "placement/partitioning/kway/kway_level.h"

#include <cfloat>

#include "placement/partitioning/mlpartition_parameters.h"
#include "shell/messages.h"

// Efforts: 0 low, 1 normal, 2 high, 3 ultra, 4 custom (the user's own settings stay).
int get_kwaypartitioning_level_heap_size_strategy(int effort, int fs) {
  switch (effort) {
    case 0:
    case 1:
      mlobjectkwaypartheapsizestartegy[fs] = 1;
      print_info("INFO: Heap size strategy: normal_density selection\n");
      break;
    case 2:
    case 3:
      mlobjectkwaypartheapsizestartegy[fs] = 2;
      print_info("INFO: Heap size strategy: high_density selection\n");
      break;
    case 4: print_info("INFO: Heap size strategy: Custom selection\n"); break;
    default: break;
  }
  return 0;
}

int get_kwaypartitioning_level_timeout_value(int effort, int fs) {
  static const double seconds[] = {30.0, 60.0, 90.0, 120.0};
  if (effort >= 0 && effort <= 3) {
    kwaypartiterationtimeout[fs] = seconds[effort];
    print_info("INFO: Timeout set for: %d seconds\n", int(seconds[effort]));
  } else if (effort == 4) {
    kwaypartiterationtimeout[fs] = DBL_MAX;
    print_info("INFO: Timeout set for: UNLIMITED\n");
  }
  return 0;
}

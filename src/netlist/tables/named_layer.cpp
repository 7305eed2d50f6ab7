#include "netlist/tables/named_layer.h"

#include "netlist/tables/library_tables.h"
#include "shell/messages.h"

bool find_named_layer(std::string_view name, hashref& layer) {
  if (get_liblayerhash_indices(name, &layer) == 1) return true;
  print_error("ERROR: Specified Layer %.*s, does not exist!\n", int(name.size()), name.data());
  return false;
}

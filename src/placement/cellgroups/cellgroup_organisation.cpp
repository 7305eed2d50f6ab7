#include "placement/cellgroups/cellgroup_organisation.h"

#include "shell/messages.h"

bool choose_cellgroup_organisation(const std::string& group) {
  print_error("ERROR: Cell Group Organisation is not available yet - Cannot Organise Cluster: %s.\n", group.c_str());
  return false;
}

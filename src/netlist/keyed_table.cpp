#include "netlist/keyed_table.h"

#include "shell/messages.h"

void hasherror(int depth) {
  print_error("ERROR: Unable to allocate hash memory space at depth %d.\n"
              "Please contact the EDA Tool developers for fixing this problem.\n",
              depth);
}

#include "placement/legalise/legalisation_args.h"

bool read_legalisation_order(const CommandArgs& args, int& order) {
  if (!args.has("-order")) return args.usage();
  return args.int_after("-order", order, "ERROR: TCL Error reading order parameter\n",
                        {0, 3, "ERROR: Specified Order must be between 0 and 3!\n"});
}

bool read_legalisation_order_and_method(const CommandArgs& args, int& order, int& method) {
  if (!args.has("-order") || !args.has("-blockagesmethod")) return args.usage();
  return read_legalisation_order(args, order) &&
         args.int_after("-blockagesmethod", method, "ERROR: TCL Error reading blockagesmethod parameter\n",
                        {0, 1, "ERROR: Blockages Method must be 0 or 1.\n"});
}

const char* legalisation_order_text(int order) {
  static const char* const text[4] = {"All Orders.", "Increasing Order.", "Decreasing Order.", "Centre-Outwards Order."};
  return order >= 0 && order < 4 ? text[order] : "";
}

#include "timing/paths/trace_arguments.h"

#include <string>

#include "netlist/tables/crossreferencing.h"
#include "shell/messages.h"

namespace {

// The gatepin after the first of the three switches given, and its transition.
std::string end_word(const CommandArgs& args, const char* any, const char* rise, const char* fall, int& transition) {
  const int a = args.find(any), r = args.find(rise), f = args.find(fall);
  if (!a && !r && !f) return std::string();
  transition = a ? TRANSITION_ANY : r ? TRANSITION_RISE : TRANSITION_FALL;
  return args.word((a ? a : r ? r : f) + 1);
}

}  // namespace

bool read_trace_ends(const CommandArgs& args, trace_request& r, std::string& fromname, std::string& toname) {
  fromname = end_word(args, "-from", "-rise_from", "-fall_from", r.fromtransition);
  toname = end_word(args, "-to", "-rise_to", "-fall_to", r.totransition);
  if (fromname.empty()) {
    print_error("ERROR: Unable to determine Path Start (from) Gatepin!\n");
    return false;
  }
  if (get_gatepinhash_indices(fromname.c_str(), r.from, r.step) != 1) {
    print_error("ERROR: Specified -from Gatepin %s, does not exist!\n", fromname.c_str());
    return false;
  }
  if (toname.empty()) {
    print_error("ERROR: Unable to determine Path End (to) Gatepin!\n");
    return false;
  }
  if (get_gatepinhash_indices(toname.c_str(), r.to, r.step) != 1) {
    print_error("ERROR: Specified -to Gatepin %s, does not exist!\n", toname.c_str());
    return false;
  }
  return true;
}

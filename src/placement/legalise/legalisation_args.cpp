#include "placement/legalise/legalisation_args.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "placement/legalise/legalisation_parameters.h"
#include "placement/legalise/legalisation_timing.h"
#include "timing/propagation/propagation_settings.h"
#include "timing/reports/async_timing.h"

namespace {

// The "-timingdriven" word: -1 without the switch, 0 longest (also as the last word), 1 shortest;
// false after the refusal of any other word.
bool timing_choice(const CommandArgs& args, int& choice) {
  const int at = args.find("-timingdriven");
  choice = at > 0 && at == args.count() - 1 ? 0 : -1;
  return choice == 0 || args.choice_after("-timingdriven", {"longest", "shortest"}, choice);
}

}  // namespace

bool read_legalisation_order(const CommandArgs& args, int& order) {
  if (!args.has("-order")) return args.usage();
  int choice = -1;
  // A word that is no timing mode is refused with the other words, before any data is looked at.
  return args.int_after("-order", order, "ERROR: TCL Error reading order parameter\n",
                        {0, 3, "ERROR: Specified Order must be between 0 and 3!\n"}) &&
         timing_choice(args, choice);
}

bool read_legalisation_order_and_method(const CommandArgs& args, int& order, int& method) {
  if (!args.has("-order") || !args.has("-blockagesmethod")) return args.usage();
  return read_legalisation_order(args, order) &&
         args.int_after("-blockagesmethod", method, "ERROR: TCL Error reading blockagesmethod parameter\n",
                        {0, 1, "ERROR: Blockages Method must be 0 or 1.\n"});
}

bool read_density_bins_switches(const CommandArgs& args, long& across, long& up, double& target) {
  if (!args.has("-horizontal")) return args.usage();
  if (!args.long_after("-horizontal", across, "ERROR: TCL Error reading horizontal parameter\n",
                       {1, LONG_MAX, "ERROR: Invalid Horizontal Density Bins Number, is Negative or Zero!.\n"}))
    return false;
  if (!args.has("-vertical")) return args.usage();
  if (!args.long_after("-vertical", up, "ERROR: TCL Error reading vertical parameter\n",
                       {1, LONG_MAX, "ERROR: Invalid Vertical Density Bins Number, is Negative or Zero!.\n"}))
    return false;
  if (!args.has("-target")) return args.usage();
  return args.double_after("-target", target, "ERROR: TCL Error reading target parameter\n",
                           {0.0, 1.0, "ERROR: Invalid Target Density Value.\n"});
}

bool read_legalisation_timing_mode(Tcl_Interp* interp, const CommandArgs& args) {
  int choice = -1;
  if (!timing_choice(args, choice)) return false;
  if (choice < 0) {
    lgtimingdrivenmodeflag = 0;
    legalisation_retime = nullptr;
    return true;
  }
  const bool shortest = choice == 1;
  const int wasmode = lgtimingdrivenmodeflag;
  std::function<bool()> wasretime = legalisation_retime;
  lgtimingdrivenmodeflag = shortest ? 2 : 1;
  const std::vector<std::string> words = {"report_timing", "-corner", std::to_string(timingoptimisationcorner),
                                          shortest ? "-shortest" : "-longest", "-backannotate"};
  legalisation_retime = [interp, words] { return evaluate_command_words(interp, words); };
  if (legalisation_retime()) return true;
  // A refused run leaves the mode as it found it.
  lgtimingdrivenmodeflag = wasmode;
  legalisation_retime = std::move(wasretime);
  return false;
}

const char* legalisation_order_text(int order) {
  static const char* const text[4] = {"All Orders.", "Increasing Order.", "Decreasing Order.", "Centre-Outwards Order."};
  return order >= 0 && order < 4 ? text[order] : "";
}

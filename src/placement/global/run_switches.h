// What the global placement run commands share: the design checks before a run, the run
// switches with their grammar, ranges and read errors, the incremental-state check and the
// phrases of the run line.
#pragma once

#include <cstdint>
#include <string>

#include "shell/switches.h"

struct run_switches {
  int qc = 1, mc = 0, weighting = 1, gradient = 0, solver = 0, terminator = 1, incremental = 0;
  uint64_t iterations = 100;
};

// The tier of a 2.5D/3D design (its message takes initialtierindex), the loaded design, the
// floorplan, the top-level pins and filler inflation with dynamic bins; false after the ERROR.
// The floorplan and pin lines end "before <what>.".
bool check_run_design(const char* tiermessage, int step, const char* floorplanwhat = "Global Placement",
                      const char* pinswhat = "Global Placement");
// A finalised design is placed no more ("Cannot Run <what> at this point.").
bool check_not_finalised(int step, const char* what = "Global Placement");
// -qc, -mc, -weighting, -gradient (required; only the six smoothing types), -solver (required),
// -iterations (zero or less: no limit), -terminator (0 to maxterminator), -incremental; false
// after the refusal. The run commands check their words with SwitchCheck::exact first: a switch
// given twice would leave the user guessing which value ran.
bool read_run_switches(const CommandArgs& args, run_switches& out, int maxterminator = 4);
// The usage text of the run variants: four or five terminator values, and "?-timing_driven?"
// when the command takes it.
std::string run_variant_usage(bool fiveterminators, bool timingflag);
// An incremental run needs the state it continues from; false after the two ERROR lines.
bool check_incremental_state(int step, int wanted, const char* message);
const char* run_gradient_phrase(int gradient);

#include "netlist/tables/flow_step.h"

#include <cstdio>

#include "shell/messages.h"
#include "shell/startup.h"

int currentflowstep = 0;
int currentvintegrationmode = 0;
uint64_t defcomponents = 0, sdfnets = 0;

void report_sdf_def_ratio() {
  if (sdfnets != 0 && defcomponents != 0)
    print_info("INFO: SDF Net to DEF Component Ratio is %.2f\n", double(sdfnets) / double(defcomponents));
}

const char* flowstep_name(int step) {
  static const char* const names[FLOWSTEPNUM] = {"Synthesis",     "Placement",    "Post-Placement IPO",
                                                 "Clock Synthesis", "Post-CTS IPO", "Post-Routing"};
  return step >= 0 && step < FLOWSTEPNUM ? names[step] : nullptr;
}

void print_flowstep(int step) {
  if (const char* n = flowstep_name(step)) fputs(n, stdout);
}

// The first flow step at start-up, before every other reset.
static const StartupReset flowstepreset(0, [] {
  currentflowstep = 0;
  defcomponents = sdfnets = 0;
});

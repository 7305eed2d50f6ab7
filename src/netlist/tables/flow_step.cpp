#include "netlist/tables/flow_step.h"

#include <cstdio>

#include "shell/startup.h"

int currentflowstep = 0;
int currentvintegrationmode = 0;

const char* flowstep_name(int step) {
  static const char* const names[FLOWSTEPNUM] = {"Synthesis",     "Placement",    "Post-Placement IPO",
                                                 "Clock Synthesis", "Post-CTS IPO", "Post-Routing"};
  return step >= 0 && step < FLOWSTEPNUM ? names[step] : nullptr;
}

void print_flowstep(int step) {
  if (const char* n = flowstep_name(step)) fputs(n, stdout);
}

// The first flow step at start-up, before every other reset.
static const StartupReset flowstepreset(0, [] { currentflowstep = 0; });

#include "netlist/design/design_state.h"

per_flow_step<int> verilogloaded{};
per_flow_step<int> defloaded{};
per_flow_step<int> sdfloaded{};
per_flow_step<int> staloaded{};
per_flow_step<int> flowdata{};

per_flow_step<std::string> verilogfilenames;
per_flow_step<std::string> deffilenames;
per_flow_step<std::string> sdffilenames;
per_flow_step<std::string> stafilenames;

per_flow_step<double> dieareax{};
per_flow_step<double> dieareay{};
per_flow_step<double> coreareax{};
per_flow_step<double> coreareay{};
per_flow_step<double> corexoffset{};
per_flow_step<double> coreyoffset{};

void reset_design_load_flags(int step) {
  if (step < 0 || step >= FLOWSTEPNUM) return;
  verilogloaded[step] = defloaded[step] = sdfloaded[step] = staloaded[step] = flowdata[step] = 0;
  verilogfilenames[step].clear();
  deffilenames[step].clear();
  sdffilenames[step].clear();
  stafilenames[step].clear();
}

void clear_design_state() {
  for (int s = 0; s < FLOWSTEPNUM; ++s) {
    reset_design_load_flags(s);
    dieareax[s] = dieareay[s] = coreareax[s] = coreareay[s] = corexoffset[s] = coreyoffset[s] = 0.0;
  }
}

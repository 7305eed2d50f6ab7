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

const char* clearing_design_data_line(int step) {
  static const char* const lines[FLOWSTEPNUM] = {
      "INFO: Clearing Design data for Synthesis Step.\n",       "INFO: Clearing Design data for Placement Step.\n",
      "INFO: Clearing Design data for Post-Placement Step.\n",  "INFO: Clearing Design data for Clock Synthesis Step.\n",
      "INFO: Clearing Design data for Post-CTS IPO Step.\n",    "INFO: Clearing Design data for Post-Routing Step.\n"};
  return step >= 0 && step < FLOWSTEPNUM ? lines[step] : "";
}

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

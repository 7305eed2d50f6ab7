#include "timing/interconnect/wire_timing.h"

#include <vector>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/awe_response.h"
#include "timing/interconnect/pi_model.h"
#include "timing/interconnect/rc_net.h"
#include "timing/library/lowest_metal.h"

wire_timing calculate_interconnect_timing_from_output_to_input_gatepin(
    hashref driver, hashref receiver, int step, const pi_model& pi, const double* risetimes,
    const double* risevalues, int risecount, const double* falltimes, const double* fallvalues, int fallcount,
    int analysis) {
  wire_timing w;
  // The falling responses need a falling waveform. Some drivers store their fall edge as the
  // fraction of the swing covered (rising, as the NLDM ramps are), others already falling (the
  // CCS waveforms): a rising one is turned into 1 - v here, a falling one is taken as it is.
  std::vector<double> falling;
  if (fallvalues && fallcount > 1 && fallvalues[fallcount - 1] > fallvalues[0]) {
    falling.assign(fallvalues, fallvalues + fallcount);
    for (double& v : falling) v = 1.0 - v;
    fallvalues = falling.data();
  }
  const TimingTable& table = delaylongestgatepinhash;
  const bool recorded = table.at_step(step) && table.in_range(driver);
  const double hpwl = recorded ? table.loads(driver).net_hpwl : 0.0;
  if (RCmode == RCMODE_LUMPED && hpwl > 0.0) {
    if (library.liblayerhash.built() && lowestmetalh != 0) {
      w.risedelay = w.falldelay = get_BB_wire_lumped_RC_delay(lowestmetalh, lowestmetald, hpwl);
      w.riseslew = w.fallslew = get_BB_wire_lumped_RC_slew(lowestmetalh, lowestmetald, hpwl);
    }
  } else if (RCmode == RCMODE_PIMODEL && hpwl > 0.0) {
    compute_pi_model_analytical_delay_slew_multiramp_rise(risetimes, risevalues, risecount, w.risedelay, w.riseslew,
                                                          pi.r, pi.cfar + table.loads(driver).rise_load);
    compute_pi_model_analytical_delay_slew_multiramp_fall(falltimes, fallvalues, fallcount, w.falldelay, w.fallslew,
                                                          pi.r, pi.cfar + table.loads(driver).fall_load);
  } else if (RCmode == RCMODE_DETAILED) {
    const auto& name = design[size_t(step)].gatepins.name(receiver);
    const int nets = timing_rcnet_analysis(analysis, step);
    const spefnet_record* net = get_gatepin_spefnet(nets, driver, step);
    const int node = net ? net->find_node(name) : -1;
    if (node < 0) {
      print_warning("WARNING: Cannot Find SPEF Node %s, Wire Delay Annotation Skipped!\n", name.c_str());
      w.ideal = true;
      return w;
    }
    compute_awe_model_analytical_delay_slew_multiramp_rise(driver, node, risetimes, risevalues, risecount, w.risedelay,
                                                           w.riseslew, step, nets);
    compute_awe_model_analytical_delay_slew_multiramp_fall(driver, node, falltimes, fallvalues, fallcount, w.falldelay,
                                                           w.fallslew, step, nets);
  }
  return w;
}

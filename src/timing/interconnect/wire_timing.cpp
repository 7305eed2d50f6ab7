#include "timing/interconnect/wire_timing.h"

#include "netlist/design_tables.h"
#include "netlist/library_tables.h"
#include "shell/messages.h"
#include "timing/interconnect/awe_response.h"
#include "timing/interconnect/pi_model.h"
#include "timing/interconnect/rc_net.h"
#include "timing/library/lowest_metal.h"

wire_timing calculate_interconnect_timing_from_output_to_input_gatepin(
    hashref driver, hashref receiver, int step, const driver_wire_data& data, const pi_model& pi,
    const double* risetimes, const double* risevalues, int risecount, const double* falltimes,
    const double* fallvalues, int fallcount) {
  wire_timing w;
  if (RCmode == RCMODE_LUMPED && data.hpwl > 0.0) {
    if (library.liblayerhash.built() && lowestmetalh != 0) {
      w.risedelay = w.falldelay = get_BB_wire_lumped_RC_delay(lowestmetalh, lowestmetald, data.hpwl);
      w.riseslew = w.fallslew = get_BB_wire_lumped_RC_slew(lowestmetalh, lowestmetald, data.hpwl);
    }
  } else if (RCmode == RCMODE_PIMODEL && data.hpwl > 0.0) {
    compute_pi_model_analytical_delay_slew_multiramp_rise(risetimes, risevalues, risecount, w.risedelay, w.riseslew,
                                                          pi.r, pi.cfar + data.riseload);
    compute_pi_model_analytical_delay_slew_multiramp_fall(falltimes, fallvalues, fallcount, w.falldelay, w.fallslew,
                                                          pi.r, pi.cfar + data.fallload);
  } else if (RCmode == RCMODE_DETAILED) {
    const std::string& name = design[size_t(step)].gatepins.name(receiver);
    const spefnet_record* net = get_gatepin_spefnet(RCNET_LONGEST, driver, step);
    const int node = net ? net->find_node(name) : -1;
    if (node < 0) {
      print_warning("WARNING: Cannot Find SPEF Node %s, Wire Delay Annotation Skipped!\n", name.c_str());
      return w;
    }
    compute_awe_model_analytical_delay_slew_multiramp_rise(driver, node, risetimes, risevalues, risecount, w.risedelay,
                                                           w.riseslew, step);
    compute_awe_model_analytical_delay_slew_multiramp_fall(driver, node, falltimes, fallvalues, fallcount, w.falldelay,
                                                           w.fallslew, step);
  }
  return w;
}

#include "timing/interconnect/decks/spice_measurements.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "io/mapped_file.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "shell/messages.h"
#include "timing/delay/nldm_delay.h"
#include "timing/delay/output_annotation.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/awe_response.h"
#include "timing/library/timing_library.h"
#include "timing/library/ceff_thresholds.h"

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "u1:z" names the gatepin top/u1/z (the last ':' separates instance and pin).
bool measured_gatepin(const std::string& text, int step, hashref& g, std::string& key) {
  std::string t = text;
  const size_t colon = t.rfind(':');
  if (colon != std::string::npos) t[colon] = '/';
  const DesignStep& d = design[step];
  key = (d.modules.valid(d.topmodule) ? d.modules.name(d.topmodule) : std::string()) + "/" + t;
  return get_gatepinhash_indices_case_insensitive(key.c_str(), g, step) == 1;
}

// The slew (ns) at a node of the driver's net for the waveform the propagation hands to its wire
// responses: the one the driver has into its reduced network, else a full-swing ramp as long as
// the driver's analysed slew stretched from the library's slew thresholds to 0 and 1; 0 when
// untimed.
double node_wire_slew(hashref driver, int node, bool rising) {
  TimingTable& table = delaylongestgatepinhash;
  if (!table.exists() || !table.in_range(driver)) return 0.0;
  double times[NLDM_WAVEFORM_POINTS], values[NLDM_WAVEFORM_POINTS];
  int n = NLDM_WAVEFORM_POINTS;
  if (detailed_rc_driver_waveform(table, driver, 0, table.step(), rising ? 1 : 0, times, values)) {
    if (!rising)
      for (double& v : values) v = 1.0 - v;
  } else {
    const double slew = rising ? table[driver].rise_transition : table[driver].fall_transition;
    const double span = rising ? slewupperthresholdpctrise - slewlowerthresholdpctrise
                               : slewupperthresholdpctfall - slewlowerthresholdpctfall;
    if (slew <= 0.0 || span <= 0.0) return 0.0;
    n = 2;
    times[0] = 0.0, times[1] = slew / span;
    values[0] = rising ? 0.0 : 1.0, values[1] = rising ? 1.0 : 0.0;
  }
  double delay = 0.0, result = 0.0;
  if (!compute_awe_model_analytical_delay_slew_multiramp(driver, 0, node, times, 1.0, values, n, rising ? 1 : 0, delay,
                                                         result, 1, table.step(), 1))
    return 0.0;
  return result;
}

}  // namespace

double convert_spice_values_to_double(std::string text) {
  double scale = 1.0;
  if (!text.empty() && std::isalpha(static_cast<unsigned char>(text.back()))) {
    switch (text.back()) {
      case 'f': scale = 1e-15; break;
      case 'p': scale = 1e-12; break;
      case 'n': scale = 1e-9; break;
      case 'u': scale = 1e-6; break;
      case 'm': scale = 1e-3; break;
      case 'k': scale = 1e3; break;
      default: break;
    }
    text.pop_back();
  }
  return std::strtod(text.c_str(), nullptr) * scale;
}

bool process_interconnect_spice_measurements(const std::string& path, int step) {
  std::string text;
  if (!read_regular_file(path, text)) {
    print_error("ERROR: File %s does NOT Exist!\n", path.c_str());
    return false;
  }
  // Nothing to compare the measurements with before a timing run.
  if (!delaylongestgatepinhash.at_step(step)) {
    print_error("ERROR: Worst Case Delay Data Not Found.\n");
    return false;
  }
  std::istringstream in(text);
  bool started = false;
  spefnet_record* net = nullptr;
  long number = 0, read = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!started) {
      started = line.find("tran") != std::string::npos;
      continue;
    }
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && std::strchr(" \t=\r\n", line[i])) ++i;
      const size_t s = i;
      while (i < line.size() && !std::strchr(" \t=\r\n", line[i])) ++i;
      if (i > s) tokens.push_back(line.substr(s, i - s));
    }
    if (tokens.empty()) continue;
    const std::string name = lower(tokens[0]);
    size_t dir = name.find("rise");
    const bool rise = dir != std::string::npos;
    if (!rise) dir = name.find("fall");
    if (dir == std::string::npos) {
      print_warning("WARNING: Line %ld. Measurement Direction NOT Found!\n", number);
      continue;
    }
    const std::string rest = name.substr(dir + 4);
    const bool slew = rest.find("slew") != std::string::npos;
    if (!slew && rest.find("delay") == std::string::npos) {
      print_warning("WARNING: Line %ld. Invalid Measurement Type! Valid Types: delay | slew\n", number);
      continue;
    }
    std::string subject = name.substr(0, dir);
    if (!subject.empty() && (subject.back() == ':' || subject.back() == '_')) subject.pop_back();
    int node = -1;
    size_t at;
    if ((at = subject.find("driver:")) != std::string::npos) {
      hashref g;
      std::string key;
      if (!measured_gatepin(subject.substr(at + 7), step, g, key)) {
        print_warning("WARNING: Line %ld. Gatepin %s NOT Found!\n", number, key.c_str());
        continue;
      }
      net = get_gatepin_spefnet(RCNET_LONGEST, g, step);
      if (!net) break;
      node = net->drivernode;
    } else if ((at = subject.find("node:")) != std::string::npos) {
      if (net) node = net->find_node_case_insensitive(subject.substr(at + 5));
    } else if ((at = subject.find("receiver:")) != std::string::npos) {
      hashref g;
      std::string key;
      if (net && measured_gatepin(subject.substr(at + 9), step, g, key))
        for (int k = 0; k < net->nodecount(); ++k)
          if (net->nodes[size_t(k)].gatepin == g) node = k;
    }
    if (!net || node < 0) continue;
    if (tokens.size() < 2) {
      print_warning("WARNING: Line %ld. Measurement Value NOT Found!\n", number);
      continue;
    }
    char* end = nullptr;
    const double v = std::strtod(tokens[1].c_str(), &end);
    if (end == tokens[1].c_str() || !std::isfinite(v)) {
      print_warning("WARNING: Line %ld. Measurement Value NOT Found!\n", number);
      continue;
    }
    ++read;
    if (!slew) continue;
    nodeceffinfo_record* info = net->ceffinfo(node);
    if (!info) continue;
    info->measured_slews_for_writing()[rise ? 0 : 1] = v * 1e9;
  }
  // Refused lines are warnings while others were read; a file of which nothing was read is a failure.
  if (read == 0) {
    print_error("ERROR: No SPICE Measurement read from %s.\n", path.c_str());
    return false;
  }
  compare_ceff_against_spice(step);
  return true;
}

void compare_spefnet_slews_against_spice(hashref driver, spefnet_record* net, double& rise, double& fall) {
  rise = fall = -100.0;
  if (!net) return;
  std::vector<int> order(size_t(net->nodecount()));
  for (int i = 0; i < net->nodecount(); ++i) order[size_t(i)] = i;
  sort_spefnodes_by_level(*net, order);
  const std::vector<double>& t = ceffvoltagethresholdsrise;
  const size_t n = t.size();
  double risesum = 0, fallsum = 0;
  int risecount = 0, fallcount = 0;
  for (int i : order) {
    const nodeceffinfo_record* info = net->ceffinfo(i);
    if (!info || !info->measured_slews()) continue;
    double ar = 0, af = 0;
    if (i == net->drivernode) {
      if (delaylongestgatepinhash.exists() && delaylongestgatepinhash.in_range(driver)) {
        ar = delaylongestgatepinhash[driver].rise_transition;
        af = delaylongestgatepinhash[driver].fall_transition;
      }
    } else if (n >= 3) {
      // Regions never written hold slew 0 and add nothing.
      if (const nodeceff_regions* regions = info->written_regions()) {
        for (size_t r = 1; r + 1 < n; ++r) {
          const double w = std::fabs(t[r + 1] - t[r]);
          if (r < regions->slewrise.size()) ar += w * regions->slewrise[r];
          if (r < regions->slewfall.size()) af += w * regions->slewfall[r];
        }
      }
    }
    // Nothing fills the region slews of a node during propagation: such a node's slew is the
    // analyser's wire model (the net's AWE) driven by a ramp of the driver's analysed slew.
    if (i != net->drivernode && ar == 0.0) ar = node_wire_slew(driver, i, true);
    if (i != net->drivernode && af == 0.0) af = node_wire_slew(driver, i, false);
    const double mr = info->measured_slews()[0], mf = info->measured_slews()[1];
    double er = 0, ef = 0;
    if (mr != 0) {
      er = std::fabs(ar - mr) / std::fabs(mr);
      risesum += er;
      ++risecount;
    }
    if (mf != 0) {
      ef = std::fabs(af - mf) / std::fabs(mf);
      fallsum += ef;
      ++fallcount;
    }
    printf("\tNode %s, Rise Slew Error: %.3lf%%, Fall Slew Error: %.3lf%%\n", net->nodename(i), 100 * er, 100 * ef);
  }
  if (risecount) rise = 100 * risesum / risecount;
  if (fallcount) fall = 100 * fallsum / fallcount;
}

void compare_ceff_against_spice(int step) {
  design[step].gatepins.for_each([&](hashref g, const auto&) {
    spefnet_record* net = get_gatepin_spefnet(RCNET_LONGEST, g, step);
    if (!net) return;
    print_divider_line();
    printf("Gatepin %s:\n", design[step].gatepins.name(g).c_str());
    double rise = 0, fall = 0;
    compare_spefnet_slews_against_spice(g, net, rise, fall);
    printf("\nAverage Rise Slew Error %.3lf, Average Fall Slew Error %.3lf\n", rise, fall);
  });
}

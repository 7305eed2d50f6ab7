#include "timing/interconnect/xyce_deck.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "io/mapped_file.h"
#include "io/output_file.h"
#include "timing/library/timing_library.h"

bool pi_model_xyce_deck_multiramp_input(const std::string& path, const double* times, const double* values, int n,
                                        double cnear, double r, double cfar, double timestep, double endtime) {
  if (n <= 0 || path.empty()) return true;
  OutputFile file;
  if (!file.open(path)) return false;
  FILE* f = file.get();
  const bool rising = values[n - 1] > values[0];
  const double low = rising ? slewlowerthresholdpctrise : slewlowerthresholdpctfall;
  const double mid = rising ? outputthresholdpctrise : outputthresholdpctfall;
  const double high = rising ? slewupperthresholdpctrise : slewupperthresholdpctfall;
  const char* edge = rising ? "rise=1" : "fall=1";
  fprintf(f, "*Talvo Toolset Generated Xyce Deck\n");
  fprintf(f, "VVDD vdd 0 DC 1\n");
  fprintf(f, "VVSS vss 0 DC 0\n");
  fprintf(f, "Vin in 0 PWL(");
  for (int i = 0; i < n; ++i) fprintf(f, "%gn %g ", times[i], values[i]);
  fprintf(f, ")\n");
  fprintf(f, "Cnear in 0 %g\n", cnear * 1e-12);
  fprintf(f, "Cfar out 0 %g\n", cfar * 1e-12);
  fprintf(f, "Resistance in out  %g\n", r * 1000);
  fprintf(f, ".meas tran lowtimepoint when v(out)=%lf %s \n", low, edge);
  fprintf(f, ".meas tran delaytimepoint when v(out)=%lf %s \n", mid, edge);
  fprintf(f, ".meas tran hightimepoint when v(out)=%lf %s \n", high, edge);
  fprintf(f, ".meas tran referencetime when v(in)=%lf %s \n", mid, edge);
  if (rising) {
    fprintf(f, ".meas tran wiredelay trig v(in)=%lf rise=1 targ v(out)=%lf rise=1 \n", mid, mid);
    fprintf(f, ".meas tran wireslew trig v(out)=%lf rise=1 targ v(out)=%lf rise=1 \n", low, high);
  } else {
    fprintf(f, ".meas tran wiredelay param 'delaytimepoint - referencetime'\n");
    fprintf(f, ".meas tran wireslew param 'lowtimepoint - hightimepoint'\n");
  }
  fprintf(f, ".tran %g %g\n", timestep, endtime);
  return file.commit("Xyce deck");
}

bool pi_model_xyce_measurements_in(const std::string& path, double& delay, double& slew) {
  std::string text;
  if (!read_regular_file(path, text)) return false;
  std::istringstream in(text);
  bool gotdelay = false, gotslew = false;
  std::string line;
  while (std::getline(in, line)) {
    // Words separated by blanks, tabs, line ends and '='.
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && std::strchr("\n\r\t =", line[i])) ++i;
      const size_t start = i;
      while (i < line.size() && !std::strchr("\n\r\t =", line[i])) ++i;
      if (i > start) words.push_back(line.substr(start, i - start));
    }
    if (words.size() < 2) continue;
    char* end = nullptr;
    const double v = std::strtod(words[1].c_str(), &end);
    if (end == words[1].c_str()) continue;
    if (words[0] == "WIREDELAY") {
      delay = v / 1e-9;
      gotdelay = true;
    } else if (words[0] == "WIRESLEW") {
      slew = v / 1e-9;
      gotslew = true;
    }
  }
  return gotdelay && gotslew;
}

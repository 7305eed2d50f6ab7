#include "placement/partitioning/mlpartition_parameters.h"

#include <cfloat>
#include <cstdio>

#include "placement/partitioning/bipartition/bipartition_state.h"
#include "shell/messages.h"
#include "shell/startup.h"

namespace {
// Every step at its default from the start, also where no start-up reset runs.
template <class T>
per_flow_step<T> all_steps(T v) {
  per_flow_step<T> a;
  a.fill(v);
  return a;
}
}  // namespace

per_flow_step<double> mlbipartarearatioerrorthreshold = all_steps<double>(0.1);
per_flow_step<int> mlobjectbipartgaincalculationtype = all_steps<int>(0);
per_flow_step<int> bipartFMalgorithmstrategy = all_steps<int>(1);
per_flow_step<double> mlkwaypartarearatio = all_steps<double>(3.0);
per_flow_step<double> mlkwaypartarearatioerrorthreshold = all_steps<double>(0.5);
per_flow_step<int> mlobjectkwaypartgaincalculationtype = all_steps<int>(0);
per_flow_step<int> kwaypartFMalgorithmstrategy = all_steps<int>(1);
per_flow_step<int> movablemlobjectsstrategy = all_steps<int>(2);
per_flow_step<uint64_t> mlpartitioninglevelmlobjectslowerbound = all_steps<uint64_t>(5000);
per_flow_step<uint64_t> mlpartitioninglevelmlobjectsupperbound = all_steps<uint64_t>(200000);
per_flow_step<double> earlyexitFMiterationscutsizeincrementbound = all_steps<double>(1.0);
per_flow_step<double> earlyexitFMtentativemovescutsizereductionbound = all_steps<double>(20.0);
per_flow_step<int> FMweightsactivated = all_steps<int>(1);
per_flow_step<int> allowemptypartitions = all_steps<int>(0);
per_flow_step<int> postmlpartitioningoptimisationstep = all_steps<int>(1);
per_flow_step<int> gainconsiderationactive = all_steps<int>(1);
per_flow_step<double> gainconsiderationpercentage = all_steps<double>(1.0);
per_flow_step<int> areaconsiderationactive = all_steps<int>(0);
per_flow_step<double> areaconsiderationpercentage = all_steps<double>(0.0);
per_flow_step<int> timingweightconsiderationactive = all_steps<int>(0);
per_flow_step<double> timingweightconsiderationpercentage = all_steps<double>(0.0);
per_flow_step<int> userdefinedweightconsiderationactive = all_steps<int>(0);
per_flow_step<double> userdefinedweightconsiderationpercentage = all_steps<double>(0.0);
per_flow_step<int> mlobjectpartheapscaledvalues = all_steps<int>(0);
per_flow_step<int> mlobjectpartheapvalueareaconsiderationorder = all_steps<int>(1);
per_flow_step<int> mlobjectkwaypartheapsizestartegy = all_steps<int>(1);
per_flow_step<int> mlobjectsCCsrandombipartitionbalancetype = all_steps<int>(2);
per_flow_step<double> kwaypartiterationtimeout = all_steps<double>(60.0);


void set_mlpartition_parameter_defaults() {
  for (int fs = 0; fs < FLOWSTEPNUM; ++fs) {
    mlbipartarearatioerrorthreshold[fs] = 0.1;
    mlobjectbipartgaincalculationtype[fs] = 0;
    bipartFMalgorithmstrategy[fs] = 1;
    mlkwaypartarearatio[fs] = 3.0;
    mlkwaypartarearatioerrorthreshold[fs] = 0.5;
    mlobjectkwaypartgaincalculationtype[fs] = 0;
    kwaypartFMalgorithmstrategy[fs] = 1;
    movablemlobjectsstrategy[fs] = 2;
    mlpartitioninglevelmlobjectslowerbound[fs] = 5000;
    mlpartitioninglevelmlobjectsupperbound[fs] = 200000;
    earlyexitFMiterationscutsizeincrementbound[fs] = 1.0;
    earlyexitFMtentativemovescutsizereductionbound[fs] = 20.0;
    FMweightsactivated[fs] = 1;
    allowemptypartitions[fs] = 0;
    postmlpartitioningoptimisationstep[fs] = 1;
    gainconsiderationactive[fs] = 1;
    gainconsiderationpercentage[fs] = 1.0;
    areaconsiderationactive[fs] = 0;
    areaconsiderationpercentage[fs] = 0.0;
    timingweightconsiderationactive[fs] = 0;
    timingweightconsiderationpercentage[fs] = 0.0;
    userdefinedweightconsiderationactive[fs] = 0;
    userdefinedweightconsiderationpercentage[fs] = 0.0;
    mlobjectpartheapscaledvalues[fs] = 0;
    mlobjectpartheapvalueareaconsiderationorder[fs] = 1;
    mlobjectkwaypartheapsizestartegy[fs] = 1;
    mlobjectsCCsrandombipartitionbalancetype[fs] = 2;
    kwaypartiterationtimeout[fs] = 60.0;
    minimumlevelgain[fs] = maximumlevelgain[fs] = 0;
    minimumlevelarea[fs] = maximumlevelarea[fs] = 0;
    minimumleveltimingweight[fs] = maximumleveltimingweight[fs] = 0;
    minimumleveluserdefinedweight[fs] = maximumleveluserdefinedweight[fs] = 0;
  }
}

namespace {

const StartupReset parameterdefaults(41, set_mlpartition_parameter_defaults);

// A line chosen by a value; nothing for a value without one.
void line_of(int value, std::initializer_list<const char*> lines) {
  if (value >= 0 && size_t(value) < lines.size()) printf("%s\n", lines.begin()[value]);
}

void title(const char* text) {
  print_divider_line();
  printf("%s\n", text);
  print_divider_line();
}

void term(const char* what, const char* spaced, int active, double fraction) {
  if (active)
    printf("INFO: Multi-Level Partitioning, %s consideration on tentative moves set to Activated with %.3lf%% "
           "contribution\n",
           what, fraction * 100.0);
  else
    printf("INFO: Multi-Level Partitioning, %s consideration on tentative moves set to: Deactivated\n", spaced);
}

}  // namespace

void report_mlpartition_parameters() {
  const int fs = currentflowstep;
  print_one_attr(0, COLOUR_INFO);
  title("Bi-Partitioning Parameters");
  printf("INFO: Multi-Level Bi-Partitioning, area ratio error threshold set to: %.3lf\n",
         mlbipartarearatioerrorthreshold[fs]);
  line_of(mlobjectbipartgaincalculationtype[fs], {"INFO: Multi-Level Bi-Partitioning, gains counting strategy set to: COC",
                                                  "INFO: Multi-Level Bi-Partitioning, gains counting strategy set to: HOC"});
  line_of(bipartFMalgorithmstrategy[fs], {"INFO: Multi-Level Bi-Partitioning, FM algorithm type set to: Classic FM",
                                          "INFO: Multi-Level Bi-Partitioning, FM algorithm type set to: Early Exit",
                                          "INFO: Multi-Level Bi-Partitioning, FM algorithm type Greedy set to: FM"});
  title("K-way Partitioning Parameters");
  printf("INFO: Multi-Level K-way Partitioning, area ratio: %.3lf\n", mlkwaypartarearatio[fs]);
  printf("INFO: Multi-Level K-way Partitioning, area ratio error threshold: %.3lf\n",
         mlkwaypartarearatioerrorthreshold[fs]);
  line_of(mlobjectkwaypartgaincalculationtype[fs], {"INFO: Multi-Level K-way Partitioning, gains counting strategy set to: COC",
                                                    "INFO: Multi-Level K-way Partitioning, gains counting strategy set to: HOC"});
  line_of(kwaypartFMalgorithmstrategy[fs], {"INFO: Multi-Level K-way Partitioning, FM algorithm type set to: Classic FM",
                                            "INFO: Multi-Level K-way Partitioning, FM algorithm type set to: Early Exit",
                                            "INFO: Multi-Level K-way Partitioning, FM algorithm type Greedy set to: FM"});
  title("General Parameters");
  static const char* const movable[] = {"all_mlobjects", "mlobjects_on_cut", "unfolded_mlobjects_and_mlobjects_on_cut",
                                        "unfolded_mlobjects_on_cut", "unfolded_mlobjects"};
  if (movablemlobjectsstrategy[fs] >= 0 && movablemlobjectsstrategy[fs] <= 4)
    printf("INFO: Multi-Level Partitioning, movable mlobjects after partitions unfolding strategy set to: %s\n",
           movable[movablemlobjectsstrategy[fs]]);
  printf("INFO: Multi-Level Partitioning, minimum mlobjects number to perform partitioning at a level set to: %lu \n",
         (unsigned long)mlpartitioninglevelmlobjectslowerbound[fs]);
  printf("INFO: Multi-Level Partitioning, Early-Exit FM iteration bound (percentage) set to: %.3lf%% \n",
         earlyexitFMiterationscutsizeincrementbound[fs]);
  printf("INFO: Multi-Level Partitioning, Early-Exit FM tentative moves bound (percentage) set to: %.3lf%% \n",
         earlyexitFMtentativemovescutsizereductionbound[fs]);
  line_of(FMweightsactivated[fs],
          {"INFO: Multi-Level Partitioning, usage of mlobjects connections weights set to: Deactivated",
           "INFO: Multi-Level Partitioning, usage of mlobjects connections weights set to: Activated"});
  line_of(allowemptypartitions[fs], {"INFO: Multi-Level Partitioning, empty partitions set to: NOT Allowed ",
                                     "INFO: Multi-Level Partitioning, empty partitions set to: Allowed "});
  line_of(postmlpartitioningoptimisationstep[fs],
          {"INFO: Multi-Level Partitioning, post Partitioning Optimisation Step set to: Deactivated",
           "INFO: Multi-Level Partitioning, post Partitioning Optimisation Step set to: Activated"});
  term("gain", "gain", gainconsiderationactive[fs], gainconsiderationpercentage[fs]);
  term("area", "area", areaconsiderationactive[fs], areaconsiderationpercentage[fs]);
  term("timing weight", "timing weight", timingweightconsiderationactive[fs], timingweightconsiderationpercentage[fs]);
  term("user defined weight", "user defined weight ", userdefinedweightconsiderationactive[fs],
       userdefinedweightconsiderationpercentage[fs]);
  line_of(mlobjectpartheapscaledvalues[fs],
          {"INFO: Multi-Level Partitioning, tentative moves consideration values (gain, area, timing) scaling set to: "
           "Deactivated ",
           "INFO: Multi-Level Partitioning, tentative moves consideration values (gain, area, timing) scaling set to: "
           "Activated "});
  line_of(mlobjectpartheapvalueareaconsiderationorder[fs],
          {"INFO: Multi-Level Partitioning, mlobjects with larger area have lower priority ",
           "INFO: Multi-Level Partitioning, mlobjects with larger area have higher priority "});
  line_of(mlobjectkwaypartheapsizestartegy[fs],
          {"INFO: Multi-Level Partitioning, FM algorithm tentative moves detail set to: Low",
           "INFO: Multi-Level Partitioning, FM algorithm tentative moves detail set to: Normal",
           "INFO: Multi-Level Partitioning, FM algorithm tentative moves detail set to: High",
           "INFO: Multi-Level Partitioning, FM algorithm tentative moves detail set to: Ultra"});
  print_divider_line();
  print_one_attr(0, COLOUR_RESET);
}

#include "placement/detailed/dp_parameters.h"

int dpdensitymodeflag = 0;
int dplocationsextractionstep = 5;
int dpmaxiterations = 100;
int dpmaxiterationsunderthreshold = 5;
double dpcostimprovementterminalcondition = 100.0;
int dpoverlaphandlingmethod = 0;
int dpacceptbadmoves = 1;
int dpcriticalcomponentssortingmethod = 0;
uint64_t dpmaximumchainsize = 10000;
uint64_t dptopcriticalpathsnum = 10;
int dptoplevelpins = 1;

const char* dp_sorting_method_name(int method) {
  static const char* const names[3] = {
      "Center-of-Mass Distance",
      "Weighted Center-of-Mass Distance (* number of component instances in top critical paths)",
      "Component Slack"};
  return method >= 0 && method <= 2 ? names[method] : "";
}

#include "placement/legalise/legalisation_parameters.h"

int displacementcostfunction = 2;
double displacementweight = 1.0;
double boundweight = 1.0;
int componentsorttype = 0;
int clustersorttype = 1;
int mlclustersorttype = 0;
int clustershalos = 1;
int clustershalostype = 0;
double hhalo = 0.0, vhalo = 0.0;
int mlclustersallowableoverlap = 0;
double hmlclusteroverlap = 0.05, vmlclusteroverlap = 0.05;
int lgdensitymodeflag = 0;
uint64_t lgdensitybinsx = 1, lgdensitybinsy = 1;
double targetlgbindensity = 1.0;
double subrowtargetdensity = 1.0;
int MRHCtimingdrivenlegalisationcostfunction = 0;
int lgtimingdrivenmodeflag = 0;
int RHgroupsorttype = 0;
int RHcomponentsorttype = 0;
int RHmaxspacingconstraintmode = 1;
int RHmaxspacingconstraintreconfigurable = 1;

bool legalisation_weighted_mode() { return displacementweight != 1.0 || boundweight != 1.0; }

const char* legalisation_order_name(int order) {
  static const char* const names[4] = {"", "Increasing", "Decreasing", "Centre-Outwards"};
  return order >= 0 && order < 4 ? names[order] : "";
}

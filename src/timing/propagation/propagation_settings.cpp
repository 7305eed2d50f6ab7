#include "timing/propagation/propagation_settings.h"

int timingmode = TIMINGMODE_FULL;
int timingoptimisationcorner = 0;

#include "timing/propagation/propagation_settings.h"

uint8_t ICVactive = 0;
int timingmode = TIMINGMODE_FULL;

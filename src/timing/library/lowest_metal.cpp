#include "timing/library/lowest_metal.h"

uint64_t lowestmetalh = 0;
int lowestmetald = 0;
double lowestviaresistance = 0.0;

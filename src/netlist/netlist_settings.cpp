#include "netlist/netlist_settings.h"

int reachablecomponentsusespecialnets = 1;
int separatemutipleoutputcomponentnetstoPOs = 0;

#include "netlist/netlist_settings.h"

int separatemutipleoutputcomponentnetstoPOs = 0;

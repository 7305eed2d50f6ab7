#include "netlist/tables/netlist_settings.h"

int separatemutipleoutputcomponentnetstoPOs = 0;

// A gatepin reference inside the per-gatepin timing records.
#pragma once

#include "netlist/tables/keyed_table.h"

using gatepinref = compact_hashref;

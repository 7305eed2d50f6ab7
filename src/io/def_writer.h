// The DEF writer (placement of a flow step as DEF 5.7) and the component-to-DEF-name mapping.
#pragma once

#include <string>

#include "netlist/tables/keyed_table.h"

// Writes the DEF file of the step: components from the component table, or with `legal`
// from the row contents; with `nets` the NETS section from the pin-level CC model, which
// must exist. 0, or -1 after "ERROR: Unable to save DEF to file %s." (nothing written) or a
// component whose module is not found.
int saveDEF(const std::string& path, int step, bool legal, bool nets);

// Per component its key as a Tcl word and the name the DEF file shows. 0, or -1 after its
// warning or error line.
int savecomponentsDEFmapping(const std::string& path, int step);

// The name under which DEF and Bookshelf files show a component (instance path prefix, "/",
// instance name; the instance name alone in the top module). False when its module is not found.
bool component_def_name(hashref component, int step, std::string& name);

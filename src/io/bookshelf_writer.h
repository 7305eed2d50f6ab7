// The Bookshelf writer: the placement of a flow step as the six files of the academic
// placers' exchange format (.aux, .nodes, .nets, .wts, .pl, .scl).
#pragma once

#include <string>

// Writes base.aux ... base.scl for the step, whose pin-level CC model must exist. 0, or -1
// after "ERROR: Unable to save BOOKSHELF file set %s." (nothing written) or a component
// whose module is not found.
int saveBOOKSHELF(const std::string& base, int step);

// The program's own files (the window's ui/ and the manual's man/): found beside the executable
// and under the install prefix, never under whatever folder the user started it in.
#pragma once

#include <string>

// The first existing file `relative` (such as "ui/quenda-ui.xml") under, in order:
// $Talvo_INSTALL_DIR, the executable's folder, its parent (a build folder in the source tree),
// <parent>/share/talvo (an installed copy moved elsewhere), the configured install prefix's
// share/talvo and the source tree the program was built from. Empty when there is none.
std::string find_resource(const std::string& relative);

#include "shell/library_on_first_use.h"

#include "shell/messages.h"

void LibraryOnFirstUse::report_missing() const {
  print_error("ERROR: Cannot use %s %s: %s.\n", what_, soname_, why_.c_str());
}

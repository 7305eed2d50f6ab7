#include "timing/library/corner_argument.h"

#include "shell/messages.h"
#include "timing/library/timing_library.h"
#include "shell/switches.h"

void print_invalid_corner() {
  print_error("ERROR: Invalid Corner Number.\n");
  if (libcornerscount == 0)
    print_error("ERROR: No library corners are loaded: load_lib first.\n");
  else if (libcornerscount == 1)
    print_error("ERROR: The only corner loaded is 0.\n");
  else
    print_error("ERROR: The corners loaded are 0 to %d.\n", int(libcornerscount) - 1);
}

bool corner_word(const CommandArgs& args, int at, int& corner) {
  if (at <= 0 || at >= args.count() || read_number(args.obj(at), corner) != number_read::ok) {
    print_invalid_corner();
    return args.usage();
  }
  if (corner < 0 || corner >= int(libcornerscount)) {
    print_invalid_corner();
    return false;
  }
  return true;
}

#include "timing/library/corner_argument.h"

#include "shell/messages.h"
#include "timing/library/timing_library.h"
#include "shell/switches.h"

bool corner_word(const CommandArgs& args, int at, int& corner) {
  if (at <= 0 || at >= args.count() || read_number(args.obj(at), corner) != number_read::ok) {
    print_error("ERROR: Invalid Corner Number.\n");
    return args.usage();
  }
  if (corner < 0 || corner >= int(libcornerscount)) {
    print_error("ERROR: Invalid Corner Number.\n");
    return false;
  }
  return true;
}

#include "io/replay_files.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "io/mapped_file.h"
#include "shell/evaluation.h"
#include "shell/messages.h"

namespace {

std::vector<replay_state_saver>& savers() {
  static std::vector<replay_state_saver> all;
  return all;
}

// The text as the interpreter reads a script file: it ends at the first ^Z.
std::string script_text(const std::string& text) { return text.substr(0, text.find('\x1a')); }

// True when every command of the text parses; false after the ERROR line naming the line of the
// first that does not (a file cut short inside a braced member list, an unbalanced quote).
bool whole_script_parses(Tcl_Interp* interp, const std::string& path, const std::string& text) {
  const char* start = text.c_str();
  const char* p = start;
  const char* end = start + text.size();
  while (p < end) {
    Tcl_Parse parse;
    if (Tcl_ParseCommand(interp, p, int(end - p), 0, &parse) != TCL_OK) {
      const char* at = parse.term && parse.term >= start && parse.term <= end ? parse.term : p;
      long line = 1;
      for (const char* c = start; c < at; ++c) line += *c == '\n';
      const std::string why = Tcl_GetStringResult(interp);
      Tcl_FreeParse(&parse);
      Tcl_ResetResult(interp);
      print_error("ERROR: %s line %ld: %s. Nothing of the file was loaded.\n", path.c_str(), line, why.c_str());
      return false;
    }
    const char* next = parse.commandStart + parse.commandSize;
    Tcl_FreeParse(&parse);
    if (next <= p) break;
    p = next;
  }
  return true;
}

}  // namespace

void add_replay_state(replay_state_saver saver) { savers().push_back(std::move(saver)); }

int load_replay_file(Tcl_Interp* interp, const std::string& path, int step) {
  std::string text;
  errno = 0;
  if (!read_regular_file(path, text)) {
    // A name that is no regular file has had its ERROR line.
    if (errno != EINVAL) print_error("ERROR: Unable to read file %s: %s.\n", path.c_str(), strerror(errno));
    return TCL_ERROR;
  }
  if (!whole_script_parses(interp, path, script_text(text))) return TCL_ERROR;
  std::vector<std::function<void()>> restorers;
  for (const replay_state_saver& save : savers()) restorers.push_back(save(step));
  const int status = tclfileeval(interp, path);
  if (status == TCL_OK) return TCL_OK;
  for (auto r = restorers.rbegin(); r != restorers.rend(); ++r) (*r)();
  print_info("INFO: Nothing of file %s was kept.\n", path.c_str());
  return TCL_ERROR;
}

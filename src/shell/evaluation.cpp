#include "shell/evaluation.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "shell/command_registry.h"
#include "shell/console.h"
#include "shell/log_redirection.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/temp_folder.h"

static std::atomic<bool> exit_was_requested{false};

void request_exit() { exit_was_requested = true; }
bool exit_requested() { return exit_was_requested; }

static void print_result_line(Tcl_Interp* interp) {
  const char* result = Tcl_GetStringResult(interp);
  if (*result) printf("%s\n", result);
}

int source_command_file(Tcl_Interp* interp, const char* line, std::string& filename) {
  Tcl_Parse parse;
  if (Tcl_ParseCommand(nullptr, line, -1, 0, &parse) != TCL_OK) return 0;
  int kind = 0;
  const Tcl_Token* first = parse.tokenPtr;
  const char* after = parse.commandStart + parse.commandSize;
  bool only_command = true;
  for (const char* p = after; *p; ++p)
    if (!isspace(static_cast<unsigned char>(*p))) only_command = false;
  if (parse.numWords == 2 && only_command && first->type == TCL_TOKEN_SIMPLE_WORD &&
      first[1].size == 6 && strncmp(first[1].start, "source", 6) == 0) {
    const Tcl_Token* word = first + 1 + first->numComponents;
    if (word->type == TCL_TOKEN_SIMPLE_WORD) {
      // Plain or braced text: no substitution.
      filename.assign(word[1].start, word[1].size);
      kind = 1;
    } else if (word->type == TCL_TOKEN_WORD) {
      std::string raw(word->start, word->size);
      if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') raw = raw.substr(1, raw.size() - 2);
      Tcl_Obj* text = Tcl_NewStringObj(raw.c_str(), static_cast<int>(raw.size()));
      Tcl_IncrRefCount(text);
      Tcl_Obj* name = Tcl_SubstObj(interp, text, TCL_SUBST_ALL);
      if (name) {
        Tcl_IncrRefCount(name);
        filename = Tcl_GetString(name);
        Tcl_DecrRefCount(name);
        kind = 1;
      } else {
        kind = -1;
      }
      Tcl_DecrRefCount(text);
    }
    // {*}-expanded words are left to the interpreter's own `source`.
  }
  Tcl_FreeParse(&parse);
  return kind;
}

// The message and where it came from: the failing command, the procedures and the file line.
static void print_error_trace(Tcl_Interp* interp) {
  const char* info = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
  if (!info) return print_result_line(interp);
  while (*info == '\n') ++info;  // a command that failed without a message
  printf("%s\n", info);
}

int tclfileeval(Tcl_Interp* interp, const std::string& filename) {
  Tcl_ResetResult(interp);
  const int status = Tcl_EvalFile(interp, filename.c_str());
  if (exit_requested()) return status;
  // QA mode names the failure in its own last line and stops.
  if (status == TCL_ERROR && !qamode) print_error_trace(interp);
  else print_result_line(interp);
  if (status != TCL_OK) print_error("ERROR: TCL Error for File \"%s\".\n", filename.c_str());
  return status;
}

// What a failed console line or start-up script does besides reporting itself.
static int finish_console_status(Tcl_Interp* interp, int status) {
  if (status != TCL_ERROR || exit_requested()) return status;
  fflush(stdout);
  if (logfile) {
    close_redirection();
    print_result_line(interp);
  }
  if (qamode) {
    const char* result = Tcl_GetStringResult(interp);
    if (!*result) {
      // A command that failed without a result: name it through the error trace.
      const char* info = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
      result = info ? info : "";
      while (*result == '\n') ++result;
    }
    end_qa_mode(result);
  }
  return status;
}

void end_qa_mode(const char* message) {
  print_error("QA MODE ERROR: %s\n", message);
  console_restore_terminal();
  fflush(nullptr);
  _exit(13);
}

int tcleval(Tcl_Interp* interp, const char* line) {
  std::string filename;
  int status;
  const int source = source_command_file(interp, line, filename);
  if (source == 1) {
    status = tclfileeval(interp, filename);
  } else if (source == -1) {
    status = TCL_ERROR;
    print_result_line(interp);
  } else {
    status = Tcl_Eval(interp, line);
    if (!exit_requested()) print_result_line(interp);
  }
  remove_private_temp_folder();
  return finish_console_status(interp, status);
}

int tclsourceeval(Tcl_Interp* interp, const std::string& filename) {
  return finish_console_status(interp, tclfileeval(interp, filename));
}

int tclwrapeval(const char* command) { return tclwrapeval(tclinterp, Tcl_NewStringObj(command, -1)); }

int tclwrapeval(Tcl_Interp* interp, Tcl_Obj* command) {
  Tcl_IncrRefCount(command);
  const int status = Tcl_EvalObjEx(interp, command, TCL_EVAL_GLOBAL);
  Tcl_DecrRefCount(command);
  print_result_line(interp);
  return status == TCL_OK ? 1 : 0;
}

int tclappinit(Tcl_Interp* interp) {
  tclregistercommands(interp);
  return TCL_OK;
}

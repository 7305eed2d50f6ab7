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

void print_command_result(Tcl_Interp* interp, int status) {
  if (status == TCL_ERROR && result_is_printed_error_line(interp)) return;
  print_result_line(interp);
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

// The trace of the failure just returned: the message and where it came from (the failing
// command, the procedures, the file line). Taken from the interpreter's return options, not from
// the errorInfo variable, which a failure outside any command (a file that cannot be read) leaves
// as the previous failure set it. Without a message of its own (a command that said why in its
// ERROR line), the trace starts at the command.
static std::string error_trace(Tcl_Interp* interp, int status) {
  const bool printed = result_is_printed_error_line(interp);
  const std::string message = Tcl_GetStringResult(interp);
  Tcl_Obj* options = Tcl_GetReturnOptions(interp, status);
  Tcl_IncrRefCount(options);
  Tcl_Obj* key = Tcl_NewStringObj("-errorinfo", -1);
  Tcl_IncrRefCount(key);
  Tcl_Obj* info = nullptr;
  std::string trace = Tcl_DictObjGet(nullptr, options, key, &info) == TCL_OK && info ? Tcl_GetString(info) : message;
  Tcl_DecrRefCount(key);
  Tcl_DecrRefCount(options);
  if (printed && trace.compare(0, message.size(), message) == 0) trace.erase(0, message.size());
  trace.erase(0, trace.find_first_not_of('\n'));
  return trace;
}

static void print_error_trace(Tcl_Interp* interp, int status) { printf("%s\n", error_trace(interp, status).c_str()); }

int tclfileeval(Tcl_Interp* interp, const std::string& filename) {
  Tcl_ResetResult(interp);
  const int status = Tcl_EvalFile(interp, filename.c_str());
  if (exit_requested()) return status;
  // QA mode names the failure in its own last line and stops.
  if (status == TCL_ERROR && !qamode) print_error_trace(interp, status);
  else print_command_result(interp, status);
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
    // A command that failed without a result: name it through the error trace.
    const std::string result = *Tcl_GetStringResult(interp) ? std::string(Tcl_GetStringResult(interp))
                                                             : error_trace(interp, status);
    end_qa_mode(result.c_str());
  }
  return status;
}

void end_qa_mode(const char* message) {
  print_error("QA MODE ERROR: %s\n", message);
  console_restore_terminal();
  fflush(nullptr);
  remove_private_temp_folder();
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
    if (!exit_requested()) print_command_result(interp, status);
  }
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
  print_command_result(interp, status);
  return status == TCL_OK ? 1 : 0;
}

int tclappinit(Tcl_Interp* interp) {
  tclregistercommands(interp);
  return TCL_OK;
}

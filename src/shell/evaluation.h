// Evaluation of commands in the one interpreter: console lines and start-up scripts (tcleval),
// script files (tclfileeval) and the program's own commands used as an internal interface
// (tclwrapeval).
#pragma once

#include <tcl.h>

#include <string>

// A console line. A line whose only command is `source <file>` sources the file through
// tclfileeval (the name after substitution); any other line goes to the interpreter and a
// non-empty result is printed. On TCL_ERROR: an active log file is closed (the result is printed
// again on the terminal) and, in QA mode, "QA MODE ERROR: ..." ends the process with status 13.
int tcleval(Tcl_Interp* interp, const char* line);

// Sources a start-up script by name, with tcleval's handling of failures.
int tclsourceeval(Tcl_Interp* interp, const std::string& filename);

// Sources a file: a non-empty result is printed; on failure "ERROR: TCL Error for File ...".
int tclfileeval(Tcl_Interp* interp, const std::string& filename);

// Evaluates an internal command in tclinterp: 1 on TCL_OK, else 0. A non-empty result is printed
// (print_command_result).
int tclwrapeval(const char* command);
// The same in a given interpreter, for a command built as a Tcl object (a list keeps its words
// whole, whatever they hold). Internal commands run at global level, so they never see the
// variables of a procedure that happens to be running.
int tclwrapeval(Tcl_Interp* interp, Tcl_Obj* command);

// Prints the interpreter's result, when there is one, after an evaluation that returned `status`;
// a failure's result that is the ERROR line the command printed already is not printed again.
void print_command_result(Tcl_Interp* interp, int status);

// Registers every command into an interpreter; TCL_OK.
int tclappinit(Tcl_Interp* interp);

// The file name of a console line that is a source command: 1 and the name when the line's only
// command is `source` with one word after it (the word after variable, command and backslash
// substitution), 0 when the line is no such command, -1 when the substitution failed (the error
// is in the interpreter's result).
int source_command_file(Tcl_Interp* interp, const char* line, std::string& filename);

// The orderly end asked by `exit`/`quit`: once set, the console evaluates nothing more.
// QA mode's end at the first failure: "QA MODE ERROR: <message>" and exit status 13.
[[noreturn]] void end_qa_mode(const char* message);

void request_exit();
bool exit_requested();

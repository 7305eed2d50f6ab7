// The shell's own commands: outside viewers, the end of the program, version, thread limit,
// flow step, log file and temporary output directory.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tcl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "netlist/tables/flow_step.h"
#include "shell/build_revision.h"
#include "shell/command_registry.h"
#include "shell/console.h"
#include "shell/log_redirection.h"
#include "shell/messages.h"
#include "shell/resource_paths.h"
#include "shell/shell_commands.h"
#include "shell/shell_state.h"
#include "shell/switches.h"
#include "shell/temp_folder.h"

extern char** environ;

// Programs started without waiting, reaped once they have ended so that none stays a zombie.
static std::vector<pid_t> background_programs;

static void reap_background_programs() {
  for (size_t i = 0; i < background_programs.size();) {
    int status = 0;
    const pid_t r = waitpid(background_programs[i], &status, WNOHANG);
    if (r == 0 || (r < 0 && errno == EINTR)) {
      ++i;
      continue;
    }
    background_programs[i] = background_programs.back();
    background_programs.pop_back();
  }
}

int run_program(const std::vector<std::string>& words, const program_options& options) {
  reap_background_programs();
  std::vector<char*> argv;
  for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  // The environment without the variables the program must not see.
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) {
    bool keep = true;
    for (const std::string& name : options.unset)
      if (strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=') keep = false;
    if (keep) envp.push_back(*e);
  }
  envp.push_back(nullptr);
  // The program writes to the same descriptors: what was printed before comes first.
  fflush(stdout);
  fflush(stderr);
  // The program starts with no signal blocked: the process blocks some for its own threads.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!options.workdir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workdir.c_str());
  if (!options.output.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (err != 0) {
    print_error("ERROR: Cannot Run %s: %s!\n", argv[0], strerror(err));
    return -1;
  }
  if (!options.wait) {
    background_programs.push_back(pid);
    return 0;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// ls / less / more: the program, its fixed options, then the typed words as they are.
static int viewer_command(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], std::vector<std::string> words) {
  // The flags are the program's own: no switch of ours to check them against.
  CommandArgs args(interp, objc, objv, "?-flags? <filename>", SwitchCheck::none);
  if (!args.count_between(1, 3)) return TCL_ERROR;
  for (int i = 1; i < objc; ++i) words.emplace_back(args.word(i));
  // The program's own exit status is its business: only a program that never ran fails.
  return run_program(words) == -1 ? TCL_ERROR : TCL_OK;
}

static int lscommand(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return viewer_command(interp, objc, objv, {"ls", "--color=auto"});
}

static int lesscommand(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return viewer_command(interp, objc, objv, {"less", "-R", "-X"});
}

bool is_command_name_word(const char* word) {
  if (!*word) return false;
  for (const char* p = word; *p; ++p)
    if (!isalnum(static_cast<unsigned char>(*p)) && *p != '_') return false;
  return true;
}

static int mancommand(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<command>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  const char* name = args.word(1);
  // Only a command name selects a page: no path of the user's choosing reaches the viewer.
  const std::string page = is_command_name_word(name) ? find_resource(std::string("man/") + name + ".man.gz") : "";
  if (page.empty()) {
    print_error("ERROR: No Manual Entry for %s\n", name);
    return TCL_ERROR;
  }
  return run_program({"man", page}) == -1 ? TCL_ERROR : TCL_OK;
}

static int exitcommand(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!on_console_thread()) {
    printf("Thank you. Bye now.\n");
    fflush(stdout);
    quit_main_loop();
    return TCL_OK;
  }
  console_exit();
  // Unwinds every evaluation in progress, catch included: nothing after exit runs.
  Tcl_CancelEval(interp, nullptr, nullptr, TCL_CANCEL_UNWIND);
  return TCL_ERROR;
}

static int version_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  printf("Talvo Toolset Version: %s\n", talvo_revision);
  return TCL_OK;
}

static int report_commithash_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  Tcl_SetObjResult(interp, Tcl_NewStringObj(talvo_revision, -1));
  return TCL_OK;
}

static int report_maxthreads_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  print_info("INFO: Maximum Number of Threads is %d\n", maxthreads);
  return TCL_OK;
}

static int set_maxthreads_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<maxthreadsvalue>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  int value = 0;
  if (!args.int_at(1, value, "ERROR: TCL Error reading maxthreadsvalue.\n")) return TCL_ERROR;
  if (value < 1) {
    print_error("ERROR: maxthreads value must be greater than zero.\n");
    return TCL_ERROR;
  }
  print_info("INFO: Setting maxthreads to %d.\n", value);
  maxthreads = value;
  return TCL_OK;
}

static bool refuse_without_flow_steps() {
  if (currentvintegrationmode == 0) return false;
  print_error("ERROR: Selected Vertical Integration Mode: 2.5D/3D - No flow step exists\n");
  return true;
}

static void print_current_flowstep() {
  print_info("INFO: Current Flow Step is %s (%d).\n", flowstep_name(currentflowstep), currentflowstep);
}

static int report_flowstep_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (refuse_without_flow_steps()) return TCL_ERROR;
  print_current_flowstep();
  return TCL_OK;
}

static int set_flowstep_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<flowstep index>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (refuse_without_flow_steps()) return TCL_ERROR;
  int step = 0;
  if (!args.int_at(1, step, "ERROR: TCL Error reading flowstep index.\n")) return TCL_ERROR;
  if (step < 0 || step >= FLOWSTEPNUM) {
    print_error("ERROR: Flowstep index must be between 0 and %d.\n", FLOWSTEPNUM - 1);
    return TCL_ERROR;
  }
  currentflowstep = step;
  defcomponents = sdfnets = 0;
  print_current_flowstep();
  return TCL_OK;
}

static int log_output_to_file_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<filename> ?-append?");
  if (!args.count_between(2, 3)) return TCL_ERROR;
  if (args.word(1)[0] == '-') {
    args.usage();
    return TCL_ERROR;
  }
  const char* mode = objc == 3 && strcmp(args.word(2), "-append") == 0 ? "a" : "w";
  switch (redirect_to_file(args.word(1), mode)) {
    case REDIRECT_OK:
      return TCL_OK;
    case REDIRECT_ALREADY_ACTIVE:
      print_error("ERROR: Log Output File is Already Activated!\n");
      return TCL_ERROR;
    case REDIRECT_OPEN_FAILED:
      print_error("ERROR: Unable to Open File %s!\n", args.word(1));
      return TCL_ERROR;
    default:
      print_error("ERROR: Redirection failed\n");
      return TCL_ERROR;
  }
}

static int close_log_output_file_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  const int rc = close_redirection();
  if (rc == LOG_NOT_ACTIVE) print_error("ERROR: Log Output File is Not Activated!\n");
  return rc == LOG_CLOSED ? TCL_OK : TCL_ERROR;  // a log that lost output has said so
}

static int report_tempoutputdirectory_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  print_info("INFO: Temporary Output Directory currently set as %s.\n", temp_output_directory().c_str());
  return TCL_OK;
}

static int set_tempoutputdirectory_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<custom directory>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (args.word(1)[0] == '-') {
    args.usage();
    return TCL_ERROR;
  }
  std::string name = args.word(1);
  // An empty name is no folder: with the slash added it would make the filesystem root the
  // folder for every later file.
  if (name.empty()) {
    print_error("ERROR: Directory %s produces System Error: %s!\n", name.c_str(), strerror(ENOENT));
    return TCL_ERROR;
  }
  if (name.back() != '/') name += '/';
  struct stat st {};
  if (mkdir(name.c_str(), 0775) != 0 && errno != EEXIST) {
    print_error("ERROR: Directory %s produces System Error: %s!\n", name.c_str(), strerror(errno));
    return TCL_ERROR;
  }
  // What exists already must be a folder (the trailing slash makes stat say so of a file).
  const int why = stat(name.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  if (why != 0) {
    print_error("ERROR: Directory %s produces System Error: %s!\n", name.c_str(), strerror(why));
    return TCL_ERROR;
  }
  choose_temp_output_directory(name);
  print_info("INFO: Temporary Output Directory reset to %s.\n", temp_output_directory().c_str());
  return TCL_OK;
}

static const CommandRegistrar registrar({
    {"ls", lscommand},
    {"less", lesscommand},
    {"more", lesscommand},
    {"man", mancommand},
    {"exit", exitcommand},
    {"quit", exitcommand},
    {"version", version_TCL},
    {"report_commithash", report_commithash_TCL},
    {"report_maxthreads", report_maxthreads_TCL},
    {"set_maxthreads", set_maxthreads_TCL},
    {"report_flowstep", report_flowstep_TCL},
    {"set_flowstep", set_flowstep_TCL},
    {"log_output_to_file", log_output_to_file_TCL},
    {"close_log_output_file", close_log_output_file_TCL},
    {"report_tempoutputdirectory", report_tempoutputdirectory_TCL},
    {"set_tempoutputdirectory", set_tempoutputdirectory_TCL},
});

// Replay scripts of the floorplan and the placement: Tcl scripts made of the program's own
// commands that, sourced in a fresh session after the design is loaded, rebuild the floorplan,
// the blockages, the fixed and don't-cluster components, the top-level pins, the component
// placement or the row contents. Each opens with the generated-file banner. Every name is written as one Tcl word, so that bus
// bits, escaped identifiers and names with Tcl's special characters come back unchanged and
// run nothing.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// A string as one element of a Tcl list (quoted or braced as Tcl needs).
std::string tcl_list_element(const std::string& text);
// Strings as a Tcl list, each read back as the one element it was.
std::string tcl_list(const std::vector<std::string>& words);
// A name as one Tcl word in braces, the way scripts for outside tools show names ("{u1/x}"); a
// name that braces cannot hold as it is (braces, backslashes) gets the list quoting instead.
std::string tcl_braced_word(const std::string& name);
// Names as one braced Tcl word that reads back as the list of them; `pad` puts a blank inside
// each brace ("{ a b }").
std::string tcl_braced_list(const std::vector<std::string>& words, bool pad = false);
// Writes a script through `body`, whole or not at all; 0, or -1 after "ERROR: Unable to create
// file %s, to %s." (the file and what it was for) or the ERROR line of a refused write.
int write_script(const std::string& file, const char* purpose, const std::function<void(FILE*)>& body);
// The same for a writer whose body may refuse (false: it printed why), which leaves no file; a
// file that cannot be created is reported as "WARNING: Unable to create file %s, to %s." or,
// with `warn` false, as the ERROR line above.
int write_script_or_warn(const std::string& file, const char* purpose, const std::function<bool(FILE*)>& body,
                         bool warn = true);
// The WARNING line (without its line end) of the last write_script_or_warn on this thread whose
// file could not be created; "" when that call's file opened. A command whose writer only warns
// makes its Tcl result of it.
const std::string& unwritable_file_warning();
// The port name as the commands take it: a bus bit "d|7" as "d[7]".
std::string port_command_name(const std::string& stored);

// 0, or -1 after the writer's ERROR when the file cannot be written.
int savefixedcomponentsplacementtcl(const std::string& file, int step);
int saveplacementblockagestcl(const std::string& file, int step);
int savetopleveliopintcl(const std::string& file, int step);
// Every placed component that is not fixed, at its stored corner.
int savecomponentsplacementtcl(const std::string& file, int step);
int savedontclustercomponentstcl(const std::string& file, int step);
// The components of every row, in row order and along each row.
int saverowcontentstcl(const std::string& file, int step);
int savefloorplantcl(const std::string& file, int step);

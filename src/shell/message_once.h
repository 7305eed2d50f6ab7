// The messages of one command run: warnings said once per console command, whatever number of
// walks of that command meet their object, and repeated warnings counted instead of printed.
#pragma once

#include <string>

// A warning about one object that several walks of one command meet again (a floating pin is
// found by the levelisation, the clock, arrival and required-time walks and the load sums):
// within a console command (and the commands it runs) it is printed for the first walk that
// meets `key` only. Outside any command every call prints.
void print_warning_once(const std::string& key, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The command dispatcher brackets every command with these; the outermost one starts a fresh
// run. Within a run, a warning (a message of whole lines that begins with "WARNING", through any
// of the message helpers, from any thread) whose text was printed before is counted instead;
// when the outermost command ends, each counted text is printed once more with
// " (repeated N times)" after it (N the occurrences after the first, in thousands; "1 time"),
// in the order of their first lines. ERROR and other lines are always printed.
void begin_command_messages();
void end_command_messages();
// Prints the counts so far and starts the count again, the run going on: the output is about to
// move (a log file opens or closes), and each destination that got a warning gets its count.
void report_repeated_warnings();

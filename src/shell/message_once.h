// Warnings said once per console command, whatever number of walks of that command meet their
// object.
#pragma once

#include <string>

// A warning about one object that several walks of one command meet again (a floating pin is
// found by the levelisation, the clock, arrival and required-time walks and the load sums):
// within a console command (and the commands it runs) it is printed for the first walk that
// meets `key` only. Outside any command every call prints.
void print_warning_once(const std::string& key, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The command dispatcher brackets every command with these; the outermost one starts a fresh
// set of keys.
void begin_command_messages();
void end_command_messages();

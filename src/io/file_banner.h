// The banner that opens every script and report file the system writes.
#pragma once

#include <cstdio>

// Six lines: a rule of 63 '#', the generator with its version, the operating system and
// host, the date and time, the top module of the flow step, and the rule again.
void savetclheader(FILE* f, int step);

// Four lines after the banner: core utilisation, core size and aspect ratio, core offsets in
// the die, and a rule of 63 '#'.
void savecoresummaryheader(FILE* f, int step);

// The switches that every SPICE deck command reads the same way.
#pragma once

#include <string>
#include <vector>

#include "shell/switches.h"
#include "timing/interconnect/decks/spice_decks.h"

// The elements of a list switch (none when absent); false (after the usage) for a list that does
// not parse.
bool spice_deck_list_words(const CommandArgs& args, const char* sw, std::vector<std::string>& out);
// Reads every file of -setupsubcircuit into the subcircuit table; false after its error.
bool spice_deck_read_subcircuits(const CommandArgs& args, spice_deck_tables& tables, std::vector<std::string>& files);
// The files a deck includes: the -setupsubcircuit files (read as above), then the -include ones.
bool spice_deck_include_files(const CommandArgs& args, spice_deck_tables& tables, std::vector<std::string>& files);
// -output, -powernet and -groundnet, each required.
bool spice_deck_names(const CommandArgs& args, std::string& output, std::string& power, std::string& ground);

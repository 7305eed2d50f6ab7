// The SAIF reader: switching activity of backward SAIF files (a fixed subset: the full header in
// order, then a flat list of instances, each with its path and one NET or one PORT list) put onto
// the component pins of a flow step. It traces everything it reads on standard output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "netlist/tables/keyed_table.h"

// Kept from the last file read.
extern uint64_t totalsaifsimulationduration;  // DURATION in ns, truncated (never 0 once a file is read)
extern int currentsaiftimescale;              // power-of-ten exponent of the time unit, in seconds
extern char saifhierarchydivider;

// Parses SAIF text onto the power tables of `step` (made when absent). 0 read whole; 1 after a
// syntax error or a refused value (entries stored before stay annotated).
int read_saif_text(std::string_view text, int step);
// "Parsing SAIF file: %s \n", the read, "SAIF In Complete.". 0 read whole; 1 after a syntax error
// or a refused value; -1 after "ERROR: Unable to Open File %s.\n".
int load_saif_file(const std::string& path, int step);

// Stores the activity and probabilities of one component pin: 1, or -1 after its message.
int insert_gatepin_saifinfo(hashref gatepin, double TC, double TG, int step, double T0, double T1, double TX);

// "Dumping SAIF information:" and every input and output pin's activity: 1, or -1 after the red
// line when the step has no power tables.
int dump_saif_information(int step);

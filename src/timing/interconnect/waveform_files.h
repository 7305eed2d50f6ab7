// Sampled waveforms written as text: the banner, the node's name, one "time value" line per
// point.
#pragma once

#include <string>

// 0 when written, -1 after "WARNING: Unable to create file %s, to Save Voltage, Time Pairs List."
int savevoltagestimepairslist(const std::string& path, const std::string& nodename, const double* values,
                              const double* times, int n, int step);

// A file name part made of a gatepin or node name: '/' becomes '#', every character other
// than letters, digits and "_.#-" becomes '_', so that the name stays one file in one directory.
std::string file_name_part(const std::string& name);

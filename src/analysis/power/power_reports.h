// The power listings: fixed-width column tables of modules, components and pin probabilities on
// standard output. Figures are printed in watts. The number format is shared, as one output
// stream's would be: once a power row has switched it to scientific notation, probability rows
// print in it too.
#pragma once

#include <string>

void column_format_report_powermodulehash_header();
void column_format_report_powermodulehash(const std::string& module, int digits, double leakage, double switching,
                                          double internal);
void column_format_report_powermodulehash_tail();
void column_format_report_powercomponenthash_header();
void column_format_report_powercomponenthash(const std::string& component, const std::string& libcell, int digits,
                                             double leakage, double switching, double internal);
void column_format_report_powercomponenthash_tail();
void column_format_report_probabilities_header();
void column_format_report_probabilities(const std::string& component, const std::string& libpin, int digits,
                                        double p1, double p0);
void column_format_report_probabilities_tail();

// The module (component) table of the step: 1, or -1 after the red line without power tables.
int dump_powermodulehash(int step, int digits);
int dump_powercomponenthash(int step, int digits);
// The probability table of every input and output pin of every component of the step.
void dump_powercomponenthash_probabilities(int step, int digits);

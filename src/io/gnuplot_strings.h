// Text that the program writes into gnuplot scripts: file names and labels go in single quotes,
// the one form gnuplot takes literally (it runs a backquoted command and expands escapes in
// double quotes, and reads "@name" as a macro outside quotes).
#pragma once

#include <string>

// `text` as a gnuplot single-quoted string, its quotes included, each quote inside doubled;
// false (after "ERROR: ... cannot be written into a gnuplot script.") for a text with a line
// end or another control character, which ends a gnuplot command and cannot be quoted.
bool gnuplot_quoted(const std::string& text, std::string& quoted);

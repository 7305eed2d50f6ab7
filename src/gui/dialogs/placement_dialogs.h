// The placement and legalisation runs of the Placement and Legalisation menus: the top-level
// I/O pin placement, the placement set-up dialog and the three legalisation dialogs. Each tests
// its guards (a red line and an error box), asks for its parameters where it has a dialog, and
// runs the console commands' engines on the console thread.
#pragma once

#include <string>
#include <vector>

void ioplacementrunaction();
void placementsetupaction();
void legalisecomponentsaction();
void legaliseRHcomponentsaction();
void legaliseclustersBBsaction();

// The scan-pin names of the set-up dialog's entry: split at blanks, BEL and commas, empty
// pieces dropped.
std::vector<std::string> split_scanpin_entry(const std::string& text);

// The import wizard: a five-page assistant that gathers a whole flow's files (the LEF files of
// every step, the synthesis STA report and SDF, and per physical step an SDF, a DEF and an STA
// report), counts what they hold as the pages are left, and loads them all on Apply. The
// handlers of its choosers and pages are bodies the tests call with the chosen paths.
#pragma once

#include <string>
#include <vector>

// The menu action: opens the wizard (after the clear-everything question when data exist).
void importaction();
// True while the wizard is open.
bool import_wizard_open();

// The kinds of a step's files.
enum wizard_file_kind { WIZARD_SDF = 0, WIZARD_DEF = 1, WIZARD_STA = 2 };
// A chooser's file: recorded for the step when it opens for reading (a DEF file completes the
// physical page); else the console line and the box, and the name emptied. 0 or -1.
int wizardfileselected(int kind, int step, const std::string& path);
// The LEF selection of page 2, replacing any earlier one: counted at once. 0 or -1 after the
// console line and the box.
int wizardlefselection(const std::vector<std::string>& paths);
// The preparation of a page about to be shown (pages 2 and 4 count what was chosen).
void wizardprepare(int page);
// Apply: loads everything chosen. Close: forgets the choices and closes the wizard.
void wizardapply();
void wizardclose();

// Filler cells of a spreading run with filler inflation: extra movable rectangles that take up
// the free area between the core utilisation and the target bin utilisation, laid out on a
// square spiral around the core centre. They stay after the run so that the views show them.
#pragma once

#include <string>
#include <vector>

struct fillers_record {
  std::string name;  // the filler's index in decimal
  double x = 0, y = 0;  // lower-left corner
  double width = 0, height = 0;
};

extern std::vector<fillers_record> fillers;
// The size the fillers were made with (mode 0 lays them out again with it).
extern double fillerwidth, fillerheight;

// Mode 1 creates the fillers from the sorted object sizes of the run (n values each); mode 0 lays
// the existing ones out again. 0 when none can be made (after the ERROR line).
int KW2_setup_placement_fillers(const std::vector<double>& sortedwidths, const std::vector<double>& sortedheights,
                                int mode, int step);
void clear_placement_fillers();
// Pulls every filler back inside the core.
void move_placement_fillers_in_corearea(int step);
// The filler positions into a file; a WARNING when it cannot be made.
void dump_placement_fillers(const std::string& path);

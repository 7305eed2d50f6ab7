// Greedy upsizing of the cells of the worst setup path (clocked designs) or of the critical
// cycle of the event graph (asynchronous designs), heaviest Cout/Cin first, until the worst
// slack or the period stops improving or a limit is reached; each run ends with a summary and
// the list of the moves it kept. Both drive the rest of the system through its own commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// No limit on the pins tried.
constexpr uint64_t OPTIMISATION_NO_LIMIT = ~uint64_t(0);

void optimise_critical_path(uint64_t maxiterations, int step);
// `targetperiod` 0: none; `maxcoreutilisation` in percent.
void optimise_critical_cycle(uint64_t maxiterations, int step, float targetperiod, float maxcoreutilisation);

// The change of a starting figure in percent, (start - post) / start x 100, as "(%.2lf%%)";
// "(n/a)" when the start is 0.
std::string percentage_change(double start, double post);
// successful / tried x 100 as "(%.2lf%%)"; "(n/a)" when nothing was tried.
std::string success_percentage(uint64_t successful, uint64_t tried);

// One kept upsizing, for the moves table.
struct optimisation_move {
  std::string component, previouscell, newcell;
  double before = 0.0, after = 0.0;  // slack before and after (paths); the period in `after` (cycles)
};
// The moves table: `cycles` selects the period column instead of the slack change.
void dump_optimisation_moves(const std::vector<optimisation_move>& moves, bool cycles);

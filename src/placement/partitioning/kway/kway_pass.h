// The k-way Fiduccia-Mattheyses refinement of the partitioning level: iterations of tentative
// moves from the gain heap under the area-ratio band, the best prefix of each iteration's log
// committed, and the mlpartitions rebuilt from the result.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Refines the mlpartitions over the first n considered mlobjects (level indices), moving only
// the first movablecount movable ones. The final cut size, -1 on a failure; the committed
// largest over smallest partition area goes to arearatio.
int64_t mlobjectskwaypartition(std::vector<uint64_t>& considered, uint64_t n, std::vector<uint64_t>& movable,
                               uint64_t movablecount, int verbose, double& arearatio, double R, double T,
                               int performance, int fs);

// 1 when moving an area a from partition `from` to `to` keeps the ratio no farther from the band
// [R - T, R + T] than the current max / min; the ratio it would give goes to `ratio`.
int evaluate_kwaypart_FM_tentative_move(int from, int to, std::vector<double>& areas, double& ratio, int fs, double a,
                                        double R, double T, double minimum, double maximum);

// Every mlobject back in the partition committed at the start of the iteration, unlocked, and
// the gains counted afresh (a replay of the log's best prefix starts there); 0 on a failed count.
int restart_kwaypartition_from_committed_partitions(uint64_t& cutsize, int fs);

// Brings the k-way list to the log's best prefix: undoing from the end (direction 1) or replaying
// from the start (direction 0, on freshly counted gains), then commits it. 1, or 0.
int perform_actual_mlobjects_kwaypartitionlog_swaps(uint64_t best, int direction, int64_t bestindex,
                                                    uint64_t& cutsize, std::vector<double>& expected, int fs);

// Rebuilds the mlpartitions' members, areas, boxes and a fresh lookup from the k-way list. 1.
int update_mlpartitions_kway_partitioning(int fs);

// The rebuild shared with the area balance: members, areas and boxes from the k-way list, and the
// lookup entries of the considered mlobjects (the lookup arrays made afresh first when `fresh`;
// only those of `moved` when given, the others being current already). With `only`, just the
// mlpartitions it marks: the others must hold their members in level order already, as a
// rebuild leaves them, for the result to be the whole rebuild's.
void rebuild_mlpartitions_from_kwaypartlist(bool fresh, int fs, const std::vector<uint64_t>* moved = nullptr,
                                            const std::vector<char>* only = nullptr);

// Distance of a ratio from the band [R - T, R + T]; 0 inside.
inline double kwaypart_band_distance(double x, double R, double T) {
  if (x <= R - T) return (R - T) - x;
  if (x >= R + T) return x - (R + T);
  return 0;
}

// The area test of tentative moves against one state of the partition areas (their current
// minimum and maximum), which holds for every node tried until a move is taken: the distance of
// the current ratio is taken once per state rather than once per node, most nodes being refused.
struct kwaypart_move_test {
  const double* areas;
  double minimum, maximum, R, T, current;
  bool allowempty;
  kwaypart_move_test(const double* a, double mn, double mx, double r, double t, bool empty)
      : areas(a), minimum(mn), maximum(mx), R(r), T(t), current(kwaypart_band_distance(mx / mn, r, t)),
        allowempty(empty) {}
  // The area of `from` after the move is that of `to` when both are one (moved out, then in).
  bool feasible(int from, int to, double a, double& ratio) const {
    const double out = areas[from] - a;
    const double in = from == to ? out + a : areas[to] + a;
    const double after = from == to ? in : out;
    double mn = minimum;
    bool refused = false;
    if (after < minimum) {
      if (std::fabs(after) < 1e-6) refused = !allowempty;
      else mn = after;
    }
    ratio = std::max(maximum, in) / mn;
    return !refused && kwaypart_band_distance(ratio, R, T) <= current;
  }
};

// The destinations no node can enter in the test's state, marked in `closed` (k entries): even
// the smallest movable area `amin` would carry their area, and so the ratio, past the band by
// more than now. The ratio only grows with the area moved (the destination's area grows, the
// minimum never rises, and an overdrawn source gives a negative ratio, farther from the band
// than the current one while that lies below R - T), and no node points to its own partition;
// so a node toward a closed destination is refused without reading its mlobject, as the full
// test would refuse it. Nothing is closed where these bounds do not hold.
void kwaypart_close_destinations(const kwaypart_move_test& test, const std::vector<double>& areas, double amin,
                                 std::vector<char>& closed);
// The sources no node can leave in the test's state, likewise: where empty partitions are not
// allowed, taking even `amin` out of them leaves the smallest area so low that the ratio is
// past the band by more than now (or, overdrawn, negative), whatever the destination gains.
void kwaypart_close_sources(const kwaypart_move_test& test, const std::vector<double>& areas, double amin,
                            std::vector<char>& closed);

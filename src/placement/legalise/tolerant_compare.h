// Comparisons of row and site positions that count values within a tolerance as equal, as the
// legalisers and the detailed placer measure them.
#pragma once

#include <cmath>

inline bool fgte(double a, double b, double tol) { return a > b || a == b || std::fabs(a - b) < tol; }
inline bool feq(double a, double b, double tol) { return a == b || std::fabs(a - b) < tol; }

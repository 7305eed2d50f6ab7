// Maps of uniform values in [-1, 1), the same for a seed, for the density solvers' tests.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

inline std::vector<double> random_map(uint64_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> d(-1, 1);
  std::vector<double> v(n);
  for (double& x : v) x = d(gen);
  return v;
}

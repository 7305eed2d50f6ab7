// Shared helpers of the netlist database tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/keyed_table.h"

// Runs f and returns what it printed on standard output.
template <class F>
std::string captured(F&& f) {
  testing::internal::CaptureStdout();
  f();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// How often `part` stands in `text`, overlapping places included.
inline size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// k names that fall into one bucket of a table of n buckets, built from a prefix.
inline std::vector<std::string> same_bucket_names(const std::string& prefix, uint64_t n, size_t k) {
  std::vector<std::string> out;
  const uint64_t want = hashstring(prefix + "0", n);
  for (int i = 0; out.size() < k; ++i) {
    std::string name = prefix + std::to_string(i);
    if (hashstring(name, n) == want) out.push_back(name);
  }
  return out;
}

// Every database test starts from the start-up defaults.
class NetlistDb : public ::testing::Test {
 protected:
  void SetUp() override { clearstructs(); }
  void TearDown() override { clearstructs(); }
};

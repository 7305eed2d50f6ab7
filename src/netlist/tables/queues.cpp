#include "netlist/tables/queues.h"

#include <cmath>

namespace {
template <class T, class F>
void dump_queue(const std::vector<T>& q, F&& print_one) {
  printf("Dumping Queue:\n");
  if (q.empty()) {
    printf("-\n");
    return;
  }
  for (size_t i = 0; i < q.size(); ++i) print_one(q[i], i + 1 == q.size());
}
}  // namespace

void dump_ul_queue(const std::vector<uint64_t>& q) {
  dump_queue(q, [](uint64_t v, bool last) { printf(last ? "%lu\n" : "%lu, ", (unsigned long)v); });
}
void dump_int_queue(const std::vector<int>& q) {
  dump_queue(q, [](int v, bool last) { printf(last ? "%d\n" : "%d, ", v); });
}
void dump_char_queue(const std::vector<char>& q) {
  dump_queue(q, [](char v, bool last) { printf(last ? "%c\n" : "%c, ", v); });
}
void dump_string_queue(const std::vector<std::string>& q) {
  dump_queue(q, [](const std::string& v, bool last) { printf(last ? "%s\n" : "%s, ", v.c_str()); });
}

int double_queue_insert_sort(std::vector<double>& keys, std::vector<uint64_t>& indices, uint64_t index, double key) {
  if (keys.size() != indices.size()) {
    print_plain("ERROR: queue, indexqueue inconsistency! Cannot insert sort item.\n");
    return -1;
  }
  size_t i = 0;
  while (i < keys.size() && !(key > keys[i])) ++i;
  keys.insert(keys.begin() + long(i), key);
  indices.insert(indices.begin() + long(i), index);
  return 0;
}

int fgte(double a, double b, double tolerance) {
  if (a > b || a == b) return 1;
  return std::fabs(a - b) < tolerance ? 1 : 0;
}

int feq(double a, double b, double tolerance) {
  if (a == b) return 1;
  return std::fabs(a - b) < tolerance ? 1 : 0;
}

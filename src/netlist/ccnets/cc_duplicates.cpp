#include "netlist/ccnets/cc_duplicates.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/tables/library_tables.h"

void init_cclisthash(cclisthash& table, uint64_t n) { table.build(n, BucketDiscipline::Dynamic, 2); }

namespace {

// Keeps the first occurrence of every name. `name_of(i)` writes entry i's name into the
// buffer; `type_of(i)` its entry type (port lists keep an entry whose name is met with
// another type, after the DEBUG line).
template <class Name, class Type>
std::vector<size_t> first_occurrences(size_t n, Name name_of, Type type_of, const char* debugline) {
  cclisthash names;
  init_cclisthash(names, n);
  std::vector<size_t> keep;
  keep.reserve(n);
  std::string name;
  name.reserve(2048);
  for (size_t i = 0; i < n; ++i) {
    name_of(i, name);
    hashref r;
    const InsertStatus st = names.insert(name, r, true);
    if (st == InsertStatus::Duplicate) {
      if (!debugline || type_of(names[r]) == type_of(i)) continue;
      printf("%s\n", debugline);
      names.insert(name, r, false);
    }
    names[r] = i;
    keep.push_back(i);
  }
  return keep;
}

template <class List>
void keep_entries(List& list, const std::vector<size_t>& keep) {
  if (keep.size() == list.size()) return;
  List kept;
  kept.reserve(keep.size());
  for (size_t i : keep) kept.push_back(list[i]);
  list.swap(kept);
}

}  // namespace

void remove_cccomponenthash_connected_components_duplicates(hashref component, int step) {
  if (!cccomponenthash[step]) return;
  hashref_list& list = (*cccomponenthash[step])[component].cc;
  const auto& components = design[step].components;
  // Every extraction cleans thousands of these lists, and without a type to tell entries
  // apart the names alone decide: the names themselves are sorted (ties by position), so the
  // first position of every name is found without a table or a copy of any name.
  std::vector<std::pair<std::string_view, size_t>> names;
  names.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) names.emplace_back(components.name(list[i]), i);
  std::sort(names.begin(), names.end());
  std::vector<char> first(list.size(), 0);
  for (size_t k = 0; k < names.size(); ++k)
    if (k == 0 || names[k].first != names[k - 1].first) first[names[k].second] = 1;
  std::vector<size_t> keep;
  keep.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i)
    if (first[i]) keep.push_back(i);
  keep_entries(list.items, keep);
}

void remove_moduleportscc_connected_components_duplicates(uint64_t port, int step) {
  if (!moduleportscc[step] || port >= moduleportscc[step]->size()) return;
  std::vector<ccport_entry>& list = (*moduleportscc[step])[port].cc;
  const DesignStep& d = design[step];
  const std::vector<size_t> keep = first_occurrences(
      list.size(),
      [&](size_t i, std::string& name) {
        name = list[i].type == CC_ENTRY_COMPONENT ? d.components.name(list[i].ref) : d.gatepins.name(list[i].ref);
      },
      [&](size_t i) { return list[i].type; }, "DEBUG: Same name, different concomponenttype exists!");
  keep_entries(list, keep);
}

void remove_moduleportsccp_connected_components_duplicates(uint64_t port, int step) {
  if (!moduleportsccp[step] || port >= moduleportsccp[step]->size()) return;
  std::vector<ccportp_entry>& list = (*moduleportsccp[step])[port].cc;
  const DesignStep& d = design[step];
  const std::vector<size_t> keep = first_occurrences(
      list.size(),
      [&](size_t i, std::string& name) {
        const ccportp_entry& e = list[i];
        if (e.type != CC_ENTRY_COMPONENT) {
          name = d.gatepins.name(e.ref);
          return;
        }
        // A component is named with the pin it touches the net through.
        name = d.components.name(e.ref);
        name += "/";
        const hashref lc = d.components[e.ref].libcell;
        const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
        if (cell && e.libpin >= 0 && size_t(e.libpin) < cell->pins.size()) name += cell->pins[size_t(e.libpin)].name;
      },
      [&](size_t i) { return list[i].type; }, "DEBUG: Same name, different concomponenttype  exists!");
  keep_entries(list, keep);
}

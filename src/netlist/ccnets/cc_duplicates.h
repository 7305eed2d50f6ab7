// Duplicate removal of CC lists. Insertions refuse duplicates only while a list is short;
// a longer list is cleaned once, after it is built: the first occurrence of every name stays,
// in order. Port lists, whose entries of one name may differ in type, go through a small
// name-keyed table made for that one list (the CC list hash).
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

// A CC list hash of n buckets (depth 2, grown by 2): name -> position of the entry that put
// the name there.
using cclisthash = KeyedTable<uint64_t>;
void init_cclisthash(cclisthash& table, uint64_t n);

void remove_cccomponenthash_connected_components_duplicates(hashref component, int step);
void remove_moduleportscc_connected_components_duplicates(uint64_t port, int step);
void remove_moduleportsccp_connected_components_duplicates(uint64_t port, int step);

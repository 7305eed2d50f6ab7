// Transitive connections: whether, and after how many cells, one component's pins reach
// another component through nets, module ports and cells. The walks keep one global set of
// gatepin visit marks and of component levels (the least level at which the current walk met
// each component), both reset through their touched-bucket lists.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

// Level of a component the current walk has not met.
constexpr uint64_t CC_LEVEL_NONE = ~uint64_t(0);

void init_vgatepinhash_lcomponenthash(int step);
void reinit_vgatepinhash_lcomponenthash(int step);
void clear_vgatepinhash_lcomponenthash();
void modified_vgatepinhash(uint64_t bucket);
void modified_lcomponenthash(uint64_t bucket);

// 1 when a walk from one of the source's input or output pins reaches an input pin of the
// destination, 0 when none does, -1 on an error (and none reached it). level receives the
// least level at which a walk met the destination (CC_LEVEL_NONE when none did). Options
// (1 = on): ffstop, flip-flops are not passed through; modulelocal, connections stay within
// a gatepin's module and module ports are not crossed; netonly, cells are not passed
// through; insert, every component met joins the source's CC list.
int check_component_transitive_connection(hashref source, hashref destination, int ffstop, int modulelocal,
                                          int netonly, int insert, uint64_t& level, int step);
// One walk from gatepin g at `level`: 1 reached the destination, 0 not, -1 an error.
int gatepin_traverse_to_component(hashref source, hashref gatepin, hashref destination, int ffstop,
                                  int modulelocal, int netonly, int insert, uint64_t level, int step);

// The check over every ordered pair of distinct components, insert off.
void dump_component_transitive_connections(int ffstop, int modulelocal, int netonly, int step);
void dump_lcomponenthash(int step);
void dump_vgatepinhashmod_lcomponenthashmod();
// The level the last walks gave a component (CC_LEVEL_NONE without tables).
uint64_t lcomponent_level(hashref component);

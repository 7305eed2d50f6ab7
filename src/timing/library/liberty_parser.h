// Liberty grammar: one pass over one Liberty file, storing what the pass is responsible for.
//
// The loader runs every file twice: pass 1 creates cells, pins, units, thresholds,
// templates, wire loads and sequential groups; pass 2 stores operating conditions, pin
// values, functions, timing groups with their tables, current vectors and leakage values.
// The parse state is global: one parse at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "netlist/tables/keyed_table.h"

extern int libparserpass;        // 1 or 2
extern int incrementalparsing;   // 1 when libhash existed before the corner's files were parsed
extern int componentfound;       // 1 once a cell group has been entered
extern uint64_t lh;              // current cell (bucket)
extern int ld;                   // current cell (slot)
extern int pinindex;             // current pin, -1 when none
extern int skiptokenstoring;     // 1 while index and value lists must not be stored
extern int lib_parser_test;      // 1 inside a test_cell group
extern int LUTindex;             // position inside a current vector's list
extern int lib_parser_error;     // 1 after an error that fails the load
extern int lib_parser_debug_flag;

// User-defined attributes of the file being parsed (quotes removed).
extern std::vector<std::string> definedattributes, definedgroupnames, definedattributetypes;

void define_attribute(std::string_view name, std::string_view group, std::string_view type);
// 1 when the name was defined; else prints "ERROR: Unexpected string ..." and returns 0.
int check_attribute_exists(std::string_view name);
void clear_attributes();
void print_unsupported_attribute(const char* name);

// Parses one whole Liberty text. 0 when the library group was read completely, 1 when the
// parse was abandoned. `lib_parser_error` tells whether the load must fail.
int liberty_parse_buffer(std::string_view text);

// Liberty pins of LEF cells that their LEF macro lacks: noted by the grammar as it adds them,
// reported as one warning per cell (its missing pins and its LEF pins) once the whole library
// has loaded, or forgotten when the load fails.
void note_pin_missing_from_lef(hashref cell, const std::string& pin);
void report_pins_missing_from_lef();
void forget_pins_missing_from_lef();

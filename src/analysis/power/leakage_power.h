// Leakage power: the library's leakage data, handed over by the Liberty reader while it reads
// (the leakage power unit, each cell's cell_leakage_power and its leakage_power groups), and
// the leakage of the components and modules of a flow step computed from them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "netlist/tables/keyed_table.h"

// Power-of-ten exponent of watts of the library leakage power unit; 0 until a library gives one.
extern int leakagepowerunit;

// "1nW" -> -9, "100nW" -> -7, "1mW" -> -3; a text without a prefix letter (m, u, n, p, f, a) or
// without a leading 1 is reported and leaves the exponent.
void insert_leakage_power_unit(const std::string& text);
// The cell's cell_leakage_power at the corner being loaded, as read (leakage power unit).
void insert_default_cell_leakage_power(uint64_t bucket, int slot, double value);
// Appends one (condition, value) entry to the cell's leakage list at the corner being loaded.
void allocate_leakage_power_array(uint64_t bucket, int slot);
void insert_leakage_power_when(uint64_t bucket, int slot, const std::string& text);
void insert_leakage_power_value(uint64_t bucket, int slot, double value);
// The unit text of leakagepowerunit and a line end ("1nW\n").
void dump_leakage_power_unit(FILE* out = stdout);
// A value in the leakage power unit, in picowatts.
double adjust_leakage_power(double value);

// Gives every component of the step the cell_leakage_power of its cell at the corner and sums
// them into their modules (I/O pin stand-ins have none and are skipped). Component and module
// figures start from 0. A component whose cell has no leakage prints its red line and adds
// nothing; *missing counts them. The total, or -1.0 after the red line when the step has no
// power tables. The caller checks that a timing library is loaded.
double calculate_total_leakage_power(int corner, int step, uint64_t* missing = nullptr);
// Sets one module's leakage to the sum over the components of its own component list: 1, or
// -1 after the red line (unused module slot, no power tables).
int update_module_leakage_power(hashref module, int step);

// The library's leakage data, handed over by the Liberty reader while it reads: the leakage
// power unit, each cell's cell_leakage_power and its leakage_power groups.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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

// The unit text of an exponent: "1pW", "100uW", "10W"; "1e-21W" outside the prefixes a to M.
std::string power_unit_text(int exponent);

// Leakage power from the timing library: the library's leakage power unit and each cell's
// leakage values at the corner being loaded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Power-of-ten exponent of the library leakage power unit (watts).
extern int leakagepowerunit;

// "1nW" -> -9, "100nW" -> -7; an unknown prefix is reported and leaves the exponent.
void insert_leakage_power_unit(const std::string& text);
// The cell's leakage power at the corner being loaded, in picowatts.
void insert_default_cell_leakage_power(uint64_t bucket, int slot, double value);
// Appends one (condition, value) entry to the cell's leakage list at the corner being loaded.
void allocate_leakage_power_array(uint64_t bucket, int slot);
void insert_leakage_power_when(uint64_t bucket, int slot, const std::string& text);
void insert_leakage_power_value(uint64_t bucket, int slot, double value);
// "%dW\n" or "%d%cW\n".
void dump_leakage_power_unit(FILE* out = stdout);

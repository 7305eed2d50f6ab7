#include "timing/library/leakage_library.h"

#include <cmath>
#include <cstdlib>

#include "shell/messages.h"
#include "timing/library/timing_library.h"

int leakagepowerunit = 0;

void insert_leakage_power_unit(const std::string& text) {
  static const struct {
    char letter;
    int exponent;
  } prefixes[] = {{'m', -3}, {'u', -6}, {'n', -9}, {'p', -12}, {'f', -15}, {'a', -18}};
  // The first letter of the list that occurs decides, at its last occurrence.
  size_t at = std::string::npos;
  int exponent = 0;
  for (const auto& p : prefixes) {
    at = text.rfind(p.letter);
    if (at != std::string::npos) {
      exponent = p.exponent;
      break;
    }
  }
  const size_t one = at == std::string::npos ? std::string::npos : text.substr(0, at).find('1');
  if (one == std::string::npos) {
    print_error("ERROR: Leakage Power Unit %s not supported.\n", text.c_str());
    return;
  }
  const long n = std::strtol(text.c_str() + one, nullptr, 10);
  if (n > 0) exponent += int(std::floor(std::log10(double(n)) + 1e-9));
  leakagepowerunit = exponent;
}

static timinghash_cellcorner_record* loading_corner(uint64_t bucket, int slot) {
  return libcornerscount ? timing_cellcorner(bucket, slot, libcornerscount - 1) : nullptr;
}

void insert_default_cell_leakage_power(uint64_t bucket, int slot, double value) {
  if (auto* cc = loading_corner(bucket, slot)) cc->cellleakagepower = value;
}

void allocate_leakage_power_array(uint64_t bucket, int slot) {
  if (auto* cc = loading_corner(bucket, slot)) cc->leakage.emplace_back();
}

void insert_leakage_power_when(uint64_t bucket, int slot, const std::string& text) {
  auto* cc = loading_corner(bucket, slot);
  if (cc && !cc->leakage.empty()) cc->leakage.back().when = text;
}

void insert_leakage_power_value(uint64_t bucket, int slot, double value) {
  auto* cc = loading_corner(bucket, slot);
  if (cc && !cc->leakage.empty()) cc->leakage.back().value = value;
}

void dump_leakage_power_unit(FILE* out) { fprintf(out, "%s\n", power_unit_text(leakagepowerunit).c_str()); }

double adjust_leakage_power(double value) { return value * std::pow(10.0, leakagepowerunit + 12); }

std::string power_unit_text(int exponent) {
  if (exponent < -18 || exponent > 8) return formatted_text("1e%dW", exponent);
  return unit_text(exponent, 'W');
}

// The mlobjects of a level that partitioning takes (area above 0, large components left out on
// request), the statistics of a level over them, and the console table printer of the reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The taken level-relative indices, in level order, and their total area.
void get_level_mlobjects(std::vector<uint64_t>& out, double& totalarea, int level, int fs);

// Statistics over the taken mlobjects; over none every value is 0. The area form returns the
// count, the others the average.
uint64_t get_mlobjectsCCs_level_area_stats(int level, double& min, double& avg, double& max, int fs);
uint64_t get_mlobjectsCCs_level_connections_num_stats(int level, uint64_t& min, uint64_t& avg, uint64_t& max, int fs);
uint64_t get_mlobjectsCCs_level_connections_weight_stats(int level, uint64_t& min, uint64_t& avg, uint64_t& max,
                                                         int fs);
uint64_t get_mlobjectsCCsaux_level_connections_num_stats(int level, uint64_t& min, uint64_t& avg, uint64_t& max,
                                                         int fs);
uint64_t get_mlobjectsCCsaux_level_connections_weight_stats(int level, uint64_t& min, uint64_t& avg, uint64_t& max,
                                                            int fs);

// Rows of tab-separated cells, the first h of them headers (equal neighbouring header cells
// merge), printed as a framed table of left-aligned columns.
void dump_extended_columnformatted_report(const std::vector<std::string>& rows, size_t h, size_t t);

// The placement site and the rows of one flow step: the DEF row list (design[step].rows,
// the defrows) and, index-parallel, the row contents: per row its orientation and the
// x-sorted list of what occupies it (components and placement blockages, as x intervals).
// Row r lies at y = coreyoffset + r x site height.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/gap_vector.h"
#include "netlist/tables/library_tables.h"

enum rows_element_kind { ROWELEMENT_COMPONENT = 0, ROWELEMENT_BLOCKAGE = 1 };

// Fields widest first: 32 bytes an element instead of 40, fewer cache lines for the row searches
// and the shifts of long rows. The constructor keeps the order the callers give.
struct rows_element_record {
  uint64_t bucket = 0;              // the component's bucket, or the blockage's index
  double x = 0;                     // layout x of the left edge
  double width = 0;
  int kind = ROWELEMENT_COMPONENT;  // rows_element_kind
  int slot = 0;                     // the component's slot; 0 for a blockage
  rows_element_record() = default;
  rows_element_record(int kind_, uint64_t bucket_, int slot_, double x_, double width_)
      : bucket(bucket_), x(x_), width(width_), kind(kind_), slot(slot_) {}
};
static_assert(sizeof(rows_element_record) == 32, "row elements are scanned and shifted in bulk");

// A row's elements: long rows are edited near one place many times over (detailed placement),
// so an edit shifts only the elements between it and the row's previous edit.
using row_elements = gap_vector<rows_element_record>;

struct rows_record {
  int orientation = 0;  // component_orientation: even rows FS, odd rows N
  row_elements elements;  // ascending x; on equal x the later insert first
};

// The site of the placement rows; an empty name when none is selected.
extern lefsites_record plsite;
// Row contents of each flow step (as many as the step's defrows once made).
extern per_flow_step<std::vector<rows_record>> rows;
// Free space that the overlap test requires between neighbouring elements (0 at start).
extern double minimumcellspacinginrow;

// Selects the site named plsitename, or with a warning the library's core site
// (lefsite_coresite); with no core site, a warning and no site; with no LEF site at all, no site
// and nothing said (a timing-only flow).
void set_placement_site();
// Resets plsitename to the library's core site when it names none. False after the ERROR line
// when no site can be used (none declared, or none of CLASS CORE).
bool check_placement_site(int step);
// Whether `rows` rows of `sites` sites each of the named site fit the row tables: each count
// within the 32-bit integers that row indices and DEF rows hold. False after the ERROR line.
bool row_counts_fit(double rows, double sites, const std::string& site);
// The number of rows (or of sites in a row) of size unit that cover a core side of the given
// length from offset, on a die side of length die: the nearest whole number, but never so many
// that the last reaches past the die (a die of 0 is not known yet and bounds nothing).
double rows_covering_core(double length, double offset, double die, double unit);
// Covers the core of the step with rows of the site. 0, or -1 after its ERROR line.
int create_placement_rows(int step);
// The same with the core, site and top-module test of step source and the rows made in slot
// step: every tier slot gets the rows of the first tier's core.
int create_placement_rows_3D(int source, int step);
// count empty rows in the orientation pattern (rownum is the defrows' business).
void init_row_contents(int step, uint64_t count);

// Insertion position of x in a row: the number of elements starting strictly left of x
// (lo = hi = 0 searches the whole row).
uint64_t get_nearest_row_element(uint64_t row, uint64_t lo, uint64_t hi, int step, double x);
// `componentstep`: the slot of the component table (a die tier's rows hold the first tier's
// components); -1 for the rows' own slot. Likewise for the removals below.
void insert_component_to_row(uint64_t row, uint64_t bucket, int slot, int kind, int step, double x, double width,
                             int componentstep = -1);
// Mirrors a component's orientation to suit the row.
void update_component_orientation_from_row(uint64_t bucket, int slot, uint64_t row, int componentstep, int rowsstep);
// The same for the component's record at hand.
void update_component_orientation_from_row(ComponentRec& c, uint64_t row, int rowsstep);
// Removes the component's element that starts at x; nothing else is touched when there is none.
void remove_component_from_row(uint64_t row, uint64_t bucket, int slot, int step, double x);
// 1 with the element's x when the element at x belongs to the component, else 0.
int check_component_is_placed_in_row(uint64_t row, uint64_t bucket, int slot, double& outx, int step, double x);
// Takes every component that is neither fixed nor temporarily fixed out of the rows.
void remove_non_fixed_components_from_rows(int step, int componentstep = -1);
void remove_non_fixed_components_from_row(int step, uint64_t row, int componentstep = -1);
// 1 when the component fits at x in the row, else 0 with an INFO line naming the overlap.
int check_component_insertion_to_row_for_overlaps(uint64_t row, uint64_t bucket, int slot, int step, double x,
                                                  double width, double xlimit);

// The list_row_contents report.
void dump_row_contents(int step);
// Frees the row contents and forgets the site; clear_placement_rows also drops the defrows.
void clear_row_contents(int step);
void clear_placement_rows(int step);

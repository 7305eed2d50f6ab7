// Classes of functionally identical library cells: cells with the same pins and the same output
// functions, which may replace each other (sizing, swaps, replication). Built once on demand.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "netlist/tables/library_tables.h"
#include "timing/library/boolean_expression.h"
#include "timing/library/pce_logic.h"

// The ff, latch or statetable group of a sequential cell.
struct fc_sequential_group {
  int type = 0;  // liberty_seqgroup_type; 0 none
  std::string firstvariable, secondvariable;
  std::vector<std::pair<int, std::string>> attributes;  // code and expression text, in file order
};

// What the classes read of the timing library; the timing library provides the one in use
// (set_fc_library_view), tests provide their own.
class fc_library_view {
 public:
  virtual ~fc_library_view() = default;
  // The cell has timing records.
  virtual bool present(hashref cell) const = 0;
  // The cell type (CELLTYPE_* of cell_function.h).
  virtual int cell_type(hashref cell) const = 0;
  // The function text of a pin at corner 0, or nullptr.
  virtual const char* pin_function(hashref cell, int pin) const = 0;
  // The stored cover of a pin at a corner, with its input count; nullptr when there is none.
  virtual const pce_matrix* pin_cover(hashref cell, int corner, int pin, int& n) const = 0;
  // The cell's sequential group (type 0 when it has none).
  virtual fc_sequential_group sequential_group(hashref cell) const = 0;
};

// The view the classes use; nullptr (no timing library) reads as no cell present.
void set_fc_library_view(const fc_library_view* view);
const fc_library_view* get_fc_library_view();

struct fcarray_record {
  // Member cells (libhash bucket and slot) in member order.
  std::vector<hashref> members;
  // Per member, per pin of that member: the index of the representative's pin of the same name
  // and direction. The representative is the cell that opened the class; its map is the identity.
  std::vector<std::vector<int>> pinmaps;
  // The representative and its function trees, one per pin (null for pins without a function).
  hashref representative;
  std::vector<std::unique_ptr<ExprTree>> functions;

  int membercount() const { return int(members.size()); }
};

// The classes in creation order; `fcarraybuilt` is false until the first build.
extern std::vector<fcarray_record> fcarray;
extern bool fcarraybuilt;
inline int fcarraycount() { return int(fcarray.size()); }

// Builds the classes over every library cell with timing data that is not excluded; nothing
// when they exist already.
void extract_functionally_identical_components();
// Files one cell into the first class that accepts it, or opens a new class.
int insert_fcarray_element(hashref cell);
void clear_functionally_identical_components();

// 1 when the trees have the same shape: equal negations, leaves against leaves, operators of the
// same type with their operands in order or swapped.
int check_binary_expression_trees_isomorphism(const exprtree_node* t, const exprtree_node* u);
// 1 when the two functions are equal for every value of the names they read (pins are matched
// by name, as the pin maps match them).
int check_expression_trees_same_function(const exprtree_node* t, const exprtree_node* u);

// 1 when two sequential groups behave alike: same kind, same state variables, and for every
// attribute an equal function (or equal text where it is not a function).
int check_sequential_groups_equivalence(const fc_sequential_group& a, const fc_sequential_group& b);

// Index of the first class holding the cell, or -1 (builds the classes first when needed).
int get_fcarray_bucket_with_equivalent_cells(hashref cell);
// 1 same class; 0 when the first class that holds either holds only one; -1 when neither is in
// any class (builds the classes first when needed).
int check_if_cells_are_equivalent(hashref a, hashref b);
// 1 when the library gives a function to every output pin of the cell (and it has one), else 0:
// a cell without is interchangeable with none.
int libcell_outputs_have_functions(hashref cell);

// Prints the cells interchangeable with a library cell (builds the classes first when needed).
void dump_libcell_identical_libcells(hashref cell);
// The same for the library cell of a component of a flow step.
void dump_component_identical_libcells(hashref component, int step);
// Prints every class; nothing before the first build.
void dump_identical_components_list();
void dump_fcarray_bucket(int index);

// Sorts the members of one class between two positions by cell area, smallest first.
void quicksort_fcarray_bucket_elements_by_area(int index, int first, int last);

// The smallest-area combinational cell of the first class whose representative has an output
// pin whose cover (at the corner, over exactly n inputs) holds every given cube. 1 and the cell,
// or 0 (builds the classes first when needed).
int find_combinational_lib_cell_from_PCE_representation(const pce_matrix& cubes, int n, int corner, hashref& out);

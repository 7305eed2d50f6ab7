// Library tables: the physical library shared by every flow step. Library cells with their
// pins and pin shapes, technology layers, vias, placement sites, the per-type layer order
// lists, the via order lists and the derived lists of library pin names.
//
// All of it lives in one `library_data` value so that a loader can fill a fresh value and
// swap it in only when the whole load succeeded; `library` is the one in use.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "netlist/tables/keyed_table.h"

enum libpin_direction { LIBPIN_UNKNOWN = 0, LIBPIN_INPUT = 1, LIBPIN_OUTPUT = 2, LIBPIN_INOUT = 3 };
enum libpin_use { PINUSE_NONE = 0, PINUSE_ANALOG = 1, PINUSE_CLOCK = 2, PINUSE_GROUND = 3, PINUSE_POWER = 4,
                  PINUSE_SIGNAL = 5 };
enum shape_kind { SHAPE_RECTANGLE = 0, SHAPE_POLYGON = 1 };
enum layer_type { LAYER_UNKNOWN = 0, LAYER_MASTERSLICE = 1, LAYER_OVERLAP = 2, LAYER_CUT = 3, LAYER_IMPLANT = 4,
                  LAYER_ROUTING = 5 };
constexpr int LAYERTYPENUM = 6;
enum layer_direction { LAYERDIR_NONE = 0, LAYERDIR_HORIZONTAL = 1, LAYERDIR_VERTICAL = 2, LAYERDIR_DIAG45 = 3,
                       LAYERDIR_DIAG135 = 4 };

// One shape: its kind and its coordinates, x and y alternating, starting with x.
struct libshape {
  int kind = SHAPE_RECTANGLE;
  std::vector<double> coords;
};

// The shapes of one pin on one layer. A record opened by a LAYER statement starts with one
// empty shape, so its shape count is at least 1.
struct libhash_pinshape_record {
  std::string layer;
  std::vector<libshape> shapes;
};

struct libpin_record {
  std::string name;
  int direction = LIBPIN_UNKNOWN;  // libpin_direction
  int use = PINUSE_NONE;           // libpin_use
  std::vector<libhash_pinshape_record> shapes;  // one record per layer
};

struct libcell_record {
  double width = 0.0;
  double height = 0.0;
  std::vector<libpin_record> pins;  // pin count = pins.size(); the pin index is the position
  // True for cells read from LEF (every pin has its shape-record list, possibly empty);
  // false for cells the Liberty reader created, which have no shapes at all.
  bool hasshapes = false;
  // The MACRO's CLASS is CORE (any subclass), and the first SITE it names (empty when none):
  // what tells the core rows' site from the pad and corner sites of the same library.
  bool core = false;
  std::string site;
  // The MACRO's SYMMETRY lists Y: the cell may stand mirrored about its vertical axis (FN for N,
  // S for FS). A MACRO without SYMMETRY allows no mirror image.
  bool mirrors_about_y = false;
};

// One row of a layer's capacitance table (fF/um), ascending width, then ascending spacing.
struct liblayerhash_captable_record {
  double width = 0.0, space = 0.0, Ctot = 0.0, Cc = 0.0, Carea = 0.0, Cfrg = 0.0;
};

struct liblayer_record {
  int type = LAYER_UNKNOWN;         // layer_type
  int direction = LAYERDIR_NONE;    // layer_direction
  int order = 0;                    // position among the layers of the same type
  double pitchx = 0.0, pitchy = 0.0;
  double offsetx = 0.0, offsety = 0.0;
  double width = 0.0, thickness = 0.0, height = 0.0, resistance = 0.0, minimumspace = 0.0, area = 0.0;
  double RperSQ = 0.0, CperSQDIST = 0.0, EdgeCperDIST = 0.0;
  std::string captablealias;        // empty: none
  std::vector<liblayerhash_captable_record> captable;
};

// One layer of a via: the layer it names and the via's shapes on it.
struct libvia_layer {
  hashref layer;  // into liblayerhash; none when the name is not a declared layer
  std::vector<libshape> shapes;
};

struct libvia_record {
  int type = 0;  // 0 DEFAULT, 1 GENERATE
  double resistance = 0.0;
  int order = 0;  // order of the via's first cut layer
  std::vector<libvia_layer> layers;
};

struct lefsites_record {
  std::string name;
  double width = 0.0;
  double height = 0.0;
  bool core = false;  // CLASS CORE; otherwise PAD, or no CLASS given
};

using libhash_table = KeyedTable<libcell_record>;
using liblayerhash_table = KeyedTable<liblayer_record>;
using libviahash_table = KeyedTable<libvia_record>;

struct library_data {
  libhash_table libhash;            // librarycompnum buckets, fixed depth HASHDEPTH
  liblayerhash_table liblayerhash;  // librarylayernum buckets
  libviahash_table libviahash;      // libraryvianum buckets
  std::vector<lefsites_record> lefsites;  // file order; sitenum = size
  double manufacturinggrid = 0.0;

  // Layers of each layer_type in declaration order (index = the layer's order).
  std::array<hashref_list, LAYERTYPENUM> layersorder;
  // viasorder[k]: the vias whose cut layer has order k.
  std::vector<hashref_list> viasorder;

  // Distinct output / input pin names and the names that are both (built by init_pinnames).
  std::vector<std::string> outpinnames, inpinnames, compinnames;

  uint64_t librarycompnum() const { return libhash.bucketcount(); }
  uint64_t librarylayernum() const { return liblayerhash.bucketcount(); }
  uint64_t libraryvianum() const { return libviahash.bucketcount(); }
  uint64_t sitenum() const { return lefsites.size(); }
  size_t viasordersnum() const { return viasorder.size(); }

  // Each init builds its table with count buckets (count + 1 bucket records), every slot free.
  void init_libhash(uint64_t count);
  void init_lefsites(uint64_t count);
  // A count of 0 leaves the table as it is.
  void init_liblayerhash(uint64_t count);
  void init_libviahash(uint64_t count);

  // Frees everything: tables none, counts 0, lists empty.
  void clear();
};

// The library of the session.
extern library_data library;

// Load state of the library data (one for all flow steps).
extern int lefloaded;                        // 1 while LEF data are loaded
extern std::vector<std::string> leffilenames;  // the LEF files of the loaded library, in load order
constexpr int MAXLEFFILES = 100;
// The LEF site of the core placement rows ("CORE" until set).
extern std::string plsitename;

// The timing library mirrors libhash, so it must go whenever the library cells go. The
// timing library sets this once; clear_librarydata and a LEF load call it first.
using TimingLibraryClearHook = void (*)();
TimingLibraryClearHook set_timinglibrary_clear_hook(TimingLibraryClearHook hook);  // returns the hook set before
void clear_timinglibrary();  // calls the hook when set

// Releases the library data shared by all steps: the timing library (through the hook), the
// cells, pin-name lists, sites, layers, vias and order lists; counts become 0.
void clear_librarydata();

// ---- Library cells (the session's library) ----

// 1 with the cell's hashref when a cell of that name exists, else -1. A null name prints
// "ERROR: No lib cell name is provided!" and returns -1.
int get_libhash_indices(const char* name, uint64_t* bucket, int* slot);

// Adds a cell without a duplicate check (the caller looks the name up first): first free
// slot of its bucket, no size and no pins. 0 with the hashref; -1 after its error line when
// no table exists, the name is missing, or the bucket is full (outputs unwritten then).
int insert_libhash_component(const char* name, uint64_t* bucket, int* slot);
// Appends a pin (direction 0, use 0) to an existing cell; returns its index, or -1 after an error line.
int insert_libhash_pin(const char* name, uint64_t bucket, int slot);
// Sets a pin's direction from the Liberty code: 0 input, 1 output, other unknown. 0 or -1.
int insert_libhash_pin_type(int code, uint64_t bucket, int slot, int pinindex);

// The cell or nullptr when (bucket, slot) holds none.
libcell_record* get_libcell(uint64_t bucket, int slot);
const KeyName& get_libcell_name(uint64_t bucket, int slot);
// Width x height of a cell, um^2; 0 for none.
double libcell_area(hashref cell);

// Smallest x and smallest y over all shapes of a pin; DBL_MAX for both without shapes.
void get_pin_shapes_min_coordinates(uint64_t bucket, int slot, int pinindex, double* x, double* y);

// Builds inpinnames, outpinnames and compinnames from the cells (bucket, slot, pin order).
void init_pinnames();
void clear_pinnames();
// Sorts the pins of every LEF cell with more than 2 pins by name (byte order).
void sort_libhash_pininfo_by_pinname();

// ---- Sites ----
// 1 with the first site of that name's width and height, else 0 with the outputs untouched.
int lefsite_getsite(const char* name, double* width, double* height);
// The site for the core rows when the named one is not declared: of the sites of CLASS CORE,
// the one that the most MACROs of CLASS CORE name, the earlier declared on a tie (so the first
// CORE site when no macro names one). Null when no site is of CLASS CORE: a pad or corner site
// would give rows of pad height and a core of whole pads.
const lefsites_record* lefsite_coresite();

// ---- Layers and vias ----
// 1 with the hashref when a layer / via of that name exists, else -1.
int get_liblayerhash_indices(std::string_view name, hashref* out);
int get_libviahash_indices(std::string_view name, hashref* out);
// The first used layer (bucket, slot order) whose capacitance-table alias equals the name:
// 1 and its hashref, else 0 with (0, 0).
int find_layer_by_captablealias(std::string_view name, uint64_t* bucket, int* slot);
// Matches a capacitance-table layer to a LEF layer by height (see library_tables.cpp).
int find_layer_by_height(uint64_t* bucket, int* slot, double height);
// The two rows of a capacitance table between which to interpolate for (width, spacing).
void find_captable_indices(const std::vector<liblayerhash_captable_record>& rows, int* low, int* high,
                           double width, double spacing);

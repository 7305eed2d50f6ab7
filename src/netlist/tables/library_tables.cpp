#include "netlist/tables/library_tables.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "shell/messages.h"

library_data library;
int lefloaded = 0;
std::vector<std::string> leffilenames;
std::string plsitename = "CORE";

static TimingLibraryClearHook timinglibraryclearhook = nullptr;

TimingLibraryClearHook set_timinglibrary_clear_hook(TimingLibraryClearHook hook) {
  return std::exchange(timinglibraryclearhook, hook);
}

void clear_timinglibrary() {
  if (timinglibraryclearhook) timinglibraryclearhook();
}

void library_data::init_libhash(uint64_t count) { libhash.build(count, BucketDiscipline::Fixed); }

void library_data::init_lefsites(uint64_t count) {
  lefsites.clear();
  lefsites.resize(count);
}

void library_data::init_liblayerhash(uint64_t count) {
  if (count == 0) return;
  liblayerhash.build(count, BucketDiscipline::Fixed);
}

void library_data::init_libviahash(uint64_t count) {
  if (count == 0) return;
  libviahash.build(count, BucketDiscipline::Fixed);
}

void library_data::clear() {
  libhash.clear();
  liblayerhash.clear();
  libviahash.clear();
  std::vector<lefsites_record>().swap(lefsites);
  manufacturinggrid = 0.0;
  for (auto& l : layersorder) l.clear();
  std::vector<hashref_list>().swap(viasorder);
  std::vector<std::string>().swap(outpinnames);
  std::vector<std::string>().swap(inpinnames);
  std::vector<std::string>().swap(compinnames);
}

void clear_librarydata() {
  clear_timinglibrary();
  library.clear();
  lefloaded = 0;
  leffilenames.clear();
}

// ---- Library cells ----

int get_libhash_indices(const char* name, uint64_t* bucket, int* slot) {
  if (!name) {
    print_error("ERROR: No lib cell name is provided!\n");
    return -1;
  }
  hashref r;
  if (!library.libhash.find(name, r)) return -1;
  *bucket = r.bucket;
  *slot = r.slot;
  return 1;
}

int insert_libhash_component(const char* name, uint64_t* bucket, int* slot) {
  if (!library.libhash.built() || library.librarycompnum() == 0) {
    print_error("ERROR: Libhash is NOT Allocated!\n");
    return -1;
  }
  if (!name || !*name) {
    print_error("ERROR: Library Cell Name NOT Specified!\n");
    return -1;
  }
  hashref r;
  // Duplicates are the caller's concern: a cell declared twice takes two slots.
  if (library.libhash.insert(name, r, false) != InsertStatus::Inserted) return -1;
  *bucket = r.bucket;
  *slot = r.slot;
  return 0;
}

libcell_record* get_libcell(uint64_t bucket, int slot) {
  const hashref r{bucket, slot};
  return library.libhash.valid(r) ? &library.libhash[r] : nullptr;
}

double libcell_area(hashref cell) {
  const libcell_record* c = get_libcell(cell.bucket, cell.slot);
  return c ? c->width * c->height : 0.0;
}

const KeyName& get_libcell_name(uint64_t bucket, int slot) {
  static const KeyName none;
  const hashref r{bucket, slot};
  return library.libhash.valid(r) ? library.libhash.name(r) : none;
}

int insert_libhash_pin(const char* name, uint64_t bucket, int slot) {
  if (!library.libhash.built()) {
    print_error("ERROR: Libhash is NOT Allocated!\n");
    return -1;
  }
  if (!name || !*name) {
    print_error("ERROR: Pin Name NOT Specified!\n");
    return -1;
  }
  libcell_record* cell = get_libcell(bucket, slot);
  if (!cell) {
    print_error("ERROR: NO Component Exists at Indices (%ld, %d)!\n", long(bucket), slot);
    return -1;
  }
  libpin_record pin;
  pin.name = name;
  cell->pins.push_back(std::move(pin));
  return int(cell->pins.size()) - 1;
}

int insert_libhash_pin_type(int code, uint64_t bucket, int slot, int pinindex) {
  if (!library.libhash.built()) {
    print_error("ERROR: Libhash NOT Allocated!\n");
    return -1;
  }
  libcell_record* cell = get_libcell(bucket, slot);
  if (!cell) {
    print_error("ERROR: NO Component Exists at Indices (%ld, %d)!\n", long(bucket), slot);
    return -1;
  }
  if (pinindex < 0 || size_t(pinindex) >= cell->pins.size()) {
    print_error("ERROR: Pin Index %d OUT OF BOUNDS!\n", pinindex);
    return -1;
  }
  cell->pins[size_t(pinindex)].direction = code == 0 ? LIBPIN_INPUT : code == 1 ? LIBPIN_OUTPUT : LIBPIN_UNKNOWN;
  return 0;
}

void get_pin_shapes_min_coordinates(uint64_t bucket, int slot, int pinindex, double* x, double* y) {
  *x = DBL_MAX;
  *y = DBL_MAX;
  const libcell_record* cell = get_libcell(bucket, slot);
  if (!cell || pinindex < 0 || size_t(pinindex) >= cell->pins.size()) return;
  for (const auto& rec : cell->pins[size_t(pinindex)].shapes)
    for (const auto& shape : rec.shapes)
      for (size_t i = 0; i < shape.coords.size(); ++i) {
        double& m = (i % 2 == 0) ? *x : *y;
        m = std::min(m, shape.coords[i]);
      }
}

void init_pinnames() {
  clear_pinnames();
  std::unordered_set<std::string_view> outseen, inseen;
  // The sets point into the cells' pin names, which stay put while the lists are built.
  library.libhash.for_each([&](hashref, const libhash_table::Slot& s) {
    for (const auto& pin : s.rec.pins) {
      if (pin.direction == LIBPIN_OUTPUT && outseen.insert(pin.name).second) library.outpinnames.push_back(pin.name);
      else if (pin.direction == LIBPIN_INPUT && inseen.insert(pin.name).second) library.inpinnames.push_back(pin.name);
    }
  });
  for (const auto& name : library.outpinnames)
    if (inseen.count(name)) library.compinnames.push_back(name);
}

void clear_pinnames() {
  std::vector<std::string>().swap(library.outpinnames);
  std::vector<std::string>().swap(library.inpinnames);
  std::vector<std::string>().swap(library.compinnames);
}

void sort_libhash_pininfo_by_pinname() {
  library.libhash.for_each([](hashref, libhash_table::Slot& s) {
    auto& pins = s.rec.pins;
    if (pins.size() <= 2 || !s.rec.hasshapes) return;
    // Stable, so that a repeated pin name keeps its file order.
    std::stable_sort(pins.begin(), pins.end(),
                     [](const libpin_record& a, const libpin_record& b) { return a.name < b.name; });
  });
}

// ---- Sites ----

int lefsite_getsite(const char* name, double* width, double* height) {
  if (!name) return 0;
  for (const auto& site : library.lefsites) {
    if (site.name == name) {
      *width = site.width;
      *height = site.height;
      return 1;
    }
  }
  return 0;
}

const lefsites_record* lefsite_coresite() {
  std::vector<uint64_t> uses(library.lefsites.size(), 0);
  library.libhash.for_each([&](hashref, const libhash_table::Slot& s) {
    if (!s.rec.core || s.rec.site.empty()) return;
    for (size_t i = 0; i < library.lefsites.size(); ++i)
      if (library.lefsites[i].name == s.rec.site) {
        ++uses[i];
        break;
      }
  });
  const lefsites_record* best = nullptr;
  uint64_t most = 0;
  for (size_t i = 0; i < library.lefsites.size(); ++i) {
    if (!library.lefsites[i].core || (best && uses[i] <= most)) continue;
    best = &library.lefsites[i];
    most = uses[i];
  }
  return best;
}

// ---- Layers and vias ----

int get_liblayerhash_indices(std::string_view name, hashref* out) {
  return library.liblayerhash.find(name, *out) ? 1 : -1;
}

int get_libviahash_indices(std::string_view name, hashref* out) {
  return library.libviahash.find(name, *out) ? 1 : -1;
}

int find_layer_by_captablealias(std::string_view name, uint64_t* bucket, int* slot) {
  *bucket = 0;
  *slot = 0;
  bool found = false;
  library.liblayerhash.for_each([&](hashref r, const liblayerhash_table::Slot& s) {
    if (found || s.rec.captablealias.empty() || s.rec.captablealias != name) return;
    found = true;
    *bucket = r.bucket;
    *slot = r.slot;
  });
  return found ? 1 : 0;
}

int find_layer_by_height(uint64_t* bucket, int* slot, double height) {
  constexpr double maxerror = 1.0;
  *bucket = 0;
  *slot = 0;
  hashref nearest, exact;
  double nearestdiff = DBL_MAX;
  bool seen = false, exactfound = false;
  int exacttype = 0;
  library.liblayerhash.for_each([&](hashref r, const liblayerhash_table::Slot& s) {
    if (exactfound) return;
    if (s.rec.height == height) {
      exactfound = true;
      exact = r;
      exacttype = s.rec.type;
      return;
    }
    const double d = std::fabs(s.rec.height - height);
    if (!seen || d < nearestdiff) {
      nearestdiff = d;
      nearest = r;
    }
    seen = true;
  });
  if (exactfound) {
    if (exacttype != LAYER_ROUTING) {
      print_warning("WARNING: LEF layer has required height, but is NOT of type routing!\n");
      return 0;
    }
    *bucket = exact.bucket;
    *slot = exact.slot;
    return 1;
  }
  if (!seen || nearestdiff > maxerror) {
    print_warning("WARNING: Layer Height Error Exceeds %.3f! Unable to Match LEF Layer to Captable Layer Accurately!",
                  maxerror);
    return 0;
  }
  *bucket = nearest.bucket;
  *slot = nearest.slot;
  return 1;
}

void find_captable_indices(const std::vector<liblayerhash_captable_record>& rows, int* low, int* high, double width,
                           double spacing) {
  const int n = int(rows.size());
  if (n == 0) {
    *low = *high = -1;
    return;
  }
  // Width group: [first, last] rows of one width.
  auto groupof = [&](int row, int& first, int& last) {
    first = last = row;
    while (first > 0 && rows[size_t(first - 1)].width == rows[size_t(row)].width) --first;
    while (last + 1 < n && rows[size_t(last + 1)].width == rows[size_t(row)].width) ++last;
  };
  int lo = 0, hi = 0;
  if (width > rows[size_t(n - 1)].width) {
    groupof(n - 1, lo, hi);
  } else if (width <= rows[0].width) {
    groupof(0, lo, hi);
  } else {
    // The group whose width is at or below the given width while the next group's is above it.
    int chosen = n - 1;
    for (int k = 0; k < n; ++k) {
      int gfirst, glast;
      groupof(k, gfirst, glast);
      if (rows[size_t(k)].width <= width && (glast + 1 >= n || rows[size_t(glast + 1)].width > width)) {
        chosen = k;
        break;
      }
      k = glast;
    }
    groupof(chosen, lo, hi);
  }
  if (spacing > rows[size_t(hi)].space) {
    lo = hi - 1;
  } else if (spacing < rows[size_t(lo)].space || spacing == rows[size_t(lo)].space) {
    hi = lo + 1;
  } else {
    for (int k = lo; k < hi; ++k) {
      if (rows[size_t(k)].space <= spacing && rows[size_t(k + 1)].space > spacing) {
        lo = k;
        hi = k + 1;
        break;
      }
    }
  }
  *low = lo;
  *high = hi;
}

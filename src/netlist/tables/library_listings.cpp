#include "netlist/tables/library_listings.h"

#include <cstdio>

#include "netlist/tables/library_tables.h"
#include "shell/messages.h"

static const char* direction_letter(int direction) {
  switch (direction) {
    case LIBPIN_UNKNOWN: return "U";
    case LIBPIN_INPUT: return "I";
    case LIBPIN_OUTPUT: return "O";
    case LIBPIN_INOUT: return "IO";
    default: return "";
  }
}

static const char* layer_type_word(int type) {
  static const char* const words[] = {"UNKNOWN", "MASTERSLICE", "OVERLAP", "CUT", "IMPLANT", "ROUTING"};
  return type >= 0 && type < LAYERTYPENUM ? words[type] : "";
}

static void print_name_list(const char* heading, const std::vector<std::string>& names, bool bareend) {
  print_info("%s", heading);
  for (size_t i = 0; i < names.size(); ++i) printf(i + 1 < names.size() ? "%s, " : "%s.\n", names[i].c_str());
  if (names.empty() && bareend) printf("\n");
}

void dump_pinnames() {
  print_name_list("LEF Library Output Pin Names List: ", library.outpinnames, false);
  print_name_list("LEF Library Input Pin Names List: ", library.inpinnames, false);
  print_name_list("LEF Library Common (Input or Output) Pin Names List: ", library.compinnames, true);
}

static void print_sites() {
  printf("Dumping LEF Library Sites:\n");
  for (const auto& s : library.lefsites) printf("Site: %s (%0.3f, %0.3f)\n", s.name.c_str(), s.width, s.height);
}

static void print_library_header() {
  print_divider_line();
  printf("Manufacturing Grid is %.3f.\n", library.manufacturinggrid);
  print_divider_line();
  print_sites();
  print_divider_line();
  printf("Dumping LEF Library Cells:\n");
}

static void print_shapes(const libpin_record& pin) {
  for (const auto& rec : pin.shapes) {
    printf("Pin Layer \"%s\" Shapes:\n", rec.layer.c_str());
    for (const auto& shape : rec.shapes) {
      printf(shape.kind == SHAPE_POLYGON ? "Polygon: " : "Rectangle: ");
      for (size_t i = 0; i < shape.coords.size(); ++i)
        printf(i + 1 < shape.coords.size() ? "%.3f, " : "%.3f", shape.coords[i]);
      printf("\n");
    }
  }
}

void dump_libhash() {
  print_library_header();
  library.libhash.for_each([](hashref, const libhash_table::Slot& s) {
    printf("Cell: %s (%0.3f, %0.3f), Pins: ", s.name.c_str(), s.rec.width, s.rec.height);
    for (const auto& pin : s.rec.pins) printf("%s (%s), ", pin.name.c_str(), direction_letter(pin.direction));
    printf("\n");
  });
  print_divider_line();
}

void dump_libhash_pinshapes() {
  print_library_header();
  library.libhash.for_each([](hashref, const libhash_table::Slot& s) {
    printf("Cell: %s (%0.3f, %0.3f)\n", s.name.c_str(), s.rec.width, s.rec.height);
    for (const auto& pin : s.rec.pins) {
      print_divider_line();
      printf("Pin: %s (%s)\n", pin.name.c_str(), direction_letter(pin.direction));
      print_shapes(pin);
    }
    print_divider_line();
  });
}

void dump_lefsites() {
  print_divider_line();
  print_sites();
  print_divider_line();
}

static void print_layer_values(const liblayer_record& L) {
  printf("(x, y) Pitch: (%.3f, %.3f)\n", L.pitchx, L.pitchy);
  printf("(x, y) Offset: (%.3f, %.3f)\n", L.offsetx, L.offsety);
  printf("Width: %.3f\n", L.width);
  printf("Thickness: %.3f\n", L.thickness);
  printf("Height: %.3f\n", L.height);
  printf("Resistance: %.3f\n", L.resistance);
  printf("Minimum Space: %.3f\n", L.minimumspace);
  printf("Area: %e\n", L.area);
  printf("RperSQ = %e, CperSQDIST = %e, EdgeCperDIST = %e\n", L.RperSQ, L.CperSQDIST, L.EdgeCperDIST);
}

void print_liblayer_captable(hashref layer) {
  if (!library.liblayerhash.valid(layer)) return;
  const liblayer_record& L = library.liblayerhash[layer];
  if (!L.captablealias.empty()) printf("Capacitance Table Name Alias: %s\n", L.captablealias.c_str());
  if (L.captable.empty()) return;
  printf("Basic Capacitance Table:\n");
  printf("width(um)  space(um)  Ctot(Ff/um)  Cc(Ff/um)  Carea(Ff/um)  Cfrg(Ff/um)\n");
  const int w = 13;
  for (const auto& r : L.captable)
    printf("%-*.3f%-*.3f%-*.3f%-*.3f%-*.3f%-*.3f\n", w, r.width, w, r.space, w, r.Ctot, w, r.Cc, w, r.Carea, w, r.Cfrg);
}

void dump_liblayerhash() {
  static const char* const directions[] = {"UNKNOWN", "HORIZONTAL", "VERTICAL", "DIAG45", "DIAG135"};
  print_divider_line();
  printf("Dumping LEF Technology Layer Information:\n");
  library.liblayerhash.for_each([](hashref r, const liblayerhash_table::Slot& s) {
    const liblayer_record& L = s.rec;
    print_divider_line();
    printf("Layer (hash, depth): %s(%lu, %d)\n", s.name.c_str(), static_cast<unsigned long>(r.bucket), r.slot);
    printf("Type: %s\n", layer_type_word(L.type));
    if (L.type == LAYER_ROUTING && L.direction >= 0 && L.direction <= LAYERDIR_DIAG135)
      printf("Direction: %s\n", directions[L.direction]);
    printf("order: %lu\n", static_cast<unsigned long>(L.order));
    print_layer_values(L);
    print_liblayer_captable(r);
  });
  print_divider_line();
}

void print_liblayer(hashref layer) {
  if (!library.liblayerhash.valid(layer)) return;
  const liblayer_record& L = library.liblayerhash[layer];
  print_divider_line();
  printf("Layer: %s\n", library.liblayerhash.name(layer).c_str());
  printf("Type: %s\n", layer_type_word(L.type));
  print_layer_values(L);
  print_liblayer_captable(layer);
  print_divider_line();
}

void print_libcell_info(hashref ref) {
  if (!library.libhash.valid(ref)) return;
  const libcell_record& cell = library.libhash[ref];
  print_divider_line();
  printf("Cell: %s (%0.3f, %0.3f)\n", library.libhash.name(ref).c_str(), cell.width, cell.height);
  print_divider_line();
  for (size_t k = 0; k < cell.pins.size(); ++k) {
    const libpin_record& pin = cell.pins[k];
    printf("Pin: %s (%s)\n", pin.name.c_str(), direction_letter(pin.direction));
    if (cell.hasshapes) {
      print_shapes(pin);
      double x = 0, y = 0;
      get_pin_shapes_min_coordinates(ref.bucket, ref.slot, int(k), &x, &y);
      printf("DEBUG: Pin Min (x, y) LEF Shapes Coordinates: (%.3f, %.3f).\n", x, y);
    }
    print_divider_line();
  }
}

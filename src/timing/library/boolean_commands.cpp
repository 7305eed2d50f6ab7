// Console commands over Boolean function texts and positional cubes.
#include <tcl.h>

#include <cstring>
#include <string>

#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "timing/library/boolean_expression.h"
#include "timing/library/cell_function.h"
#include "timing/library/functional_classes.h"
#include "timing/library/pce_logic.h"

namespace {

const char* const kEvaluateUsage =
    "<function string> <0(pceinvalid)|1(pce1)|2(pce2)|3(pcedc)>... (function input values in binary)";

int evaluate_boolean_function_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, kEvaluateUsage);
  if (objc < 3 || args.word(1)[0] == '-') {
    args.usage();
    return TCL_ERROR;
  }
  const char* text = args.word(1);
  ExprTree tree;
  if (tree.parse(text) != 0) {
    print_error("ERROR: Syntax Error in Function %s\n", text);
    return TCL_ERROR;
  }
  print_info("INFO: Boolean Function Specified:\n");
  const int leafcount = int(tree.leaves.size());
  if (objc - 2 != leafcount) {
    print_error("ERROR: Invalid Number of Function Inputs, expected %d!\n", leafcount);
    return TCL_ERROR;
  }
  for (int i = 2; i < objc; ++i) {
    int v = 0;
    if (read_number(objv[i], v) != number_read::ok) {
      print_error("ERROR: TCL Error reading function argument %d\n", i);
      return TCL_ERROR;
    }
    switch (v) {
      case pce1: tree.leaves[size_t(i - 2)]->value = '1'; break;
      case pce0: tree.leaves[size_t(i - 2)]->value = '0'; break;
      case pcedc: tree.leaves[size_t(i - 2)]->value = 'x'; break;
      case pcevoid:
        print_error("ERROR: pcevoid value is NOT supported for Boolean function evaluation!\n");
        return TCL_ERROR;
      default:
        print_error("ERROR: unknown value %d is NOT supported for Boolean function evaluation!\n", v);
        return TCL_ERROR;
    }
  }
  print_expr_tree_root(tree.root);
  std::string line = "INFO: Input Values: ";
  for (int i = 0; i < leafcount; ++i) {
    const exprtree_node* leaf = tree.leaves[size_t(i)];
    line += leaf->text;
    line += " = ";
    line += leaf->value;
    line += i + 1 < leafcount ? "," : ".";
  }
  print_info("%s\n", line.c_str());
  const logic_value result = evaluate_boolean_expression_tree_output(tree.root);
  print_info("INFO: Function Value is %c.\n", result);
  return TCL_OK;
}

const char* const kPceUsage =
    "-operation [intersection|union|distance|superset|cofactor|sharp] -vector_a "
    "[<0(pceinvalid)|1(pce1)|2(pce2)|3(pcedc)> ...] -vector_b [<0(pceinvalid)|1(pce1)|2(pce2)|3(pcedc)> ...]";

// Reads the words [first, last) as one cube, the first word filling the highest literal.
// Values must be pce_value codes and at most MAXPCELITERALS of them.
bool read_cube_words(Tcl_Obj* const objv[], int first, int last, pce_cube& cube) {
  const int n = last - first;
  if (n > MAXPCELITERALS) return false;
  cube = 0;
  for (int k = 0; k < n; ++k) {
    int v = 0;
    if (read_number(objv[first + k], v) != number_read::ok || v < pcevoid || v > pcedc) return false;
    cube = pce_set_field(cube, n - 1 - k, v);
  }
  return true;
}

int compute_PCE_boolean_operation_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, kPceUsage);
  const int iop = args.find("-operation"), ia = args.find("-vector_a"), ib = args.find("-vector_b");
  if (objc <= 6 || iop == 0 || ia == 0 || ib == 0 || iop > ia || iop > ib || iop + 1 >= objc) {
    args.usage();
    return TCL_ERROR;
  }
  const int aend = ia < ib ? ib : objc;
  const int bend = ib < ia ? ia : objc;
  const int na = aend - ia - 1, nb = bend - ib - 1;
  pce_cube a = 0, b = 0;
  if (na != nb || !read_cube_words(objv, ia + 1, aend, a) || !read_cube_words(objv, ib + 1, bend, b)) {
    print_error("ERROR: Invalid Value Number.\n");
    args.usage();
    return TCL_ERROR;
  }
  const int n = na;
  const std::string op = args.word(iop + 1);
  print_info("INFO: Executing \"%s\" PCE Operation.\n", op.c_str());
  printf("\tA-");
  dump_positional_cube_vector(a, n, nullptr);
  struct Op {
    const char* word;
    const char* symbol;
  };
  static const Op kOps[] = {{"intersect", "< ∩ >"}, {"union", "< ∪ >"},    {"distance", "< ⊕ >"},
                            {"superset", "< ⊇ >"},  {"cofactor", "< c >"}, {"sharp", "< # >"}};
  const char* symbol = "< NO-OP >";
  for (const Op& o : kOps)
    if (op == o.word) symbol = o.symbol;
  printf("\t\t%s\n", symbol);
  printf("\tB-");
  dump_positional_cube_vector(b, n, nullptr);
  if (op == "intersect") {
    printf("\t\t< = >\n\t");
    dump_positional_cube_vector(positional_cube_intersection_2_vectors_with_literals_validation(a, b, n), n, nullptr);
  } else if (op == "union") {
    printf("\t\t< = >\n\t");
    const pce_matrix m = positional_cube_union_2_vectors(a, b);
    dump_positional_cube_matrix(&m, n, nullptr);
  } else if (op == "distance") {
    printf("\t\t< = >\n\tCalculated '%d' distance\n", positional_cube_distance_2_vectors(a, b, n));
  } else if (op == "superset") {
    printf("\t\t< = >\n\tCalculated '%s'\n", positional_cube_containment_2_vectors(a, b, n) ? "TRUE" : "FALSE");
  } else if (op == "cofactor") {
    printf("\t\t< = >\n\t");
    dump_positional_cube_vector(positional_cube_cofactor_2_vectors(a, b, n), n, nullptr);
  } else if (op == "sharp") {
    printf("\t\t=\n\t");
    const pce_matrix m = positional_cube_sharp_2_vectors_with_literals_validation(a, b, n);
    dump_positional_cube_matrix(&m, n, nullptr);
  } else {
    print_error("ERROR: Unknown \"%s\" PCE Operation.\n", op.c_str());
    args.usage();
    return TCL_ERROR;
  }
  return TCL_OK;
}

const char* const kCellInfoUsage =
    "<librarycellname> ?-recalculate? ?-cofactorvector [<0(pceinvalid)|1(pce1)|2(pce2)|3(pcedc)> ...]? "
    "?-unateness? ?-offset? ?-expand_min? ?-expand_min_except [literal indices to NOT expand]?";

const char* pin_direction_tag(int direction) {
  switch (direction) {
    case LIBPIN_INPUT: return "I";
    case LIBPIN_OUTPUT: return "O";
    case LIBPIN_INOUT: return "IO";
    default: return "U";
  }
}

const char* unateness_word(int u) {
  switch (u) {
    case UNATE_POSITIVE: return "Positive Unate";
    case UNATE_NEGATIVE: return "Negative Unate";
    case UNATE_BINATE: return "Binate";
    default: return "Don't Care";
  }
}

int list_library_cell_boolean_info_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  static const char* const kSelf = "list_library_cell_boolean_info";
  static const char* const kSwitches[] = {"-recalculate", "-cofactorvector", "-unateness",
                                          "-offset",      "-expand_min",     "-expand_min_except"};
  enum { RECALC, COFACTOR, UNATENESS, OFFSET, EXPANDMIN, EXPANDEXCEPT };
  CommandArgs args(interp, objc, objv, kCellInfoUsage);
  int at[6] = {0};
  if (objc >= 2) findexclusiveparameterindex(objc, objv, kSwitches, at, 6);
  const int needed = (at[RECALC] > 0) + (at[OFFSET] > 0) + (at[EXPANDMIN] > 0) + 2 * (at[COFACTOR] > 0) +
                     2 * (at[EXPANDEXCEPT] > 0) + (at[UNATENESS] > 0 && at[COFACTOR] > 0);
  if (objc < 2 || objc - 1 <= needed || args.word(1)[0] == '-') {
    args.usage();
    return TCL_ERROR;
  }
  auto is_switch = [&](int i) {
    for (const char* sw : kSwitches)
      if (strcmp(args.word(i), sw) == 0) return true;
    return false;
  };
  // The values of a switch: the words after it up to the next switch of this command.
  auto values_of = [&](int sw, int& first, int& last) {
    first = sw + 1;
    last = first;
    while (last < objc && !is_switch(last)) ++last;
  };

  const char* cellname = args.word(1);
  hashref_out cellref;
  if (get_libhash_indices(cellname, &cellref.bucket, &cellref.slot) != 1) {
    print_error("ERROR: Specified Library Cell %s, does not exist!\n", cellname);
    return TCL_ERROR;
  }
  const libcell_record& cell = library.libhash[cellref];
  print_divider_line();
  printf("Cell: %s (%0.3f, %0.3f)\n", cellname, cell.width, cell.height);
  print_divider_line();
  const pce_literal_names inputs = libcell_input_literals(cell);
  int n = int(inputs.size());

  pce_cube vector = 0;
  if (at[COFACTOR]) {
    int first = 0, last = 0;
    values_of(at[COFACTOR], first, last);
    if (first < objc && is_switch(first)) {
      args.usage();
      return TCL_ERROR;
    }
    if (last - first != n) {
      print_error("ERROR: Incompatible component's literal count #%d and given vector's literal count #%d!\n", n,
                  last - first);
      return TCL_ERROR;
    }
    if (!read_cube_words(objv, first, last, vector)) {
      print_error("ERROR: Invalid Value Number.\n");
      args.usage();
      return TCL_ERROR;
    }
  }
  std::vector<int> keep;
  if (at[EXPANDEXCEPT]) {
    int first = 0, last = 0;
    values_of(at[EXPANDEXCEPT], first, last);
    if (first < objc && is_switch(first)) {
      args.usage();
      return TCL_ERROR;
    }
    if (first == last) {
      print_error("ERROR: Literals indices that should not be expanded were NOT specified!\n");
      return TCL_ERROR;
    }
    for (int i = first; i < last; ++i) {
      int pos = 0;
      if (read_number(objv[i], pos) != number_read::ok || pos < 0 || pos >= n) {
        print_error("ERROR: Invalid Value Number.\n");
        args.usage();
        return TCL_ERROR;
      }
      keep.push_back(n - 1 - pos);
    }
  }

  const fc_library_view* view = get_fc_library_view();
  for (size_t p = 0; p < cell.pins.size(); ++p) {
    const libpin_record& pin = cell.pins[p];
    const char* function = view && view->present(cellref) ? view->pin_function(cellref, int(p)) : nullptr;
    printf("Pin: %s (%s)\tFunction: %s\n", pin.name.c_str(), pin_direction_tag(pin.direction),
           function ? function : "");
    if (pin.direction != LIBPIN_OUTPUT) continue;
    print_divider_line();
    if (int(inputs.size()) > MAXPCELITERALS) {
      print_warning(
          "WARNING: Ammount of input gatepins for \"%s\" library component exceed machine's static allocated size "
          "of \"MAXPCELITERALS\".\n",
          cellname);
      print_warning(
          "\tNo PCE representation is stored or can be calculated for the related component gatepins. Contact "
          "developers for more info.\n");
      continue;
    }
    pce_matrix cover;
    if (at[RECALC]) {
      ExprTree tree;
      if (function && tree.parse(function) == 0) {
        printf("Boolean Expression Tree:\n\n");
        print_expr_tree_root(tree.root);
        print_divider_line();
        cover = bet_postorder_traverse_and_pce_generate(tree.root, inputs);
      }
    } else {
      int stored_n = 0;
      const pce_matrix* stored = view && view->present(cellref) ? view->pin_cover(cellref, 0, int(p), stored_n) : nullptr;
      if (stored) cover = *stored;
      n = stored ? stored_n : 0;
    }
    dump_positional_cube_matrix(&cover, n, &inputs);
    if (at[COFACTOR]) {
      const pce_matrix c = positional_cube_cofactor_matrix_and_vector(cover, vector, n);
      print_info("INFO: Executing \"cofactor\" PCE Operation [%s()]\n", kSelf);
      printf("\tA-");
      dump_positional_cube_matrix(&cover, n, &inputs);
      printf("\t\t< c >\n\tB-");
      dump_positional_cube_vector(vector, n, nullptr);
      printf("\t\t< = >\n\t");
      dump_positional_cube_matrix(&c, n, &inputs);
      if (!c.empty() && at[UNATENESS]) {
        unsigned char output = 0;
        std::vector<int> unateness;
        if (get_unateness_with_tied_inputs_from_positional_cubes(output, cover, vector, n, unateness)) {
          print_info("\nINFO: Calculated unateness for '%s', ouput value 'logic-x'(= %hd): \n", cellname,
                     short(output));
          int literal = 0;
          for (const auto& ip : cell.pins) {
            if (ip.direction != LIBPIN_INPUT) continue;
            const int u = size_t(literal) < unateness.size() ? unateness[size_t(literal)] : UNATE_DONTCARE;
            printf("\t\"%s\" <%s>\n", ip.name.c_str(), unateness_word(u));
            ++literal;
          }
        } else {
          print_info("\nINFO: Calculated unateness for '%s', ouput value 'logic-%hd'\n", cellname, short(output));
        }
      }
    }
    if (at[EXPANDMIN] || at[EXPANDEXCEPT]) {
      if (at[EXPANDMIN]) {
        const pce_matrix m = positional_cube_expand_matrix_to_canonical_minterms_form(cover, n);
        print_info("INFO: Executing \"expand_min\" PCE Operation [%s()]\n", kSelf);
        printf("%d\n\tMinTerms-", int(m.size()));
        dump_positional_cube_matrix(&m, n, &inputs);
      }
      if (at[EXPANDEXCEPT]) {
        const pce_matrix m = positional_cube_expand_matrix_to_canonical_minterms_form_except_literals(cover, n, keep);
        print_info("INFO: Executing \"expand_min\" PCE Operation [%s()]\n", kSelf);
        printf("%d\n\tMinTerms-", int(m.size()));
        dump_positional_cube_matrix(&m, n, &inputs);
      }
    }
    if (at[OFFSET]) {
      pce_matrix off = positional_cube_universe_sharp_matrix(cover, n);
      print_info("INFO: Executing \"offset\" PCE Operation [%s()]\n", kSelf);
      printf("\tOFF-");
      dump_positional_cube_matrix(&off, n, &inputs);
      positional_cube_matrix_containment_elimination(off, n);
      printf("\tOFF_elim-");
      dump_positional_cube_matrix(&off, n, &inputs);
    }
    print_divider_line();
  }
  return TCL_OK;
}

int list_library_flop_trays_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_lef_loaded()) return TCL_ERROR;
  library.libhash.for_each([](hashref, const auto& slot) {
    const auto& name = slot.name;
    if (name.compare(0, 4, "t0hd") != 0 || name.find("sdf") == std::string::npos) return;
    printf("Cell: %s (%0.3f, %0.3f), Pins: ", name.c_str(), slot.rec.width, slot.rec.height);
    for (const auto& pin : slot.rec.pins) printf("%s (%s), ", pin.name.c_str(), pin_direction_tag(pin.direction));
    printf("\n");
  });
  return TCL_OK;
}

int extract_functionally_equivalent_cells_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  extract_functionally_identical_components();
  return TCL_OK;
}

int report_functionally_equivalent_cells_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  dump_identical_components_list();
  return TCL_OK;
}

int list_component_identical_libcells_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<componentname>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  hashref component;
  if (get_componenthash_indices(args.word(1), component, currentflowstep) != 1) {
    print_error("ERROR: Could not Find Component %s.\n", args.word(1));
    return TCL_ERROR;
  }
  dump_component_identical_libcells(component, currentflowstep);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"evaluate_boolean_function", evaluate_boolean_function_TCL},
    {"compute_PCE_boolean_operation", compute_PCE_boolean_operation_TCL},
    {"list_library_cell_boolean_info", list_library_cell_boolean_info_TCL},
    {"list_library_flop_trays", list_library_flop_trays_TCL},
    {"extract_functionally_equivalent_cells", extract_functionally_equivalent_cells_TCL},
    {"report_functionally_equivalent_cells", report_functionally_equivalent_cells_TCL},
    {"list_component_identical_libcells", list_component_identical_libcells_TCL},
});

}  // namespace

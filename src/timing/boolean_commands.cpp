// Console commands over Boolean function texts and positional cubes.
#include <tcl.h>

#include <cstring>
#include <string>

#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/boolean_expression.h"
#include "timing/pce_logic.h"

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
    if (Tcl_GetIntFromObj(nullptr, objv[i], &v) != TCL_OK) {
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
    if (Tcl_GetIntFromObj(nullptr, objv[first + k], &v) != TCL_OK || v < pcevoid || v > pcedc) return false;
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

const CommandRegistrar registrar({
    {"evaluate_boolean_function", evaluate_boolean_function_TCL},
    {"compute_PCE_boolean_operation", compute_PCE_boolean_operation_TCL},
});

}  // namespace

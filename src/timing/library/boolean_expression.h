// Boolean function texts (Liberty `function` and `when` strings) as binary expression trees:
// scanning and parsing, printing, four-valued evaluation and don't-care marking.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// '0', '1', 'x' (unknown), 'z' (high impedance, read as 'x' by the binary operators),
// 'd' (don't care, written by don't-care propagation) and '\0' (no value).
using logic_value = char;

enum exprtree_node_type {
  EXPR_LEAF = 1,
  EXPR_AND = 2,
  EXPR_OR = 3,
  EXPR_XOR = 4,
  EXPR_LOGICAL_AND = 5,
  EXPR_LOGICAL_OR = 6,
  EXPR_EQUAL = 7
};

struct exprtree_node {
  std::string text;       // leaf token text (pin name or constant); empty for operators
  logic_value value = 0;  // set by the caller on leaves, by evaluation on operators
  int type = EXPR_LEAF;
  int negation = 0;  // 1 when the node's value is complemented
  exprtree_node* parent = nullptr;
  exprtree_node* left = nullptr;  // operand written first
  exprtree_node* right = nullptr;
};

// Parser stack limit; a text needing more states fails with "memory exhausted".
constexpr int EXPRTREE_MAXSTACK = 10000;

// Makes `text` the input of the next exprTrparse.
void exprTr_scan_string(std::string_view text);

// Parses the input set by exprTr_scan_string. Returns 0 with *root set; 1 on a syntax error
// (one red line printed); 2 when the parse would need more than EXPRTREE_MAXSTACK states.
// When `leaves` is given, every leaf is appended to it in text order. On failure *root is
// left unchanged and nothing is owned by the caller (leaves appended so far are removed).
int exprTrparse(exprtree_node** root, std::vector<exprtree_node*>* leaves = nullptr);

// Parser actions, exposed for building trees by hand.
exprtree_node* insert_leaf_node(std::string_view text, std::vector<exprtree_node*>* leaves);
exprtree_node* insert_parent_node(int type, exprtree_node* left, exprtree_node* right);

// Frees the whole tree and sets *root to nullptr; a null root is a no-op.
void free_expr_tree(exprtree_node** root);

// Prints the tree on its side, root to the right (in-order, one node a line).
void print_expr_tree_root(const exprtree_node* root);

// Four-valued operators.
logic_value bool_and_operation(logic_value a, logic_value b);
logic_value bool_or_operation(logic_value a, logic_value b);
logic_value bool_xor_operation(logic_value a, logic_value b);
logic_value bool_not_operation(logic_value a);

// Value of one operator node from its children (a leaf: its own value through its negation).
logic_value calculate_tree_node_boolean_value(exprtree_node* node);
// Evaluates the tree bottom-up for the leaf values stored by the caller.
logic_value evaluate_boolean_expression_tree_output(exprtree_node* root);
// After an evaluation: marks as 'd' the nodes whose value cannot change the result.
void propagate_boolean_expression_tree_dont_cares(exprtree_node* root);

// Owns one parsed tree and its leaf list.
class ExprTree {
 public:
  ExprTree() = default;
  ~ExprTree() { free_expr_tree(&root); }
  ExprTree(const ExprTree&) = delete;
  ExprTree& operator=(const ExprTree&) = delete;

  // Parses `text`, replacing any tree held; returns exprTrparse's code.
  int parse(std::string_view text);

  exprtree_node* root = nullptr;
  std::vector<exprtree_node*> leaves;
};

// Constant leaf texts: 0 for "0", "1'b0" and the quoted 0; 1 for "1", "1'b1" and the quoted 1;
// -1 for any other text.
int expr_constant_value(std::string_view text);

// Truth table of a tree over nvars variables (nvars <= 20): bit m of the table is the value of
// the function when variable v has bit v of m. `variable_of` maps a leaf text to its variable
// number, or to -1 when the leaf is a constant (its value then comes from expr_constant_value;
// any other text reads as 0). Equality nodes are 0. Returns false when nvars is out of range.
template <class F>
bool expr_truth_table(const exprtree_node* root, int nvars, F&& variable_of, std::vector<uint64_t>& table);

// ---- implementation of the template ----
namespace exprtree_detail {
// Post-order list of the nodes (children before their parent), without recursion.
void postorder(const exprtree_node* root, std::vector<const exprtree_node*>& out);
void variable_pattern(int v, int nvars, std::vector<uint64_t>& out);
}  // namespace exprtree_detail

template <class F>
bool expr_truth_table(const exprtree_node* root, int nvars, F&& variable_of, std::vector<uint64_t>& table) {
  if (nvars < 0 || nvars > 20 || !root) return false;
  const size_t words = nvars >= 6 ? (size_t(1) << (nvars - 6)) : 1;
  const uint64_t used = nvars >= 6 ? ~uint64_t(0) : ((uint64_t(1) << (1u << nvars)) - 1);
  std::vector<const exprtree_node*> order;
  exprtree_detail::postorder(root, order);
  // Each node's table, kept until its parent has used it.
  std::vector<std::vector<uint64_t>> stack;
  for (const exprtree_node* node : order) {
    std::vector<uint64_t> t;
    if (node->type == EXPR_LEAF) {
      const int v = variable_of(node->text);
      if (v >= 0 && v < nvars) {
        exprtree_detail::variable_pattern(v, nvars, t);
      } else {
        const int c = expr_constant_value(node->text);
        t.assign(words, c == 1 ? used : 0);
      }
    } else {
      std::vector<uint64_t> r = std::move(stack.back());
      stack.pop_back();
      t = std::move(stack.back());
      stack.pop_back();
      for (size_t w = 0; w < words; ++w) {
        switch (node->type) {
          case EXPR_AND:
          case EXPR_LOGICAL_AND: t[w] &= r[w]; break;
          case EXPR_OR:
          case EXPR_LOGICAL_OR: t[w] |= r[w]; break;
          case EXPR_XOR: t[w] ^= r[w]; break;
          default: t[w] = 0; break;
        }
      }
    }
    if (node->negation)
      for (auto& w : t) w = ~w & used;
    stack.push_back(std::move(t));
  }
  table = std::move(stack.back());
  return true;
}

#include "timing/library/boolean_expression.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "shell/messages.h"

// ---------------------------------------------------------------------------------------------
// Scanner. One parse at a time: the input and position are process-wide, like the Liberty reader.

namespace {

enum TokenKind {
  TK_END,
  TK_STRING,
  TK_B_ZERO,
  TK_B_ONE,
  TK_ZERO,
  TK_ONE,
  TK_AND,
  TK_STAR,
  TK_LOG_AND,
  TK_OR,
  TK_PLUS,
  TK_LOG_OR,
  TK_XOR,
  TK_EQUAL,
  TK_EXCLAM,
  TK_LPAREN,
  TK_RPAREN,
  TK_APOSTROPHE
};

const char* const kTokenNames[] = {"$end", "STRING", "B_ZERO", "B_ONE",  "ZERO",    "ONE",
                                   "TAND", "TSTAR",  "TLOG_AND", "TOR",  "TPLUS",   "TLOG_OR",
                                   "TXOR", "TEQUAL", "TEXCLAM", "TLPAREN", "TRPAREN", "TAPOSTROPHE"};

struct Token {
  TokenKind kind = TK_END;
  std::string_view text;
};

std::string g_input;
size_t g_pos = 0;

bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

Token next_token() {
  const std::string& s = g_input;
  while (g_pos < s.size()) {
    const size_t p = g_pos;
    const char c = s[p];
    auto take = [&](TokenKind k, size_t len) {
      g_pos = p + len;
      return Token{k, std::string_view(s).substr(p, len)};
    };
    if (is_name_char(c)) {
      if (c == '1' && s.compare(p + 1, 3, "'b0") == 0) return take(TK_B_ZERO, 4);
      if (c == '1' && s.compare(p + 1, 3, "'b1") == 0) return take(TK_B_ONE, 4);
      size_t e = p;
      while (e < s.size() && is_name_char(s[e])) ++e;
      return take(TK_STRING, e - p);
    }
    switch (c) {
      case '"':
        if (p + 2 < s.size() && s[p + 2] == '"' && (s[p + 1] == '0' || s[p + 1] == '1'))
          return take(s[p + 1] == '0' ? TK_ZERO : TK_ONE, 3);
        break;
      case '&': return p + 1 < s.size() && s[p + 1] == '&' ? take(TK_LOG_AND, 2) : take(TK_AND, 1);
      case '|': return p + 1 < s.size() && s[p + 1] == '|' ? take(TK_LOG_OR, 2) : take(TK_OR, 1);
      case '*': return take(TK_STAR, 1);
      case '+': return take(TK_PLUS, 1);
      case '^': return take(TK_XOR, 1);
      case '!': return take(TK_EXCLAM, 1);
      case '(': return take(TK_LPAREN, 1);
      case ')': return take(TK_RPAREN, 1);
      // A postfix apostrophe is the Liberty complement: A' is NOT A.
      case '\'': return take(TK_APOSTROPHE, 1);
      case '=':
        if (p + 1 < s.size() && s[p + 1] == '=') return take(TK_EQUAL, 2);
        putchar('=');
        break;
      default: break;
    }
    g_pos = p + 1;  // blanks and every other character separate tokens
  }
  return Token{TK_END, {}};
}

void print_parse_error(const std::string& msg) { print_error("%s\n", msg.c_str()); }

bool starts_operand(TokenKind k) {
  return k == TK_STRING || k == TK_B_ZERO || k == TK_B_ONE || k == TK_LPAREN || k == TK_EXCLAM;
}

// Binary operator of a token: node type and precedence (higher binds tighter); false if none.
bool binary_operator(TokenKind k, int& type, int& prec) {
  switch (k) {
    case TK_AND:
    case TK_STAR: type = EXPR_AND; prec = 4; return true;
    case TK_LOG_AND: type = EXPR_LOGICAL_AND; prec = 4; return true;
    case TK_OR:
    case TK_PLUS: type = EXPR_OR; prec = 3; return true;
    case TK_LOG_OR: type = EXPR_LOGICAL_OR; prec = 3; return true;
    case TK_XOR: type = EXPR_XOR; prec = 2; return true;
    case TK_EQUAL: type = EXPR_EQUAL; prec = 1; return true;
    default: return false;
  }
}

int precedence_of(int type) {
  switch (type) {
    case EXPR_AND:
    case EXPR_LOGICAL_AND: return 4;
    case EXPR_OR:
    case EXPR_LOGICAL_OR: return 3;
    case EXPR_XOR: return 2;
    default: return 1;
  }
}

}  // namespace

void exprTr_scan_string(std::string_view text) {
  g_input.assign(text.data(), text.size());
  g_pos = 0;
}

exprtree_node* insert_leaf_node(std::string_view text, std::vector<exprtree_node*>* leaves) {
  auto* n = new exprtree_node;
  n->text.assign(text.data(), text.size());
  n->type = EXPR_LEAF;
  if (leaves) leaves->push_back(n);
  return n;
}

exprtree_node* insert_parent_node(int type, exprtree_node* left, exprtree_node* right) {
  auto* n = new exprtree_node;
  n->type = type;
  n->left = left;
  n->right = right;
  if (left) left->parent = n;
  if (right) right->parent = n;
  return n;
}

// Operator-precedence parse with explicit stacks, so that deep nesting never recurses.
int exprTrparse(exprtree_node** root, std::vector<exprtree_node*>* leaves) {
  enum Mark { M_OP, M_LPAREN, M_EXCLAM };
  struct Pending {
    Mark mark;
    int type;
  };
  std::vector<exprtree_node*> operands;
  std::vector<Pending> ops;
  const size_t leaves_before = leaves ? leaves->size() : 0;
  int open_parens = 0;

  auto fail = [&](int code, const std::string& msg) {
    print_parse_error(msg);
    for (exprtree_node* n : operands) free_expr_tree(&n);
    if (leaves) leaves->resize(leaves_before);
    return code;
  };
  auto unexpected = [](const Token& t) { return std::string("syntax error, unexpected ") + kTokenNames[t.kind]; };
  auto reduce_top = [&]() {
    exprtree_node* r = operands.back();
    operands.pop_back();
    exprtree_node* l = operands.back();
    operands.back() = insert_parent_node(ops.back().type, l, r);
    ops.pop_back();
  };
  // A completed operand takes the complement of a "!" written before it.
  auto complete_operand = [&](exprtree_node* n) {
    if (!ops.empty() && ops.back().mark == M_EXCLAM) {
      ops.pop_back();
      n->negation ^= 1;
    }
    operands.push_back(n);
  };

  Token t = next_token();
  // A quoted constant can only be the whole text.
  if (t.kind == TK_ZERO || t.kind == TK_ONE) {
    exprtree_node* leaf = insert_leaf_node(t.text, leaves);
    operands.push_back(leaf);
    Token e = next_token();
    if (e.kind != TK_END) return fail(1, unexpected(e) + ", expecting $end");
    *root = leaf;
    return 0;
  }

  bool expect_operand = true;
  for (;;) {
    if (operands.size() + ops.size() + 1 > size_t(EXPRTREE_MAXSTACK)) return fail(2, "memory exhausted");
    if (expect_operand) {
      const bool after_exclam = !ops.empty() && ops.back().mark == M_EXCLAM;
      switch (t.kind) {
        case TK_STRING:
        case TK_B_ZERO:
        case TK_B_ONE:
          complete_operand(insert_leaf_node(t.text, leaves));
          expect_operand = false;
          break;
        case TK_LPAREN:
          ops.push_back({M_LPAREN, 0});
          ++open_parens;
          break;
        case TK_EXCLAM:
          if (!after_exclam) {
            ops.push_back({M_EXCLAM, 0});
            break;
          }
          [[fallthrough]];
        default:
          if (after_exclam) return fail(1, unexpected(t) + ", expecting STRING or B_ZERO or B_ONE or TLPAREN");
          return fail(1, unexpected(t));
      }
      t = next_token();
      continue;
    }
    // After a complete operand.
    int type = 0, prec = 0;
    if (t.kind == TK_APOSTROPHE) {
      operands.back()->negation ^= 1;
      t = next_token();
      continue;
    }
    if (starts_operand(t.kind)) {
      type = EXPR_AND;  // operands written side by side
      prec = 4;
    } else if (!binary_operator(t.kind, type, prec)) {
      if (t.kind == TK_RPAREN && open_parens > 0) {
        while (ops.back().mark != M_LPAREN) reduce_top();
        ops.pop_back();
        --open_parens;
        exprtree_node* inner = operands.back();
        operands.pop_back();
        complete_operand(inner);
        t = next_token();
        continue;
      }
      if (t.kind == TK_END && open_parens == 0) {
        while (!ops.empty()) reduce_top();
        *root = operands.back();
        return 0;
      }
      return fail(1, unexpected(t) + (open_parens > 0 ? ", expecting TRPAREN" : ", expecting $end"));
    }
    // Left-associative levels reduce equal precedence first; equality is right-associative.
    while (!ops.empty() && ops.back().mark == M_OP) {
      const int top = precedence_of(ops.back().type);
      if (top > prec || (top == prec && type != EXPR_EQUAL))
        reduce_top();
      else
        break;
    }
    ops.push_back({M_OP, type});
    expect_operand = true;
    if (!starts_operand(t.kind)) t = next_token();
  }
}

namespace exprtree_detail {
void postorder(const exprtree_node* root, std::vector<const exprtree_node*>& out) {
  out.clear();
  if (!root) return;
  // Reverse of a (node, right, left) pre-order is (left, right, node).
  std::vector<const exprtree_node*> stack{root};
  while (!stack.empty()) {
    const exprtree_node* n = stack.back();
    stack.pop_back();
    out.push_back(n);
    if (n->left) stack.push_back(n->left);
    if (n->right) stack.push_back(n->right);
  }
  for (size_t i = 0, j = out.size() - 1; i < j; ++i, --j) std::swap(out[i], out[j]);
}

void variable_pattern(int v, int nvars, std::vector<uint64_t>& out) {
  const size_t words = nvars >= 6 ? (size_t(1) << (nvars - 6)) : 1;
  out.assign(words, 0);
  if (v < 6) {
    static const uint64_t kPattern[6] = {0xAAAAAAAAAAAAAAAAull, 0xCCCCCCCCCCCCCCCCull, 0xF0F0F0F0F0F0F0F0ull,
                                         0xFF00FF00FF00FF00ull, 0xFFFF0000FFFF0000ull, 0xFFFFFFFF00000000ull};
    const uint64_t used = nvars >= 6 ? ~uint64_t(0) : ((uint64_t(1) << (1u << nvars)) - 1);
    for (auto& w : out) w = kPattern[v] & used;
  } else {
    const size_t period = size_t(1) << (v - 6);  // words per half period
    for (size_t w = 0; w < words; ++w)
      if ((w / period) & 1) out[w] = ~uint64_t(0);
  }
}
}  // namespace exprtree_detail

void free_expr_tree(exprtree_node** root) {
  if (!root || !*root) return;
  std::vector<const exprtree_node*> order;
  exprtree_detail::postorder(*root, order);
  for (const exprtree_node* n : order) delete n;
  *root = nullptr;
}

int ExprTree::parse(std::string_view text) {
  free_expr_tree(&root);
  leaves.clear();
  exprTr_scan_string(text);
  return exprTrparse(&root, &leaves);
}

int expr_constant_value(std::string_view t) {
  if (t == "0" || t == "1'b0" || t == "\"0\"") return 0;
  if (t == "1" || t == "1'b1" || t == "\"1\"") return 1;
  return -1;
}

void print_expr_tree_root(const exprtree_node* root) {
  if (!root) return;
  // Depth of the tree, then an in-order walk with explicit levels.
  int depth = 0;
  {
    std::vector<std::pair<const exprtree_node*, int>> st{{root, 1}};
    while (!st.empty()) {
      auto [n, l] = st.back();
      st.pop_back();
      if (l > depth) depth = l;
      if (n->left) st.push_back({n->left, l + 1});
      if (n->right) st.push_back({n->right, l + 1});
    }
  }
  std::vector<std::pair<const exprtree_node*, int>> st;
  const exprtree_node* cur = root;
  int level = 1;
  while (cur || !st.empty()) {
    while (cur) {
      st.push_back({cur, level});
      cur = cur->left;
      ++level;
    }
    auto [n, l] = st.back();
    st.pop_back();
    for (int i = 0; i < depth - l; ++i) putchar('\t');
    if (n->negation) fputs("! ", stdout);
    const char* sym = nullptr;
    switch (n->type) {
      case EXPR_LEAF: sym = n->text.c_str(); break;
      case EXPR_AND: sym = "&"; break;
      case EXPR_OR: sym = "|"; break;
      case EXPR_XOR: sym = "^"; break;
      case EXPR_LOGICAL_AND: sym = "&&"; break;
      case EXPR_LOGICAL_OR: sym = "||"; break;
      case EXPR_EQUAL: sym = "=="; break;
      default:
        print_error("Error in printing the expression tree!");
        exit(1);
    }
    printf("%s\n", sym);
    cur = n->right;
    level = l + 1;
  }
}

logic_value bool_and_operation(logic_value a, logic_value b) {
  const bool ax = a == 'x' || a == 'z';
  if (a == '0') return '0';
  if (a == '1') return b == '0' ? '0' : b == '1' ? '1' : 'x';
  if (ax) return b == '0' ? '0' : 'x';
  return 0;
}

logic_value bool_or_operation(logic_value a, logic_value b) {
  const bool bx = b == 'x' || b == 'z';
  if (a == '0') return b == '0' ? '0' : bx ? 'x' : '1';
  if (a == '1') return '1';
  if (a == 'x' || a == 'z') return b == '1' ? '1' : 'x';
  return 0;
}

logic_value bool_xor_operation(logic_value a, logic_value b) {
  const bool bx = b == 'x' || b == 'z';
  if (a == '0') return b == '0' ? '0' : b == '1' ? '1' : bx ? 'x' : 0;
  if (a == '1') return b == '0' ? '1' : b == '1' ? '0' : bx ? 'x' : 0;
  if (a == 'x' || a == 'z') return 'x';
  return 0;
}

logic_value bool_not_operation(logic_value a) {
  switch (a) {
    case '0': return '1';
    case '1': return '0';
    case 'x': return 'x';
    case 'z': return 'z';
    default: return 0;
  }
}

static logic_value operand_value(const exprtree_node* n) {
  return n->negation ? bool_not_operation(n->value) : n->value;
}

logic_value calculate_tree_node_boolean_value(exprtree_node* node) {
  if (!node) return 0;
  if (node->type == EXPR_LEAF) return operand_value(node);
  const logic_value a = node->left ? operand_value(node->left) : 0;
  const logic_value b = node->right ? operand_value(node->right) : 0;
  logic_value v = 0;
  switch (node->type) {
    case EXPR_AND:
    case EXPR_LOGICAL_AND: v = bool_and_operation(a, b); break;
    case EXPR_OR:
    case EXPR_LOGICAL_OR: v = bool_or_operation(a, b); break;
    case EXPR_XOR: v = bool_xor_operation(a, b); break;
    default: v = 0; break;  // equality has no value
  }
  node->value = v;
  return v;
}

logic_value evaluate_boolean_expression_tree_output(exprtree_node* root) {
  if (!root) return 0;
  std::vector<const exprtree_node*> order;
  exprtree_detail::postorder(root, order);
  for (const exprtree_node* n : order)
    if (n->type != EXPR_LEAF) calculate_tree_node_boolean_value(const_cast<exprtree_node*>(n));
  root->value = operand_value(root);
  return root->value;
}

void propagate_boolean_expression_tree_dont_cares(exprtree_node* root) {
  if (!root) return;
  std::vector<exprtree_node*> st{root};
  while (!st.empty()) {
    exprtree_node* n = st.back();
    st.pop_back();
    if (n->parent) {
      const logic_value p = n->parent->value;
      const bool known = n->value == '0' || n->value == '1';
      if (((p == '0' || p == '1') && !known) || p == 'd') {
        n->value = 'd';
        if (n->type == EXPR_LEAF) printf("DEBUG: Boolean Expression Tree Node %s is Don't Care.\n", n->text.c_str());
      }
    }
    if (n->right) st.push_back(n->right);
    if (n->left) st.push_back(n->left);
  }
}

#include "timing/library/boolean_expression.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/messages.h"

namespace {

// Fully parenthesised form: "!" before a negated node, operators by their printed symbol.
std::string render(const exprtree_node* n) {
  if (!n) return "<none>";
  std::string neg = n->negation ? "!" : "";
  if (n->type == EXPR_LEAF) return neg + n->text;
  static const char* const sym[] = {"", "", "&", "|", "^", "&&", "||", "=="};
  return neg + "(" + render(n->left) + sym[n->type] + render(n->right) + ")";
}

struct Parsed {
  int code = -1;
  std::string tree;
  std::string out;
  size_t leaves = 0;
};

Parsed parse(const std::string& text) {
  Parsed p;
  testing::internal::CaptureStdout();
  ExprTree t;
  p.code = t.parse(text);
  fflush(stdout);
  p.out = testing::internal::GetCapturedStdout();
  p.tree = p.code == 0 ? render(t.root) : "<none>";
  p.leaves = t.leaves.size();
  return p;
}

TEST(BooleanExpression, PrecedenceAssociativityAndOperators) {
  struct Case {
    const char* text;
    const char* tree;
  } cases[] = {
      {"A B + C", "((A&B)|C)"},
      {"A + B C", "(A|(B&C))"},
      {"A | B ^ C", "((A|B)^C)"},
      {"A ^ B | C", "(A^(B|C))"},
      {"A ^ B ^ C", "((A^B)^C)"},
      {"A == B == C", "(A==(B==C))"},
      {"A & B | C ^ D == E", "((((A&B)|C)^D)==E)"},
      {"A * B & C && D", "(((A&B)&C)&&D)"},
      {"A + B | C || D", "(((A|B)|C)||D)"},
      {"!A & B", "(!A&B)"},
      {"!(A & B)", "!(A&B)"},
      {"(!((S A) + (!S B)))", "!((S&A)|(!S&B))"},
      {"A[0]", "(A&0)"},
      {"1'b1 & A", "(1'b1&A)"},
      {"1'b0+B", "(1'b0|B)"},
      {"\"1\"", "\"1\""},
      {"\"0\"", "\"0\""},
      {"A\t&\nB", "(A&B)"},
      {"((A))", "A"},
      // A postfix apostrophe is the complement, also after a parenthesis, and cancels in pairs.
      {"A'", "!A"},
      {"A''", "A"},
      {"A' B", "(!A&B)"},
      {"A'B+C", "((!A&B)|C)"},
      {"(A+B)'", "!(A|B)"},
      {"!A'", "A"},
      // Double complement is the identity.
      {"!(!A)", "A"},
      {"!(!(A B))", "(A&B)"},
  };
  for (const auto& c : cases) {
    Parsed p = parse(c.text);
    EXPECT_EQ(p.code, 0) << c.text << "\n" << p.out;
    EXPECT_EQ(p.tree, c.tree) << c.text;
  }
}

TEST(BooleanExpression, LeavesInTextOrderAndSingleEqualsEchoed) {
  Parsed p = parse("A & A");
  EXPECT_EQ(p.leaves, 2u);
  p = parse("A = B");
  EXPECT_EQ(p.tree, "(A&B)");
  EXPECT_EQ(p.out, "=");
  p = parse("1'b1 & A");
  EXPECT_EQ(p.leaves, 2u);
}

TEST(BooleanExpression, SyntaxErrorsNameTheTokens) {
  struct Case {
    const char* text;
    const char* line;
  } cases[] = {
      {"", "syntax error, unexpected $end"},
      {"   ", "syntax error, unexpected $end"},
      {"(A", "syntax error, unexpected $end, expecting TRPAREN"},
      {"A)", "syntax error, unexpected TRPAREN, expecting $end"},
      {"!!A", "syntax error, unexpected TEXCLAM, expecting STRING or B_ZERO or B_ONE or TLPAREN"},
      {"A &", "syntax error, unexpected $end"},
      {"\"1\" & A", "syntax error, unexpected TAND, expecting $end"},
      {"A & \"1\"", "syntax error, unexpected ONE"},
      {"(A \"0\")", "syntax error, unexpected ZERO, expecting TRPAREN"},
      {"'A", "syntax error, unexpected TAPOSTROPHE"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    exprtree_node* root = nullptr;
    std::vector<exprtree_node*> leaves;
    exprTr_scan_string(c.text);
    const int code = exprTrparse(&root, &leaves);
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1) << c.text;
    EXPECT_EQ(root, nullptr) << c.text;
    EXPECT_TRUE(leaves.empty()) << c.text;
    EXPECT_EQ(out, std::string(c.line) + "\n") << c.text;  // no colour into a file
  }
}

TEST(BooleanExpression, DeepNestingFailsCleanlyAndLongChainsNeverRecurse) {
  Parsed p = parse(std::string(20000, '(') + "A" + std::string(20000, ')'));
  EXPECT_EQ(p.code, 2);
  EXPECT_NE(p.out.find("memory exhausted"), std::string::npos);

  p = parse(std::string(3000, '(') + "A" + std::string(3000, ')'));
  EXPECT_EQ(p.code, 0);
  EXPECT_EQ(p.tree, "A");

  // 300,000 operands: a left-deep tree far deeper than any call stack could walk.
  std::string text = "A0";
  for (int i = 1; i < 300000; ++i) text += " & A" + std::to_string(i % 7);
  ExprTree t;
  ASSERT_EQ(t.parse(text), 0);
  ASSERT_EQ(t.leaves.size(), 300000u);
  for (auto* l : t.leaves) l->value = '1';
  EXPECT_EQ(evaluate_boolean_expression_tree_output(t.root), '1');
  t.leaves[123456]->value = '0';
  EXPECT_EQ(evaluate_boolean_expression_tree_output(t.root), '0');
}

TEST(BooleanExpression, FourValuedOperatorTables) {
  const char vals[] = {'0', '1', 'x', 'z', 'q'};
  // Rows a, columns b in the order of vals; 0 stands for NUL.
  const char andt[5][5] = {{'0', '0', '0', '0', '0'},
                           {'0', '1', 'x', 'x', 'x'},
                           {'0', 'x', 'x', 'x', 'x'},
                           {'0', 'x', 'x', 'x', 'x'},
                           {0, 0, 0, 0, 0}};
  const char ort[5][5] = {{'0', '1', 'x', 'x', '1'},
                          {'1', '1', '1', '1', '1'},
                          {'x', '1', 'x', 'x', 'x'},
                          {'x', '1', 'x', 'x', 'x'},
                          {0, 0, 0, 0, 0}};
  const char xort[5][5] = {{'0', '1', 'x', 'x', 0},
                           {'1', '0', 'x', 'x', 0},
                           {'x', 'x', 'x', 'x', 'x'},
                           {'x', 'x', 'x', 'x', 'x'},
                           {0, 0, 0, 0, 0}};
  for (int a = 0; a < 5; ++a)
    for (int b = 0; b < 5; ++b) {
      EXPECT_EQ(bool_and_operation(vals[a], vals[b]), andt[a][b]) << vals[a] << vals[b];
      EXPECT_EQ(bool_or_operation(vals[a], vals[b]), ort[a][b]) << vals[a] << vals[b];
      EXPECT_EQ(bool_xor_operation(vals[a], vals[b]), xort[a][b]) << vals[a] << vals[b];
    }
  EXPECT_EQ(bool_not_operation('0'), '1');
  EXPECT_EQ(bool_not_operation('1'), '0');
  EXPECT_EQ(bool_not_operation('x'), 'x');
  EXPECT_EQ(bool_not_operation('z'), 'z');
  EXPECT_EQ(bool_not_operation('q'), 0);
}

TEST(BooleanExpression, EvaluationAppliesRootNegationAndEqualityHasNoValue) {
  ExprTree t;
  ASSERT_EQ(t.parse("!(A & B)"), 0);
  t.leaves[0]->value = '1';
  t.leaves[1]->value = '1';
  EXPECT_EQ(evaluate_boolean_expression_tree_output(t.root), '0');
  EXPECT_EQ(t.root->value, '0');

  ASSERT_EQ(t.parse("A == B"), 0);
  t.leaves[0]->value = '1';
  t.leaves[1]->value = '1';
  EXPECT_EQ(evaluate_boolean_expression_tree_output(t.root), 0);

  // The caller's value is used, not the constant's text.
  ASSERT_EQ(t.parse("1'b1 & A"), 0);
  t.leaves[0]->value = '0';
  t.leaves[1]->value = '1';
  EXPECT_EQ(evaluate_boolean_expression_tree_output(t.root), '0');

  ASSERT_EQ(t.parse("!A"), 0);
  t.leaves[0]->value = '1';
  EXPECT_EQ(evaluate_boolean_expression_tree_output(t.root), '0');
}

TEST(BooleanExpression, DontCarePropagationMarksMaskedLeaves) {
  ExprTree t;
  ASSERT_EQ(t.parse("A & B"), 0);
  t.leaves[0]->value = '0';
  t.leaves[1]->value = 'x';
  evaluate_boolean_expression_tree_output(t.root);
  testing::internal::CaptureStdout();
  propagate_boolean_expression_tree_dont_cares(t.root);
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "DEBUG: Boolean Expression Tree Node B is Don't Care.\n");
  EXPECT_EQ(t.leaves[0]->value, '0');
  EXPECT_EQ(t.leaves[1]->value, 'd');
  EXPECT_EQ(t.root->value, '0');

  // A don't-care subtree passes 'd' to all of its nodes.
  ASSERT_EQ(t.parse("A | (B & C)"), 0);
  t.leaves[0]->value = '1';
  t.leaves[1]->value = 'x';
  t.leaves[2]->value = 'x';
  evaluate_boolean_expression_tree_output(t.root);
  testing::internal::CaptureStdout();
  propagate_boolean_expression_tree_dont_cares(t.root);
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "DEBUG: Boolean Expression Tree Node B is Don't Care.\n"
            "DEBUG: Boolean Expression Tree Node C is Don't Care.\n");
}

TEST(BooleanExpression, PrintsTheTreeOnItsSide) {
  struct Case {
    const char* text;
    const char* out;
  } cases[] = {
      {"A", "A\n"},
      {"!A", "! A\n"},
      {"A & B", "A\n\t&\nB\n"},
      {"!(A B) + C", "A\n\t! &\nB\n\t\t|\n\tC\n"},
      {"A && B || C ^ D == E", "A\n\t&&\nB\n\t\t||\n\tC\n\t\t\t^\n\t\tD\n\t\t\t\t==\n\t\t\tE\n"},
  };
  for (const auto& c : cases) {
    ExprTree t;
    ASSERT_EQ(t.parse(c.text), 0);
    testing::internal::CaptureStdout();
    print_expr_tree_root(t.root);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.text;
  }
}

TEST(BooleanExpression, TruthTableOfATree) {
  ExprTree t;
  ASSERT_EQ(t.parse("(A ^ B) + C' + 1'b0"), 0);
  std::vector<uint64_t> table;
  auto var = [](const std::string& s) { return s == "A" ? 0 : s == "B" ? 1 : s == "C" ? 2 : -1; };
  ASSERT_TRUE(expr_truth_table(t.root, 3, var, table));
  uint64_t want = 0;
  for (int m = 0; m < 8; ++m)
    if (((m & 1) ^ ((m >> 1) & 1)) || !((m >> 2) & 1)) want |= uint64_t(1) << m;
  EXPECT_EQ(table[0], want);

  // Variables above the word size.
  ASSERT_EQ(t.parse("G & !H"), 0);
  auto var2 = [](const std::string& s) { return s == "G" ? 6 : 7; };
  ASSERT_TRUE(expr_truth_table(t.root, 8, var2, table));
  ASSERT_EQ(table.size(), 4u);
  for (int m = 0; m < 256; ++m) {
    const bool want_bit = ((m >> 6) & 1) && !((m >> 7) & 1);
    EXPECT_EQ(bool((table[size_t(m >> 6)] >> (m & 63)) & 1), want_bit) << m;
  }
}

}  // namespace

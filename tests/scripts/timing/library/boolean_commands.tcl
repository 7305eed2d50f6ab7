# Boolean evaluation and cube operations from the console, with their refusals.
evaluate_boolean_function "!(A & B)" 1 1
evaluate_boolean_function "A' + 1'b1 B" 2 2 1
evaluate_boolean_function "A == B" 1 3
foreach bad {
  {evaluate_boolean_function "A & A" 1}
  {evaluate_boolean_function "A & B" 0 1}
  {evaluate_boolean_function "A & B" 1 7}
  {evaluate_boolean_function "A & B" 1 x}
  {evaluate_boolean_function "(A" 1}
  {evaluate_boolean_function -A 1}
} {
  if {![catch $bad]} { error "accepted: $bad" }
}
compute_PCE_boolean_operation -operation union -vector_a 1 3 -vector_b 2 3
compute_PCE_boolean_operation -operation superset -vector_a 3 3 -vector_b 1 2
compute_PCE_boolean_operation -operation intersect -vector_a 1 3 -vector_b 3 2
compute_PCE_boolean_operation -operation distance -vector_a 1 3 -vector_b 2 3
compute_PCE_boolean_operation -operation cofactor -vector_a 1 3 -vector_b 1 3
compute_PCE_boolean_operation -operation sharp -vector_a 2 1 -vector_b 1 2
compute_PCE_boolean_operation -operation sharp -vector_a 1 3 -vector_b 1 3
foreach bad {
  {compute_PCE_boolean_operation -operation intersection -vector_a 3 3 -vector_b 1 2}
  {compute_PCE_boolean_operation -operation union -vector_a 3 4 -vector_b 1 2}
  {compute_PCE_boolean_operation -operation union -vector_a 3 -1 -vector_b 1 2}
  {compute_PCE_boolean_operation -operation union -vector_a 3 3 3 -vector_b 1 2}
  {compute_PCE_boolean_operation -operation union -vector_a 3 a -vector_b 1 2}
  {compute_PCE_boolean_operation -operation union -vector_a 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 -vector_b 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1}
  {compute_PCE_boolean_operation -vector_a 1 -operation union -vector_b 1}
  {compute_PCE_boolean_operation -operation union -vector_a 1 -vector_b}
} {
  if {![catch $bad]} { error "accepted: $bad" }
}
compute_PCE_boolean_operation -operation union -vector_a 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 -vector_b 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2

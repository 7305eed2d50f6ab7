# The partition checker's METIS graphs and cut counts on a hand-made netlist: a net of three
# cells and two of two become cliques (pair weights 6 and 12), a net of 16 cells a clique of
# weight 1 and one of 17 cells its driver's star; the driver-sink model for comparison; and a
# partition's nets cut, span and balance (largest part over the average of k, an empty part
# counted). Only the checker runs here: it is the evaluator of bench/compare_partitioners.sh.
set tmp $env(TALVO_TEST_TMP)
set lef tests/data/osu/osu018_stdcells.lef
# u0 drives u1 and u2 (n0), which drive u3 (n1, n2); u3 drives u4 to u19 (n3, 17 cells); u4
# drives u5 to u19 (n4, 16 cells).
set v "module g (a);\ninput a;\nwire n0, n1, n2, n3, n4;\n"
append v "INVX1 u0 (.A(a), .Y(n0));\nINVX1 u1 (.A(n0), .Y(n1));\nINVX1 u2 (.A(n0), .Y(n2));\n"
append v "NAND2X1 u3 (.A(n1), .B(n2), .Y(n3));\nINVX1 u4 (.A(n3), .Y(n4));\n"
for {set i 5} {$i <= 19} {incr i} { append v "NAND2X1 u$i (.A(n3), .B(n4), .Y());\n" }
append v "endmodule\n"
set fh [open $tmp/g.v w]
puts -nonewline $fh $v
close $fh
proc graph {model} {
  exec python3 tests/tools/partition_check.py metis $::tmp/g.v --lef $::lef --graph $::tmp/$model --model $model
  set fh [open $::tmp/$model]
  set lines [split [string trimright [read $fh] \n] \n]
  close $fh
  return $lines
}
proc ones {from to} {
  set words {}
  for {set i $from} {$i <= $to} {incr i} { lappend words $i 1 }
  return $words
}
proc expect_line {lines index want what} {
  if {[lindex $lines $index] ne $want} { error "$what: line $index is {[lindex $lines $index]}, expected {$want}" }
}
# Vertex i + 1 is ui; weights in 0.01 um^2 (INVX1 16 um^2, NAND2X1 24 um^2).
set clique [graph clique]
expect_line $clique 0 "20 141 011" clique
expect_line $clique 1 "1600 2 6 3 6" clique
expect_line $clique 2 "1600 1 6 3 6 4 12" clique
expect_line $clique 4 "2400 2 12 3 12 [ones 5 20]" clique
expect_line $clique 5 "1600 [ones 4 4] [ones 6 20]" clique
expect_line $clique 6 "2400 [ones 4 5] [ones 7 20]" clique
set pairs [graph pairs]
expect_line $pairs 0 "20 35 011" pairs
expect_line $pairs 1 "1600 2 1 3 1" pairs
expect_line $pairs 6 "2400 4 1 5 1" pairs
set fh [open $tmp/clique.names]
set names [read $fh]
close $fh
if {[lrange $names 0 1] ne {g/u0 g/u1} || [llength $names] != 20} { error "names: $names" }

# u0 to u3 in part 0, u4 to u18 in part 1, u19 in part 2: n3 reaches three parts, n4 two.
set fh [open $tmp/clique.part.3 w]
puts $fh [join [concat {0 0 0 0} [lrepeat 15 1] 2] \n]
close $fh
set got [exec python3 tests/tools/partition_check.py netcut $tmp/g.v --lef $lef --graph $tmp/clique \
             --metis $tmp/clique.part.3 --k 3]
if {$got ne "nets 2, span 3, balance 2.357, arearatio 14.667"} { error "k = 3: $got" }
# A fourth part without cells: the average falls, nothing is the smallest part.
set got [exec python3 tests/tools/partition_check.py netcut $tmp/g.v --lef $lef --graph $tmp/clique \
             --metis $tmp/clique.part.3 --k 4]
if {$got ne "nets 2, span 3, balance 3.143, arearatio inf"} { error "k = 4: $got" }
puts "CHECKER GRAPHS counted"

# Relative-timing paths and constraints on a buffer chain: a collection is never stored twice,
# a name is a prefix (p also holds the paths of p2), the slack follows the hand arithmetic of
# the listed delays (a negative margin adds), a slack of exactly 0 violates, and removals.
source tests/common/script_helpers.tcl
proc expect_near {what got want} { if {abs($got - $want) > 3e-6} { error "$what: $got, expected $want" } }
proc lmax {args} { return [lindex [lsort -real $args] end] }
proc lmin {args} { return [lindex [lsort -real $args] 0] }
proc delays {text} {
  set d {}
  foreach {all v} [regexp -all -inline {\tPath Delay: ([0-9.]+)} $text] { lappend d $v }
  return $d
}

set dir $env(TALVO_TEST_TMP)
refused {set_RT_path -from a -to y -corner 0 -longest -name p}
set f [open $dir/chain.v w]
puts $f "module chain (a, b, y, z);\n  input a, b;\n  output y, z;\n  wire n1, n2;\n  BUFX2 u1 (.A(a), .Y(n1));\n  BUFX2 u2 (.A(n1), .Y(n2));\n  BUFX2 u3 (.A(n2), .Y(y));\n  BUFX2 v1 (.A(b), .Y(z));\nendmodule"
close $f
load_lef {tests/data/osu/osu018_stdcells.lef}
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog $dir/chain.v

refused {remove_RT_path -all}
refused {set_RT_path -from chain/a -rise_from chain/a -to chain/u3/Y -corner 0 -longest -name p}
refused {set_RT_path -from chain/a -to chain/u3/Y -corner 0 -longest -shortest -name p}
refused {set_RT_path -from chain/a -to chain/u3/Y -corner 0 -longest -stopatsequential 2 -name p}
refused {set_RT_path -from chain/nosuch -to chain/u3/Y -corner 0 -longest -name p}

# A rising and a falling launch: two paths under one collection name.
set text [output_of {set_RT_path -from chain/a -to chain/u3/Y -corner 0 -longest -name p}]
set pdelays [delays $text]
if {[llength $pdelays] != 2} { error "p: $pdelays" }
refused {set_RT_path -from chain/a -to chain/u3/Y -corner 0 -longest -name p}
set text [output_of {list_RT_path p}]
if {[llength [delays $text]] != 2} { error "p listed again: $text" }

set text [output_of {set_RT_path -rise_from chain/b -to chain/v1/Y -corner 0 -longest -name p2}]
set p2 [lindex [delays $text] 0]
set text [output_of {set_RT_path -from chain/b -to chain/v1/Y -corner 0 -longest -name q}]
set qdelays [delays $text]
set qslow [lmax {*}$qdelays]
set qfast [lmin {*}$qdelays]

# p now also holds p2's path: its fastest path is p2's.
set text [output_of {list_RT_path p -min}]
if {[llength [delays $text]] != 3} { error "p with p2: $text" }
set pfast [lmin {*}$pdelays $p2]
set pslow [lmax {*}$pdelays $p2]

refused {set_RT_constraint -primary_path q -reference_path q -margin 0 -less}
refused {set_RT_constraint -primary_path q -reference_path p -margin x -less}
refused {set_RT_constraint -primary_path q -reference_path p -margin 0 -other}
refused {set_RT_constraint -primary_path nosuch -reference_path p -margin 0 -less}
# Less-than: the slowest q against the fastest p, margin -0.5 adds 0.5.
set_RT_constraint -primary_path q -reference_path p -margin -0.5 -less
# Greater-than with the margin that makes the slack exactly 0: the fastest q against the
# slowest p2.
set_RT_constraint -primary_path q -reference_path p2 -margin [expr {$qfast - $p2}] -greater
set_RT_constraint -primary_path p -reference_path q -margin 1 -less

set text [output_of {report_RT_violations}]
puts $text
set slacks {}
foreach {all v state} [regexp -all -inline {Slack: (-?[0-9.]+) \((MET|VIOLATED)\)} $text] { lappend slacks $v $state }
expect_near "less-than slack" [lindex $slacks 0] [expr {$qslow + 0.5 - $pfast}]
if {[lindex $slacks 1] ne "VIOLATED"} { error "positive slack of a less-than met" }
if {[string first "+ 0.500000 < 0" $text] < 0} { error "no plus sign for the negative margin" }
expect_near "zero slack" [lindex $slacks 2] 0
if {[lindex $slacks 3] ne "VIOLATED"} { error "slack 0 met" }
expect_near "third slack" [lindex $slacks 4] [expr {$pslow - 1 - $qfast}]
if {[lindex $slacks 5] ne "MET"} { error "negative slack of a less-than violated" }
if {[string first "Total Violating Paths   : 2" $text] < 0} { error "violation count" }
if {[string first "Constraint Type: Less Than" [output_of {list_RT_constraints}]] < 0} { error "listing" }

# To a file; "-file" as the last word is refused.
report_RT_violations -file $dir/rt.txt
if {[file size $dir/rt.txt] == 0} { error "empty report file" }
refused {report_RT_violations x -file}
refused {list_RT_paths -max -min}

# The prefix p also removes the constraints whose primary paths belong to p2 (none) and p.
remove_RT_constraints p -match_primary_paths
set text [output_of {list_RT_constraints}]
if {[regexp -all {Constraint [0-9]+:} $text] != 2} { error "after removing p as primary: $text" }
refused {remove_RT_constraints -primary_path q}
# Both constraints left bind p2's path as their reference (the fastest of p is p2's).
remove_RT_constraints -primary_path q -reference_path p2
if {[string first "No constraints found!" [output_of {list_RT_constraints}]] < 0} { error "pair left" }
set_RT_constraint -primary_path q -reference_path p -margin 0 -greater
# Removing the paths of p (and p2) takes the constraint that uses them along.
remove_RT_path p
if {[string first "No constraints found!" [output_of {list_RT_constraints}]] < 0} { error "constraint outlived its path" }
set text [output_of {list_RT_paths}]
if {[llength [delays $text]] != [llength $qdelays]} { error "paths left: $text" }
remove_RT_path -all
refused {remove_RT_path q}
puts "relative timing done"

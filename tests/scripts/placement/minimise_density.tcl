# The simplex density minimiser on a chain of six inverters (OSU 0.18) piled at the core's
# corner: the best cost is no worse than the initial one, every inverter stays inside the core
# and the step is left in the manual placement state. The switch refusals change nothing.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set f [open $tmp/chain.v w]
puts $f "module chain (a, y);\n input a;\n output y;\n wire n1, n2, n3, n4, n5;"
puts $f " INVX1 u1 (.A(a), .Y(n1));\n INVX1 u2 (.A(n1), .Y(n2));\n INVX1 u3 (.A(n2), .Y(n3));"
puts $f " INVX1 u4 (.A(n3), .Y(n4));\n INVX1 u5 (.A(n4), .Y(n5));\n INVX1 u6 (.A(n5), .Y(y));\nendmodule"
close $f
load_lef tests/data/osu/osu018_stdcells.lef
refused {minimise_density -iterations 10}
load_verilog $tmp/chain.v
refused {minimise_density -iterations 10}
initialise_floorplan -corewidth 12 -coreheight 20
refused {minimise_density}
refused {minimise_density -iterations -1}
refused {minimise_density -iterations 10 -grid {-1 5}}
refused {minimise_density -iterations 10 -grid {0 5}}
refused {minimise_density -iterations 10 -grid 5}
refused {minimise_density -iterations 10 -stepsize {1 x}}
refused {minimise_density -iterations 10 -epsabs}
report_placementstate
minimise_density -iterations 300 -grid {2 2} -stepsize {1 2}
report_placementstate
# Every inverter (1.6 x 10) stays inside the 12 x 20 core.
set log $tmp/components.log
log_output_to_file $log
foreach c {u1 u2 u3 u4 u5 u6} { list_component chain/$c }
close_log_output_file
set f [open $log]
set text [read $f]
close $f
set found 0
foreach {- x y} [regexp -all -inline {Layout Location: \(([-0-9.]+), ([-0-9.]+)\)} $text] {
  incr found
  if {$x < 0 || $x + 1.6 > 12.0001 || $y < 0 || $y + 10 > 20.0001} { error "outside the core: $x $y" }
}
if {$found != 6} { error "$found locations" }

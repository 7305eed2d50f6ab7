# One clock, both of its edges: flip-flops behind an inverter on the clock (f1, f2) and one clocked
# on the falling edge (n4) capture on the falling edge, the others on the rising one. Each check is
# against the first capture edge after the path's launch edge (setup) and the one before it
# (hold): rise to fall half a period, fall to rise half a period, the same edge a whole one. f2/D
# is reached from both edges; input a is given from the falling edge. The expected slacks (ns) are
# those an independent timer gives on the same netlist, library and SDC with a propagated clock.
source tests/common/script_helpers.tcl
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog tests/data/osu/two_edges/two_edges.v
source tests/data/osu/two_edges/two_edges.sdc

#         end point  launch -> capture      setup       hold
set cases {
  {r0/D  "fall (input a) -> rise"     0.174076   0.631508}
  {f1/D  "rise -> fall"               0.193094   0.624282}
  {f2/D  "rise and fall -> fall"      0.185419   0.223602}
  {r3/D  "fall -> rise"              -0.040403   0.803694}
  {n4/D  "rise -> fall (DFFNEGX1)"    0.155748   0.542758}
  {y     "fall -> output"            -0.054933   0.983904}
  {z     "fall (DFFNEGX1) -> output"  0.090830   0.898168}
}
report_timing -corner 0 -longest -backannotate
report_timing -corner 0 -shortest -backannotate
expect_pin_slacks "full timing" two_edges $cases

# The path report of the end point both edges reach: the required time and arrival of the edge
# whose check gave the slack (launched on the rising edge, captured half a period later).
lassign [report_verdict [output_of {report_timing -corner 0 -longest -to two_edges/f2/D}]] required arrival slack
expect_near "f2/D setup report: required time less arrival" [expr {$required - $arrival}] $slack 1e-6
expect_near "f2/D setup report: slack" $slack 0.185419 1e-5

# The end points by slack, worst first, as their slacks order them.
foreach {analysis column word} {longest 2 Longest shortest 3 Shortest} {
  set listed [regexp -all -inline "Dumping $word Path to Gatepin two_edges/(\\S+)" \
                [output_of "report_top_${analysis}_slack_paths -paths [llength $cases]"]]
  set order {}
  foreach {line pin} $listed { lappend order $pin }
  set expected {}
  foreach c [lsort -real -index $column $cases] { lappend expected [lindex $c 0] }
  expect_equal "end points by $analysis slack" $order $expected
}

# The flip-flop checks alone (check_setup, check_hold) on the arrivals give the same slacks.
compute_delay -corner 0 -longest
compute_delay -corner 0 -shortest
check_setup -corner 0
check_hold -corner 0
foreach c $cases {
  lassign $c pin paths setup hold
  if {[string match {*/D} $pin]} {
    expect_near "flip-flop checks: $pin ($paths) setup slack" [get_pin_slack two_edges/$pin -longest -min] $setup 1e-5
    expect_near "flip-flop checks: $pin ($paths) hold slack" [get_pin_slack two_edges/$pin -shortest -min] $hold 1e-5
  }
}

# Path by path, each path is checked against the capture edge of its own launch edge: the worst
# setup path to f2/D is launched on the rising edge (half a period to its capture), the worst
# hold path on the falling edge.
report_timing -corner 0 -longest -backannotate
report_timing -corner 0 -shortest -backannotate
foreach {analysis start} {longest two_edges/r0/CLK shortest two_edges/f1/CLK} {
  set worst [lindex [get_timing_paths -$analysis -corner 0 -mode exhaustive -to two_edges/f2/D] 0]
  expect_equal "the worst $analysis path to f2/D starts at" [lindex $worst 0] $start
}
# The falling-edge cell n4 launches on its clock pin's fall: the worst path to z, and its slack,
# is the graph's, setup and hold.
foreach {analysis slack} {longest 0.090830 shortest 0.898168} {
  set text [output_of "get_timing_paths -$analysis -corner 0 -mode exhaustive -to two_edges/z"]
  if {![regexp {Path 0: \((\S+) -> two_edges/z\)\. Slack = (\S+)} $text -> start worst]} {
    error "no path to z in:\n$text"
  }
  expect_equal "the worst $analysis path to z starts at" $start two_edges/n4/CLK
  expect_near "the worst $analysis path to z: slack" $worst $slack 1e-5
}
report_timing -corner 0 -longest -backannotate
report_timing -corner 0 -shortest -backannotate

# Edits on the paths of both edges, each timed incrementally, give what a full timing gives.
set pins {}
foreach c $::cases { lappend pins two_edges/[lindex $c 0] }
foreach edit {
  {eco_upsize_component two_edges/u2}
  {eco_insert_buffer BUFX2 -from two_edges/r0/Q}
  {eco_insert_buffer BUFX2 -from two_edges/f1/Q}
} {
  expect_edit_equals_full $edit $pins
}

# A false path into an end point that both edges of the one clock reach (f2/D of two_edges: q0
# launched on the rising edge through u3/B, q1 on the falling edge through u2 and u3/A). Each edge
# is checked against its own capture edge, and the edge whose data a false path takes away is no
# check any more; the other end points are as without the false path. The expected slacks (ns)
# are OpenSTA's on the same netlist, library and SDC with a propagated clock. Before, the edge
# check counted the false path's arrival: left with the other edge's data only, f2/D kept the
# slack of the path the false path names (setup 0.185419 with u3/B false), or, when that arrival
# was the earlier one, gave the remaining edge's arrival to both edges (hold 0.223602 with u3/A
# false, the rising edge's check on the falling edge's data).
source tests/common/script_helpers.tcl
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}
set base {
  {r0/D  "fall (input a) -> rise"     0.174076   0.631508}
  {f1/D  "rise -> fall"               0.193094   0.624282}
  {r3/D  "fall -> rise"              -0.040403   0.803694}
  {n4/D  "rise -> fall (DFFNEGX1)"    0.155748   0.542758}
  {y     "fall -> output"            -0.054933   0.983904}
  {z     "fall (DFFNEGX1) -> output"  0.090830   0.898168}
}
#  false path                        f2/D setup  f2/D hold
set cases {
  {{-through [get_pins u3/B]}          0.500661   0.223602}
  {{-through [get_pins u3/A]}          0.185419   0.629141}
  {{-setup -through [get_pins u3/B]}   0.500661   0.223602}
  {{-hold -through [get_pins u3/A]}    0.185419   0.629141}
}
foreach c $cases {
  lassign $c exception setup hold
  output_of {
    catch clear_design_data
    load_verilog tests/data/osu/two_edges/two_edges.v
    source tests/data/osu/two_edges/two_edges.sdc
    eval set_false_path $exception
    report_timing -corner 0 -longest -backannotate
    report_timing -corner 0 -shortest -backannotate
  }
  expect_pin_slacks "set_false_path $exception" two_edges \
    [linsert $base 0 [list f2/D "rise and fall -> fall" $setup $hold]]
}
puts "false path two edges: ok"

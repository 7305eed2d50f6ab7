# Outputs whose delays are given from the falling edge of the one clock (-clock_fall): each is
# required at the first falling edge after its path's launch edge (setup) and the one before that
# (hold): half a period after the rising edge (y0), a whole one after the falling edge (y1), and
# for y2, which both edges reach, the worse of the two; y3's delay is from the rising edge. The
# expected slacks (ns) are those an independent timer gives on the same netlist, library and SDC
# with a propagated clock.
source tests/common/script_helpers.tcl
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog tests/data/osu/two_edges/two_edges_out.v
source tests/data/osu/two_edges/two_edges_out.sdc

#         output  launch -> required from   setup      hold
set cases {
  {y0  "rise -> fall"                0.029264   0.885138}
  {y1  "fall -> fall"                0.476106   0.444967}
  {y2  "rise and fall -> fall"       0.063814   0.397640}
  {y3  "rise -> rise"                0.529264   0.385138}
}
report_timing -corner 0 -longest -backannotate
report_timing -corner 0 -shortest -backannotate
expect_pin_slacks "full timing" two_edges_out $cases

# Without -backannotate the port checks give the same slacks.
report_timing -corner 0 -longest
report_timing -corner 0 -shortest
expect_pin_slacks "no back-annotation" two_edges_out $cases

# The path report of y2: the required time the slack used, half a period after the rising edge.
lassign [report_verdict [output_of {report_timing -corner 0 -longest -to two_edges_out/y2}]] required arrival slack
expect_near "y2 setup report: required time" $required 0.3 1e-6
expect_near "y2 setup report: slack" $slack 0.063814 1e-5

# Path by path: the worst setup path to y2 starts at the rising-edge flip-flop.
report_timing -corner 0 -longest -backannotate
set worst [lindex [get_timing_paths -longest -corner 0 -mode exhaustive -to two_edges_out/y2] 0]
expect_equal "the worst setup path to y2 starts at" [lindex $worst 0] two_edges_out/r0/CLK

# An edit timed incrementally gives what a full timing gives.
report_timing -corner 0 -shortest -backannotate
eco_insert_buffer BUFX2 -from two_edges_out/f1/Q
foreach analysis {longest shortest} {
  compute_delay -corner 0 -$analysis -incremental
  compute_slack -corner 0 -$analysis -backannotate -incremental
}
set incremental {}
foreach c $cases { lappend incremental [get_pin_slack two_edges_out/[lindex $c 0] -longest -min] }
report_timing -corner 0 -longest -backannotate
set full {}
foreach c $cases { lappend full [get_pin_slack two_edges_out/[lindex $c 0] -longest -min] }
expect_equal "incremental slacks against a full timing" $incremental $full

# A buffer on an input that reaches every cell of the design: the incremental update of so large a
# cone costs more than a full analysis, so compute_delay -incremental runs the full one instead
# (saying so) and the next compute_slack -incremental a full required-time pass; the slacks and
# the total negative slack are those of a full timing, setup and hold.
source tests/common/script_helpers.tcl
set tmp $::env(TALVO_TEST_TMP)
# 400 chains of 66 inverters from input a, each into a flip-flop: 53,600 gatepins, all in the cone.
set chains 400
set depth 66
set f [open $tmp/chains.v w]
puts $f "module chains(clk, a);\n  input clk, a;"
for {set c 0} {$c < $chains} {incr c} {
  set in a
  for {set k 0} {$k < $depth} {incr k} {
    puts $f "  INVX1 i${c}_$k (.A($in), .Y(n${c}_$k));"
    set in n${c}_$k
  }
  puts $f "  DFFPOSX1 r$c (.CLK(clk), .D($in), .Q());"
}
puts $f endmodule
close $f
load_lib {{tests/data/osu/osu018_stdcells.lib}}
output_of [list load_verilog $tmp/chains.v]
create_clock clk -period 4 -name clk
set_input_delay 0.5 -clock clk [list chains/a]
full_timing
output_of {eco_insert_buffer BUFX2 -from chains/a}
set log [output_of {
  foreach side {-longest -shortest} {
    compute_delay -corner 0 $side -incremental
    compute_slack -corner 0 $side -backannotate -incremental
  }
}]
expect_in $log "INFO: The queued changes reach more than 20% of the design's gatepins: full timing update."
set pins {chains/r0/D chains/r199/D chains/r399/D chains/i17_65/Y chains/i3_0/A}
set incremental [list [get_TNS -longest] [get_TNS -shortest] [pin_slacks_of $pins]]
full_timing
expect_equal "after the buffer" $incremental [list [get_TNS -longest] [get_TNS -shortest] [pin_slacks_of $pins]]
puts "large cone: ok"

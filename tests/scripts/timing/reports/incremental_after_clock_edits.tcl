# Buffering the clock network resets the analysis and its clock network: the next update, with
# -incremental too, propagates the clocks through the new buffers and gives every endpoint the
# slack of a full timing, which equals that of the edited netlist loaded afresh. Capture skew
# first (a buffer in front of two of the five flip-flops), then the whole tree behind a buffer,
# then that buffer resized by gate sizing, whose trials roll the clock network's marks back.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set setup {
  load_lef tests/data/osu/osu018_stdcells.lef
  load_lib {{tests/data/osu/osu018_stdcells.lib}}
}
eval $setup
load_verilog tests/data/verilog/hier_registered_osu018.v
create_clock clk -period 0.3 -name clk
full_timing

foreach edit {
  {eco_insert_buffer BUFX2 -from top/clk -to {top/r3/CLK top/r4/CLK}}
  {eco_insert_buffer CLKBUF1 -from top/clk}
  {eco_optimise_gatepin_timing top/Vuruzavuvudar_BUF_ALLF_0/Y -slew -resize}
} {
  set before [endpoint_slacks -longest]
  output_of $edit
  expect_incremental_equals_full $edit
  # The clock reaches the flip-flops at another time: the setup slacks moved.
  if {[dict get $before TNS] == [dict get [endpoint_slacks -longest] TNS]} { error "$edit: the setup TNS stayed" }
}

# The same figures from the written netlist in a fresh process.
output_of [list save_verilog $tmp/edited.v]
set fresh [open $tmp/fresh.tcl w]
puts $fresh "source tests/common/script_helpers.tcl
$setup
load_verilog $tmp/edited.v
create_clock clk -period 0.3 -name clk
output_of {report_timing -corner 0 -longest -backannotate; report_timing -corner 0 -shortest -backannotate}
puts \"SLACKS [list [endpoint_slacks -longest] [endpoint_slacks -shortest]]\""
close $fresh
set log [exec [talvo_binary] -no_gui -qamode -f $tmp/fresh.tcl < /dev/null]
regexp {SLACKS ([^\n]*)} $log -> freshslacks
foreach side {-longest -shortest} figures $freshslacks {
  dict for {pin slack} [endpoint_slacks $side] { expect_equal "fresh load $side: $pin" [dict get $figures $pin] $slack }
}

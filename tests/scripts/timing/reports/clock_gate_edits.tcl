# Edits of a clock network whose gates take data too (an enable ANDed with the clock, a
# multiplexer's select): the next timing, incremental or full, walks the clocks through the
# edited gates from the clock alone, as on a fresh table. The data pins that reached a gate in the
# last analysis are no inputs of the clock's walk: they had set the clock's arrival and slew
# behind the multiplexer (after the buffer on gclk, s's clock 27 ps late and a setup TNS of
# -2.32 ns where the edited netlist loaded afresh has 0).
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set setup {
  load_lef tests/data/osu/osu018_stdcells.lef
  load_lib {{tests/data/osu/osu018_stdcells.lib}}
}
set constraints {
  create_clock -period 10 -name clk [get_ports clk]
  set_input_delay 1 -clock clk [get_ports {en a sel d[0] d[1] d[2] d[3]}]
  set_output_delay 1.5 -clock clk [get_ports {q[0] q[1] q[2] q[3] gclk_o mclk_o y}]
}
eval $setup
load_verilog tests/data/verilog/clock_gate_mux_osu018.v
eval $constraints
full_timing
set top g
# Every endpoint of both analyses against the written netlist timed in a fresh process.
proc expect_fresh_equals {label} {
  global tmp setup constraints
  output_of [list save_verilog $tmp/edited.v]
  set fresh [open $tmp/fresh.tcl w]
  puts $fresh "source tests/common/script_helpers.tcl
$setup
load_verilog $tmp/edited.v
$constraints
full_timing
puts \"SLACKS \[list \[endpoint_slacks -longest\] \[endpoint_slacks -shortest\]\]\""
  close $fresh
  set log [exec [talvo_binary] -no_gui -qamode -f $tmp/fresh.tcl < /dev/null]
  regexp {SLACKS ([^\n]*)} $log -> freshslacks
  foreach side {-longest -shortest} figures $freshslacks {
    dict for {pin slack} [endpoint_slacks $side] {
      expect_equal "$label, fresh load $side: $pin" [dict get $figures $pin] $slack
    }
  }
}
foreach edit [list \
  "eco_insert_buffer BUFX2 -from $top/_22_/Y" \
  "eco_upsize_component $top/_24_" \
  "eco_set_component_libcell_type -component $top/_22_ -type AND2X2 -overlapsmethod 0"] {
  output_of $edit
  expect_incremental_equals_full $edit
  expect_fresh_equals $edit
}
puts "clock gate edits: ok"

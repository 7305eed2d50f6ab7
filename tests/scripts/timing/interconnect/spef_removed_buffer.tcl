# A buffer whose output net has SPEF parasitics is removed, then a chain of buffers is inserted:
# a gatepin of a new buffer put in the slot the removed output pin left had its RC net (printed,
# with "Driver Node: 0 (removed_buffer/b1/Y)", and timed with). The new buffers' nets have no
# parasitics, and the timing matches a fresh process on the written netlist, in which no net
# has any.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set setup $osu018_cells
set timing $detailed_rc_timing
set arrivals {
  set at {}
  foreach pin {u1/A u2/A} {
    foreach side {-longest -shortest} { foreach edge {-rise -fall} { lappend at [get_pin_AT removed_buffer/$pin $side $edge] } }
  }
  set at
}
eval $setup
load_verilog tests/data/osu/removed_buffer/removed_buffer.v
output_of { load_spef -longest tests/data/osu/removed_buffer/removed_buffer.spef }
output_of $timing
remove_buffer removed_buffer/b1
set buffers 12
output_of {
  for {set i 0} {$i < $buffers} {incr i} {
    set from [expr {$i == 0 ? "removed_buffer/u0/Y" : "removed_buffer/Vuruzavuvudar_BUF_[expr {$i - 1}]/Y"}]
    eco_insert_buffer BUFX2 -from $from -to {removed_buffer/u1/A}
  }
}
output_of $timing
for {set i 0} {$i < $buffers} {incr i} {
  foreach pin {A Y} {
    set dump [output_of { report_gatepin_annotated_parasitics [list removed_buffer/Vuruzavuvudar_BUF_$i/$pin] }]
    expect_equal "the RC net of Vuruzavuvudar_BUF_$i/$pin" [string trim $dump] ""
  }
}
set at [eval $arrivals]

save_verilog $tmp/edited.v
set f [open $tmp/fresh.tcl w]
puts $f "$setup\nload_verilog $tmp/edited.v\n$timing"
puts $f "puts \"ARRIVALS \[$arrivals\]\""
close $f
regexp {ARRIVALS ([^\n]*)} [exec [talvo_binary] -no_gui -qamode -f $tmp/fresh.tcl < /dev/null 2>@1] -> fresh
expect_equal "arrivals against a fresh process on the written netlist" $at $fresh

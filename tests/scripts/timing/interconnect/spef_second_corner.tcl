# Timing with SPEF parasitics on the second library corner: five_cells with the OSU 0.18 um cells
# on corner 0 and a copy whose pin capacitances are four times theirs on corner 1. Timed on corner
# 1, setup and hold, every pin has the arrivals of a process that has the copy alone on corner 0.
# The wire responses of the receivers had been fitted with corner 0's pin capacitances while the
# drivers' effective capacitance took corner 1's (u2/A's arrival 0.116109 ns against
# 0.127983, u4/A's hold arrival 0.396259 against 0.508186).
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set lines {}
foreach line [split [read_text tests/data/osu/osu018_stdcells.lib] "\n"] {
  if {[regexp {^(\s*capacitance\s*:\s*)([0-9.eE+-]+)(.*)$} $line -> head value tail]} {
    set line "$head[expr {4 * $value}]$tail"
  }
  lappend lines $line
}
set f [open $tmp/heavy_pins.lib w]
puts -nonewline $f [join $lines "\n"]
close $f

set design {
  load_verilog tests/data/osu/five_cells/five_cells.v
  set_input_delay 0 [all_inputs]
  set_output_delay 0 [all_outputs]
  set_input_transition 0.1 [all_inputs]
  load_spef tests/data/osu/five_cells/five_cells.spef
  set_timing_RC_mode detailedRC
}
set pins {u2/A u2/Y u3/A u4/A u5/A y1 y2 y3}
proc arrivals {corner} {
  output_of [list report_timing -corner $corner -longest -backannotate]
  output_of [list report_timing -corner $corner -shortest -backannotate]
  set out {}
  foreach pin $::pins {
    foreach side {-longest -shortest} {
      foreach edge {-rise -fall} { lappend out $pin$side$edge [get_pin_AT five_cells/$pin $side $edge] }
    }
  }
  return $out
}
load_lef tests/data/osu/osu018_stdcells.lef
load_lib "{tests/data/osu/osu018_stdcells.lib} {$tmp/heavy_pins.lib}"
output_of $design
set second [arrivals 1]
set first [arrivals 0]
if {$first == $second} { error "the two corners gave the same arrivals: $first" }

set f [open $tmp/alone.tcl w]
puts $f "source tests/common/script_helpers.tcl\nload_lef tests/data/osu/osu018_stdcells.lef"
puts $f "load_lib {{$tmp/heavy_pins.lib}}\noutput_of {$design}"
puts $f "set pins {$pins}\nproc arrivals {corner} {[info body arrivals]}"
puts $f {puts "ARRIVALS [arrivals 0]"}
close $f
regexp {ARRIVALS ([^\n]*)} [exec [talvo_binary] -no_gui -qamode -f $tmp/alone.tcl < /dev/null 2>@1] -> alone
puts "corner 1: $second"
foreach {what got} $second {what2 want} $alone {
  expect_equal "$what on corner 1 against the library alone on corner 0" "$what2 $got" "$what $want"
}

# The timing ECO commands on a small registered OSU design: their refusals, forcing timing values
# and carrying them forward, resizing one component by its local timing cost, critical-path
# upsizing with its summary, and maximum-fanout repair by both methods (21 and 25 sinks, at
# most 10 per driver) with the estimate of the buffers it needs.
# Per net of a written netlist the number of pins on it; cells of one type counted.
source tests/common/script_helpers.tcl
proc net_pins {file} {
  set f [open $file]; set text [read $f]; close $f
  set pins [dict create]
  foreach {all net} [regexp -all -inline {\.[A-Za-z]+\(([^)]+)\)} $text] { dict incr pins [string trim $net] }
  return $pins
}
proc cells_of {file type} {
  set f [open $file]; set text [read $f]; close $f
  return [llength [regexp -all -inline "\\m$type\\M" $text]]
}

set dir $env(TALVO_TEST_TMP)
set f [open $dir/e.v w]
puts $f "module e (clk, a, y);\n  input clk, a;\n  output y;\n  wire q0, n0, n1;"
puts $f "  DFFPOSX1 r0 (.CLK(clk), .D(a), .Q(q0));\n  INVX1 i0 (.A(q0), .Y(n0));"
puts $f "  NAND2X1 g (.A(n0), .B(q0), .Y(n1));\n  DFFPOSX1 r1 (.CLK(clk), .D(n1), .Q(y));"
# i0 drives a heavy load: the resize and the optimiser have something to gain.
for {set i 0} {$i < 12} {incr i} { puts $f "  INVX1 l$i (.A(n0), .Y(ol$i));" }
foreach {driver count} {f21 21 f25 25 c21 21} {
  puts $f "  BUFX2 $driver (.A(a), .Y(w$driver));"
  for {set i 0} {$i < $count} {incr i} { puts $f "  INVX1 ${driver}_$i (.A(w$driver), .Y(o${driver}_$i));" }
}
puts $f "endmodule"
close $f

refused {eco_optimise_design}
load_lef {tests/data/osu/osu018_stdcells.lef}
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog $dir/e.v
create_clock [get_ports clk] -period 0.3 -name clk
set_input_delay 0 -clock clk [get_ports a]
set_output_delay 0 -clock clk [get_ports y]

# Before any analysis.
refused {eco_optimise_design -iterations 3}
refused {eco_optimise_gatepin_timing i0/Y -resize}
refused {report_critical_capacitance_ratios}
report_timing -corner 0 -longest -backannotate

# eco_optimise_design: the iteration count, the async-only period, a value word missing.
refused {eco_optimise_design -iterations 0}
refused {eco_optimise_design -iterations abc}
refused {eco_optimise_design -target_period 5}
refused {eco_optimise_design -iterations}
refused {eco_optimise_design -async -iterations 3}
refused {eco_optimise_design -async -maxcoreutilisation 150}

# Forcing: the switch must be the last word; the setup record only; carried forward.
refused {eco_force_gatepin_delay_slew 0.1 0.2 0.05 0.06 -longest g/B}
refused {eco_force_gatepin_delay_slew 0.1 0.2 0.05 x g/B -longest}
refused {eco_force_gatepin_delay_slew 0.1 0.2 0.05 0.06 nosuch -longest}
set holdrise [get_pin_AT i0/A -shortest -rise]
set text [output_of {eco_force_gatepin_delay_slew 0.1 0.2 0.05 0.06 e/i0/A -longest}]
expect_in $text "INFO: Forcing Gatepin e/i0/A Timing Values to Rise Delay = 0.1000000, Fall Delay = 0.2000000, Rise Transition = 0.0500000, Fall Transition = 0.0600000"
expect_equal "setup rise arrival" [get_pin_AT i0/A -longest -rise] 0.1
expect_equal "setup fall arrival" [get_pin_AT i0/A -longest -fall] 0.2
expect_equal "setup rise slew" [get_pin_transition i0/A -longest -rise] 0.05
expect_equal "setup fall slew" [get_pin_transition i0/A -longest -fall] 0.06
expect_equal "hold rise arrival" [get_pin_AT i0/A -shortest -rise] $holdrise
set before [get_pin_AT i0/Y -longest -fall]
compute_delay -corner 0 -longest -incremental
compute_slack -corner 0 -longest
if {[get_pin_AT i0/Y -longest -fall] == $before} { error "the forced arrival did not reach i0/Y" }
report_timing -corner 0 -longest -backannotate

# eco_optimise_gatepin_timing: combinations, a check only, and a resize.
refused {eco_optimise_gatepin_timing i0/Y -target endpoints -opt rise -resize}
refused {eco_optimise_gatepin_timing i0/Y -aggregate average -resize}
refused {eco_optimise_gatepin_timing i0/Y -opt sideways -resize}
refused {eco_optimise_gatepin_timing nosuch -resize}
eco_optimise_gatepin_timing i0/Y
set text [output_of {eco_optimise_gatepin_timing i0/Y -resize}]
expect_in $text "INFO: Cost type: max."
expect_in $text "INFO: Component Resizing Complete."
set text [output_of {list_component e/i0}]
if {[string first INVX1 $text] >= 0} { error "i0 kept its cell:\n$text" }

# Critical-path upsizing: the summary box, the conditions and the moves table; its figures
# against values found apart from the optimiser: the slack of a full analysis before and after,
# the cell areas of the netlists written before and after summed from the LEF sizes, and each
# moved component holding the last cell its moves name.
proc worst_slack {} {
  regexp {Slack:[^-0-9]*(-?[0-9.]+)} [output_of {report_timing -corner 0 -longest -backannotate}] -> slack
  return $slack
}
proc lef_area {verilog} {
  set f [open tests/data/osu/osu018_stdcells.lef]; set lef [read $f]; close $f
  foreach line [split $lef "\n"] {
    regexp {^MACRO (\S+)} $line - macro
    if {[regexp {^\s+SIZE\s+([0-9.]+) BY ([0-9.]+)} $line - w h] && [info exists macro]} {
      set size($macro) [expr {$w * $h}]
    }
  }
  set f [open $verilog]; set text [read $f]; close $f
  set area 0.0
  foreach {- cell} [regexp -all -inline -line {^\s*(\w+)\s+\S+\s*\(} $text] {
    if {[info exists size($cell)]} { set area [expr {$area + $size($cell)}] }
  }
  return $area
}
proc cell_of {component} {
  regexp {Library Cell Type: (\S+)} [output_of [list list_component $component]] -> cell
  return $cell
}
# A fresh copy of the design, i0 back at INVX1 and driving its heavy load: the first move.
clear_design_data
load_verilog $dir/e.v
create_clock [get_ports clk] -period 0.3 -name clk
set_input_delay 0 -clock clk [get_ports a]
set_output_delay 0 -clock clk [get_ports y]
set slack0 [worst_slack]
save_verilog $dir/before_opt.v
set text [output_of {eco_optimise_design -iterations 5}]
expect_in $text "Summary of Timing Optimisation"
expect_in $text "| Timing Model         | NLDM            | "
expect_in $text "Successful Moves List"
expect_in $text "REPORT: CPU Time = "
set slack1 [worst_slack]
save_verilog $dir/after_opt.v
regexp {WNS Optimisation, Original: (-?[0-9.]+), Post-Optimisation: (-?[0-9.]+)} $text -> wns0 wns1
expect_equal "original WNS" $wns0 [format %.3f $slack0]
expect_equal "WNS after" $wns1 [format %.3f $slack1]
if {$slack1 <= $slack0} { error "WNS not improved: $slack0 -> $slack1" }
regexp {Area, Original: ([0-9.]+), Post-Optimisation: ([0-9.]+)} $text -> area0 area1
expect_equal "original area" $area0 [format %.3f [lef_area $dir/before_opt.v]]
expect_equal "area after" $area1 [format %.3f [lef_area $dir/after_opt.v]]
set moves [regexp -all -inline -line {^\| \[ *[0-9]+\] \| (\S+) +\| (\S+) +\| (\S+) +\|} $text]
if {$moves eq ""} { error "no successful move listed:\n$text" }
foreach {- component from to} $moves { set last($component) $to }
if {![info exists last(e/i0)]} { error "i0 was not upsized:\n$text" }
foreach component [array names last] { expect_equal "cell of $component" [cell_of $component] $last($component) }
regexp {Total Iterations: ([0-9]+), Succesful: ([0-9]+)} $text -> tried succeeded
if {$tried > 5} { error "$tried pins tried under a limit of 5" }
expect_equal "successful moves listed" [expr {[llength $moves] / 4}] $succeeded
refused {eco_optimise_design -iterations 3 -target_period 1}

# Fanout: refusals first.
refused {set_max_fanout 1 wf21/Y BUFX2 -arbitrary}
refused {set_max_fanout 1 f21/Y BUFX2 -arbitrary}
refused {set_max_fanout 21 f21/Y BUFX2 -arbitrary}
refused {set_max_fanout 10 f21/Y INVX1 -arbitrary}
refused {set_max_fanout 10 f21/A BUFX2 -arbitrary}
refused {set_max_fanout 10 f21/Y BUFX2 -fast}
refused {report_max_fanout_buffers 1 f21/Y}
refused {report_max_fanout_buffers 0 f21/Y}
refused {report_max_fanout_buffers 4 f21/A}
# The estimate announces what the arbitrary repair below inserts: 25 sinks end after two
# buffers (the driver then drives five sinks and the two buffers), 21 sinks after two.
set text [output_of {report_max_fanout_buffers 10 f25/Y}]
expect_in $text "Level 0: 2 buffers to be added\nTotal number of buffers: 2"
set text [output_of {report_max_fanout_buffers 10 f21/Y}]
expect_in $text "Level 0: 2 buffers to be added\nTotal number of buffers: 2"
set text [output_of {report_max_fanout_buffers 4 f21/Y}]
expect_in $text "Level 0: 5 buffers to be added\nLevel 1: 1 buffers to be added\nTotal number of buffers: 6"

set buffers [cells_of $dir/e.v BUFX2]
# Arbitrary: 21 sinks give two buffers and one sink stays; 25 sinks end after two buffers
# with five sinks left on the driver. Capacitance: every sink to a buffer, three of seven.
set_max_fanout 10 f21/Y BUFX2 -arbitrary
set_max_fanout 10 f25/Y BUFX2 -arbitrary
set text [output_of {set_max_fanout 10 c21/Y BUFX2 -capacitance}]
expect_in $text "DEBUG: Capacitances List:"
save_verilog $dir/e_out.v
expect_equal "buffers added" [expr {[cells_of $dir/e_out.v BUFX2] - $buffers}] 7
set pins [net_pins $dir/e_out.v]
expect_equal "pins on f21's net" [dict get $pins sngl_w_f21_Y] 4
expect_equal "pins on f25's net" [dict get $pins sngl_w_f25_Y] 8
expect_equal "pins on c21's net" [dict get $pins sngl_w_c21_Y] 4
dict for {net count} $pins {
  if {[regexp {f21|f25|c21|BUF_MULTF} $net] && $count > 11} { error "net $net drives [expr {$count - 1}] pins" }
}

# Without a library no step of the loop could size a cell: refused at once, before any summary.
clear_lib_data
set text [output_of {refused {eco_optimise_design -iterations 3}}]
expect_equal "refusal lines" [regexp -all {ERROR:} $text] 1
expect_in $text "ERROR: No .lib File Loaded."
if {[string first Summary $text] >= 0} { error "a summary without a library:\n$text" }

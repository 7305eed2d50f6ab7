# The whole back-end flow on a real design: picorv32, a RISC-V core synthesised to the OSU 0.18 um
# cells (examples/picorv32, ISC licence), 11,301 cells with 1,597 flip-flops on the clock `clk`.
#   build/Talvo -no_gui -f examples/demo.tcl
# Load, time the netlist, repair the high-fanout nets, then the recommended placement flow
# (examples/place_flow.tcl: floorplan at 70 % utilisation, pins, global placement, row
# legalisation, detailed placement, check, DEF), time the placed design, one power figure, and
# write Verilog into demo_out/ (TALVO_DEMO_OUT names another folder).
# With the window open and TALVO_DEMO_SCREENSHOT set, the placement and the worst path are painted
# into that PNG file at the end (make demo does so under a virtual display).
set tech /usr/share/qflow/tech/osu018
set data [file join [file dirname [info script]] picorv32]
set out [expr {[info exists env(TALVO_DEMO_OUT)] ? $env(TALVO_DEMO_OUT) : "demo_out"}]
file mkdir $out [file join $out tmp]
set_tempoutputdirectory [file join $out tmp]/

# ---- helpers: each step's output goes to a log of its own; the console gets one line a step ----
set logs [file join $out logs]
file mkdir $logs
set steps {}
set stepno 0
# Runs a step's commands in the caller's scope with the output in the step's log, and records its
# wall time. A failing step names its log and stops the demo.
proc step {name body} {
  set log [file join $::logs [format %02d_%s.log [incr ::stepno] [regsub -all {[^A-Za-z0-9]+} $name _]]]
  puts -nonewline [format "  %-36s" $name]
  flush stdout
  log_output_to_file $log
  set t0 [clock milliseconds]
  set failed [catch {uplevel 1 $body} msg opts]
  set seconds [expr {([clock milliseconds] - $t0) / 1000.0}]
  close_log_output_file
  set ::lastlog $log
  if {$failed} {
    puts "FAILED, see $log"
    return -options $opts $msg
  }
  puts [format "%6.1f s" $seconds]
  lappend ::steps [list $name $seconds]
}
# The last figure that the last step's log shows for a pattern (the report commands print their
# figures rather than return them).
proc lastlog_text {} {
  set fh [open $::lastlog]
  set text [read $fh]
  close $fh
  return $text
}
proc logged {pattern} {
  set found [regexp -all -inline -- $pattern [lastlog_text]]
  if {$found eq ""} { error "no line matching {$pattern} in $::lastlog" }
  return [lindex $found end]
}
proc logged_slack {} { logged {Slack:[^-0-9]*(-?[0-9.]+)} }
# Thousands separated, for the summary.
proc grouped {x} {
  set s [format %.0f $x]
  while {[regsub {^(-?[0-9]+)([0-9]{3})} $s {\1,\2} s]} {}
  return $s
}

puts "Talvo demo: picorv32 on the OSU 0.18 um cells (logs in $logs)"

# ---- the flow ---------------------------------------------------------------------------------
step "load LEF, Liberty, Verilog" {
  load_lef $tech/osu018_stdcells.lef
  set_lefsitename core
  # The OSU LEF gives its layers no heights, so the pin layers are named, before the design.
  set_toplevelpinlayers {metal1 metal2}
  load_lib $tech/osu018_stdcells.lib
  load_verilog $data/picorv32_osu018.v
  source $data/picorv32.constraints.tcl
}
set cells [logged {([0-9]+) Gate-Level Instances}]

# As synthesised, a few drivers reach hundreds of pins; their slews dominate every path.
step "time the netlist" {
  report_timing
  set tns(netlist) [get_TNS]
  report_largest_size_nets
}
set wns(netlist) [logged_slack]
set highfanout {}
# A net's size counts its driver with its receivers; the repair counts receivers.
foreach {line pin size} [regexp -all -inline -line {^Component Net [0-9]+: [^/]+/(\S+) \(([0-9]+)\)$} [lastlog_text]] {
  if {$size - 1 > 128} { lappend highfanout $pin }
}

# Buffer trees (at most 128 receivers a buffer) for every cell output driving more than 128 receivers,
# before placement: the repair deals each net's receivers to its buffers by capacitance, not by
# place, so every buffer's net spans about as much of the core as the net it replaces, and each
# buffer adds wire. Few buffers pay: on picorv32 at 70 % the cell-pin wirelength is 1.07x that of
# the flow without buffers at a positive slack, against 1.17x with 64 a buffer and 1.99x with 16 a
# buffer for every output of more than 32 pins (the slack then +3 ns). Repaired after placement,
# the new buffers stand at the origin until legalised, and the wirelength doubles.
# The clock and the input ports stay as they are: the clock is ideal, and a port has no cell.
step "repair fanout" {
  foreach pin $highfanout { set_max_fanout 128 $pin BUFX4 -capacitance }
  report_timing
  set tns(repaired) [get_TNS]
  report_design
}
set wns(repaired) [logged_slack]
set buffered [logged {Contains Total of [0-9]+ Verilog Module Declarations, ([0-9]+) Gate-Level Instances}]

# Floorplan at 70 % utilisation, pins, global placement, legalisation, detailed placement and the
# legality check: the recommended placement flow, on the design in memory.
set lef ""
set verilog ""
set corewidth ""
set utilisation 70
set def_out [file join $out picorv32.def]
set threads 8
set step_defs 1
source [file join [file dirname [info script]] place_flow.tcl]
foreach s $place_flow(steps) { lappend steps [list $s $place_flow(wall,$s)] }
set core $place_flow(core)
foreach s {global legal detailed} { set hpwl($s) $place_flow(hpwl,$s) }
# The DEF has the pins where the flow moved them after detailed placement, to the placed cells.
if {[info exists place_flow(hpwl,placed)]} { set hpwl(detailed) $place_flow(hpwl,placed) }
set legal $place_flow(legal)

# The cell-pin wirelength of a written placement (what a router connects: the pins of the cells,
# the top-level pins left out, as tests/tools/check_legal_placement.py counts it), or "n/a"
# without python3 or the script.
set cellpin_script [file join [file dirname [info script]] .. bench cellpin_hpwl.py]
proc cellpin_hpwl {def} {
  if {![file readable $::cellpin_script]} { return n/a }
  if {[catch {exec python3 $::cellpin_script $def $::tech/osu018_stdcells.lef} text] ||
      ![regexp {cellpin_hpwl_um ([0-9.]+)} $text -> um]} {
    return n/a
  }
  return $um
}
set root [file rootname $def_out]
foreach {s def} [list global $root.global.def legal $root.legal.def detailed $def_out] {
  set cellpin($s) [cellpin_hpwl $def]
}

step "time the placed design" {
  report_timing
  set tns(placed) [get_TNS]
}
set wns(placed) [logged_slack]

step "power" {
  report_total_leakage_power -corner 0
  report_total_switching_power -corner 0
}
set power(leakage) "[logged {Total Leakage Power: ([0-9.]+)}] [logged {Leakage Power Unit: 1?(\S+)}]"
set power(switching) "[logged {Total Switching Power: ([0-9.]+)}] [logged {Switching Power Unit: 1?(\S+)}]"

step "write Verilog" {
  save_verilog [file join $out picorv32.v]
}

# ---- the picture: the legal rows, the cells and the worst path, when the window is open --------
set picture ""
if {[info exists env(TALVO_DEMO_SCREENSHOT)] && $env(TALVO_DEMO_SCREENSHOT) ne ""} {
  set picture $env(TALVO_DEMO_SCREENSHOT)
  step "paint the layout" {
    set_ui_draw_rows 1
    set_ui_draw_path 1
    set_ui_mode singlepath
    report_top_longest_delay_paths -paths 1
    redraw
    export_screenshot $picture
  }
}

# ---- summary ----------------------------------------------------------------------------------
puts ""
puts "Summary"
puts [format "  %-34s %s" "cells" "$cells as read, $buffered after buffering [llength $highfanout] high-fanout nets"]
puts [format "  %-34s %s" "core (um)" [string map {", " " x "} $core]]
# The placer's measure (cells at their reference points, the top-level pins counted) beside the
# cell pins' wirelength.
proc both {placer cellpin} {
  return "[grouped $placer] placer, [expr {$cellpin eq "n/a" ? $cellpin : [grouped $cellpin]}] cell pins"
}
puts [format "  %-34s %s" "HPWL after global placement (um)" [both $hpwl(global) $cellpin(global)]]
puts [format "  %-34s %s" "HPWL after legalisation (um)" [both $hpwl(legal) $cellpin(legal)]]
puts [format "  %-34s %s" "HPWL after detailed placement (um)" [both $hpwl(detailed) $cellpin(detailed)]]
puts [format "  %-34s %s" "placement" $legal]
foreach {key label} {netlist "as synthesised" repaired "fanout repaired" placed "placed"} {
  puts [format "  %-34s %s" "WNS / TNS, $label (ns)" [format "%.3f / %.3f" $wns($key) $tns($key)]]
}
puts [format "  %-34s %s" "power (0.23 toggles per ns)" "leakage $power(leakage), switching $power(switching)"]
set total 0
foreach s $steps {
  puts [format "  %-34s %6.1f s" "wall: [lindex $s 0]" [lindex $s 1]]
  set total [expr {$total + [lindex $s 1]}]
}
puts [format "  %-34s %6.1f s" "wall: whole flow" $total]
puts [format "  %-34s %s" "files" [join [concat [list [file join $out picorv32.def] [file join $out picorv32.v]] $picture] ", "]]
exit

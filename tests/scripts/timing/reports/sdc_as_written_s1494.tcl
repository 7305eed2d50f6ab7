# The TAU 2015 s1494 constraints sourced from the contest's SDC file as it is: create_clock with
# its source last, every object list before the trailing "-clock", set_input_transition with a
# clock, set_load with its value after "-pin_load", negative output delays. Every endpoint's setup
# and hold slack is then OpenSTA's on the same SDC file: run here when sta is on the PATH (on
# copies of the libraries whose output pins have no capacitance, this program's load model),
# else the figures it gave that way (tests/data/opensta/s1494_sdc_endpoints.txt).
source tests/common/script_helpers.tcl
set data tests/data/tau2015
load_lib [list [list $data/c17_Late.lib] [list $data/c17_Early.lib]]
load_verilog $data/s1494.v
source $data/s1494.sdc

# The clock's source is the port get_ports named, a primary input.
set clocks [output_of report_clocks]
expect_in $clocks "Name: blif_clk_net"
expect_in $clocks "Source: s1494/blif_clk_net"
expect_in $clocks "Type: User-Defined Clock."

report_timing -corner 0 -longest -backannotate
report_timing -corner 1 -shortest -backannotate

# Endpoint -> slack in ps, for one analysis.
proc talvo_endpoints {side} {
  set listing [output_of [list list_timing_endpoints -$side]]
  regexp {\*\* Timing Endpoints \*\*\n(.*)$} $listing -> names
  set slacks [dict create]
  foreach name [regexp -all -inline -line {^s1494/\S+$} $names] {
    dict set slacks [string range $name [string length s1494/] end] \
      [expr {[get_pin_slack $name -$side -min] * 1000.0}]
  }
  return $slacks
}

# OpenSTA's endpoints of both analyses, "setup|hold endpoint slack" a line (ps).
proc opensta_endpoints {data} {
  set sta [on_path sta]
  if {$sta eq ""} {
    puts "sta not installed: the stored OpenSTA figures are used"
    return [read_text tests/data/opensta/s1494_sdc_endpoints.txt]
  }
  set tmp $::env(TALVO_TEST_TMP)
  foreach corner {Late Early} {
    exec awk -f tests/tools/zero_output_capacitance.awk $data/c17_$corner.lib > $tmp/$corner.lib
  }
  set out ""
  foreach {analysis libraries delay} [list setup "read_liberty $tmp/Late.lib" max \
      hold "read_liberty -min $tmp/Early.lib\nread_liberty -max $tmp/Late.lib\nset_operating_conditions -analysis_type bc_wc" min] {
    set f [open $tmp/$analysis.tcl w]
    puts $f "$libraries\nread_verilog $data/s1494.v\nlink_design s1494\nread_sdc $data/s1494.sdc"
    puts $f "set_propagated_clock \[all_clocks\]\nset_cmd_units -time ps"
    puts $f "report_checks -path_delay $delay -group_count 100000 -endpoint_count 1 -format end -digits 6"
    close $f
    set report [exec $sta -no_init -no_splash -exit $tmp/$analysis.tcl 2>@1]
    foreach line [split $report \n] {
      if {[regexp {^(\S+) \(\S+\)\s+\S+\s+\S+\s+(\S+) \((?:VIOLATED|MET)\)$} $line -> name slack]} {
        append out "$analysis $name $slack\n"
      }
    }
  }
  return $out
}

set reference [dict create setup [dict create] hold [dict create]]
foreach {analysis name slack} [opensta_endpoints $data] { dict set reference $analysis $name $slack }
foreach {analysis side} {setup longest hold shortest} {
  set ours [talvo_endpoints $side]
  set theirs [dict get $reference $analysis]
  expect_equal "$analysis endpoints" [lsort [dict keys $ours]] [lsort [dict keys $theirs]]
  if {[dict size $ours] < 25} { error "$analysis: [dict size $ours] endpoints, expected 25" }
  dict for {name slack} $theirs {
    set got [dict get $ours $name]
    if {abs($got - $slack) > 0.5} { error "$analysis slack at $name: $got ps, OpenSTA $slack ps" }
  }
}

# Every endpoint's setup and hold slack of a design timed from an SDC file, by this program and
# by OpenSTA on the same files, for the scripts that compare the two endpoint by endpoint.
# Needs tests/common/script_helpers.tcl.

# Endpoint (without the top module) -> slack in ps, for one analysis (longest | shortest) of
# the timing run that was made.
proc talvo_endpoints {top side} {
  set listing [output_of [list list_timing_endpoints -$side]]
  regexp {\*\* Timing Endpoints \*\*\n(.*)$} $listing -> names
  set slacks [dict create]
  foreach name [regexp -all -inline -line "^$top/\\S+$" $names] {
    dict set slacks [string range $name [string length $top/] end] \
      [expr {[get_pin_slack $name -$side -min] * 1000.0}]
  }
  return $slacks
}

# OpenSTA's endpoints of both analyses, as "setup|hold endpoint slack" lines (ps): run here
# when sta is on the PATH, on copies of the TAU 2015 c17 libraries of tests/data/tau2015 (the
# tables of every TAU design used here) whose output pins have no capacitance, this program's
# load model; else the figures it gave that way, kept in the file `stored`. `prologue` is read by
# OpenSTA before the SDC file (commands of the file that it lacks, written as procedures).
proc opensta_endpoints {top netlist sdc stored {prologue ""}} {
  set sta [on_path sta]
  if {$sta eq ""} {
    puts "sta not installed: the stored OpenSTA figures are used"
    return [read_text $stored]
  }
  set tmp $::env(TALVO_TEST_TMP)
  foreach corner {Late Early} {
    exec awk -f tests/tools/zero_output_capacitance.awk tests/data/tau2015/c17_$corner.lib > $tmp/$corner.lib
  }
  set out ""
  foreach {analysis libraries delay} [list setup "read_liberty $tmp/Late.lib" max \
      hold "read_liberty -min $tmp/Early.lib\nread_liberty -max $tmp/Late.lib\nset_operating_conditions -analysis_type bc_wc" min] {
    set f [open $tmp/$analysis.tcl w]
    puts $f "$libraries\nread_verilog $netlist\nlink_design $top\n$prologue\nread_sdc $sdc"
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

# Both analyses' endpoints equal OpenSTA's, at least `count` of each, every slack within 0.5 ps.
# OpenSTA reports an endpoint once in each of its path groups: its slack is the worst of them.
proc expect_opensta_endpoints {top reference count} {
  set theirs [dict create setup [dict create] hold [dict create]]
  foreach {analysis name slack} $reference {
    if {![dict exists $theirs $analysis $name] || $slack < [dict get $theirs $analysis $name]} {
      dict set theirs $analysis $name $slack
    }
  }
  foreach {analysis side} {setup longest hold shortest} {
    set ours [talvo_endpoints $top $side]
    set want [dict get $theirs $analysis]
    expect_equal "$analysis endpoints" [lsort [dict keys $ours]] [lsort [dict keys $want]]
    if {[dict size $ours] < $count} { error "$analysis: [dict size $ours] endpoints, expected $count" }
    dict for {name slack} $want {
      set got [dict get $ours $name]
      if {abs($got - $slack) > 0.5} { error "$analysis slack at $name: $got ps, OpenSTA $slack ps" }
    }
  }
}

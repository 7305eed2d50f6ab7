# Procedures the script tests share; a script sources this file first
# (source tests/common/script_helpers.tcl: the tests run from the repository root).

# The script must fail; its error message is returned.
proc refused {script} {
  if {![catch {uplevel 1 $script} message]} { error "accepted: $script" }
  return $message
}

# The whole text of a file.
proc read_text {file} {
  set f [open $file]
  set text [read $f]
  close $f
  return $text
}

# What the script printed (through the log file of the console). A script that fails closes the
# log all the same, so that what comes after it is printed again.
proc output_of {script} {
  set file $::env(TALVO_TEST_TMP)/out.txt
  log_output_to_file $file
  set code [catch {uplevel 1 $script} result options]
  close_log_output_file
  if {$code == 1} { return -options $options $result }
  return [read_text $file]
}

# What the script printed, failing (with `label`) where the program asked a cell pin for connections
# against its direction: that warning marks a caller's mistake, never the user's.
proc output_without_direction_warnings {label script} {
  set out [uplevel 1 [list output_of $script]]
  if {[regexp {Component \S+ Gatepin \S+ \S+ Requested!} $out warning]} { error "$label: $warning" }
  return $out
}

# A report's text without the lines that give the CPU time it took, which differ from run to run.
proc without_cpu_times {text} {
  regsub -all -line {^.*CPU Time = .*$\n?} $text {}
}

# The inputs of the recommended flow (examples/place_flow.tcl) for the EPFL i2c on `lef`, set in the
# global scope: the netlist unpacked into the test's folder, a 70 % core, the DEF written there.
proc i2c_flow_inputs {lef} {
  set tmp $::env(TALVO_TEST_TMP)
  set_tempoutputdirectory $tmp/
  exec gzip -dc tests/data/epfl/i2c_osu018.v.gz > $tmp/i2c.v
  uplevel #0 [list set lef $lef]
  uplevel #0 [list set verilog $tmp/i2c.v]
  uplevel #0 [list set corewidth ""]
  uplevel #0 [list set def_out $tmp/i2c.def]
}

# The COMPONENTS section of a DEF file.
proc def_components {file} {
  regexp {COMPONENTS.*END COMPONENTS} [read_text $file] section
  return $section
}

# The loaded floorplan (its pins placed) saved as `floorplan`, the design cleared, and a seeded
# random placement of its cells on the rows written as `random` by the independent tool.
proc random_placement_def {lef floorplan random seed} {
  set_placementstate 9 {1 0 0 0 0}
  save_def -nets $floorplan
  clear_design_data
  exec python3 tests/tools/random_placement_def.py $lef $floorplan $random --seed $seed
}

# The adder at 70 % with about 5 % of its cells two rows high and 1 % three rows high (the twin
# cells of tmp/twins.lef, loaded before), from a seeded random placement: loaded and not yet
# legalised. The random placement stays in tmp/random.def, the loaded one in tmp/mrhc.def.
proc mrhc_adder_placement {lef tmp} {
  load_verilog examples/adder_osu018.v
  initialise_floorplan -utilisation 70 -aspectratio 1
  io_place
  random_placement_def $lef $tmp/floorplan.def $tmp/random.def 5
  exec python3 tests/tools/mrhc_twins.py $lef $tmp/random.def $tmp/twins.lef $tmp/mrhc.def --double 0.05 --triple 0.01
  load_def $tmp/mrhc.def
}

proc expect_in {text part} { if {[string first $part $text] < 0} { error "missing \"$part\" in:\n$text" } }
proc expect_equal {what got want} { if {$got != $want} { error "$what: $got, expected $want" } }
# Within the tolerance (a value that is no number, such as NaN, is not).
proc expect_near {what value expected tolerance} {
  if {!(abs($value - $expected) <= $tolerance)} { error "$what: $value, expected $expected (within $tolerance)" }
}
# The setup and hold slacks of the pins of top module top against a table of cases {pin paths setup
# hold} (ns, within 1e-5).
proc expect_pin_slacks {when top cases} {
  foreach c $cases {
    lassign $c pin paths setup hold
    expect_near "$when: $pin ($paths) setup slack" [get_pin_slack $top/$pin -longest -min] $setup 1e-5
    expect_near "$when: $pin ($paths) hold slack" [get_pin_slack $top/$pin -shortest -min] $hold 1e-5
  }
}

# The verdict lines of a path report: {required arrival slack}.
proc report_verdict {text} {
  if {![regexp {Data required arrival time: (\S+)\nData arrival time: (\S+)\nSlack: \S+\s+(\S+)} $text -> required arrival slack]} {
    error "no verdict in:\n$text"
  }
  return [list $required $arrival $slack]
}

# The timing endpoints of one analysis (-longest or -shortest), as list_timing_endpoints names them.
proc timing_endpoints {side} {
  set list {}
  set on 0
  foreach line [split [output_of [list list_timing_endpoints $side]] "\n"] {
    if {[string match "*Timing Endpoints*" $line]} { set on 1; continue }
    if {$on && [string match INFO* $line]} { set on 0 }
    if {$on && [llength $line] == 1} { lappend list $line }
  }
  return $list
}
# Every endpoint's slack, and the total negative slack (key TNS), of one analysis.
proc endpoint_slacks {side} {
  set result [dict create TNS [get_TNS $side]]
  foreach pin [timing_endpoints $side] { dict set result $pin [get_pin_slack $pin $side -min] }
  return $result
}
# A full timing of both analyses, its messages kept out of the test's output.
proc full_timing {} {
  output_of {
    report_timing -corner 0 -longest -backannotate
    report_timing -corner 0 -shortest -backannotate
  }
}
# Both analyses updated with -incremental, their messages kept out of the test's output.
proc incremental_update {} {
  output_of {
    foreach side {-longest -shortest} {
      compute_delay -corner 0 $side -incremental
      compute_slack -corner 0 $side -backannotate -incremental
    }
  }
}
# The setup and hold slacks (-min) of each pin in turn.
proc pin_slacks_of {pins} {
  set out {}
  foreach pin $pins { lappend out [get_pin_slack $pin -longest -min] [get_pin_slack $pin -shortest -min] }
  return $out
}
# Each case {pin what setup hold}: the setup and hold slacks (-min) of top/pin in the timing in
# hand are setup and hold, within 1 ps (what says which paths the pin is on, for a failure).
proc expect_pin_slack_cases {top cases} {
  foreach c $cases {
    lassign $c pin what setup hold
    expect_near "$pin ($what) setup slack" [get_pin_slack $top/$pin -longest -min] $setup 0.001
    expect_near "$pin ($what) hold slack" [get_pin_slack $top/$pin -shortest -min] $hold 0.001
  }
}
# An edit timed incrementally moves a slack of the pins and leaves each the slack of a full timing.
proc expect_edit_equals_full {edit pins} {
  set before [pin_slacks_of $pins]
  output_of $edit
  incremental_update
  set incremental [pin_slacks_of $pins]
  if {$incremental == $before} { error "$edit moved no slack of $pins" }
  full_timing
  expect_equal "$edit: incremental update against a full timing" $incremental [pin_slacks_of $pins]
}
# Both analyses updated with -incremental, then a full timing: every endpoint of each analysis has
# the slack of the full timing (label names the change in a failure).
proc expect_incremental_equals_full {label} {
  incremental_update
  foreach side {-longest -shortest} { set incremental($side) [endpoint_slacks $side] }
  full_timing
  foreach side {-longest -shortest} {
    set full [endpoint_slacks $side]
    if {[lsort [dict keys $full]] ne [lsort [dict keys $incremental($side)]]} {
      error "$label $side: endpoints [dict keys $incremental($side)], a full timing [dict keys $full]"
    }
    dict for {pin slack} $full { expect_equal "$label $side: $pin" [dict get $incremental($side) $pin] $slack }
  }
}

# Both analyses' endpoint slacks ([list <endpoint_slacks -longest> <endpoint_slacks -shortest>]) at
# the end of a script run in a fresh process of this program.
proc fresh_endpoint_slacks {script} {
  set f [open $::env(TALVO_TEST_TMP)/fresh_slacks.tcl w]
  puts $f "source tests/common/script_helpers.tcl\n$script"
  puts $f {puts "SLACKS [list [endpoint_slacks -longest] [endpoint_slacks -shortest]]"}
  close $f
  set log [exec [talvo_binary] -no_gui -qamode -f $::env(TALVO_TEST_TMP)/fresh_slacks.tcl < /dev/null]
  if {![regexp {SLACKS ([^\n]*)} $log -> slacks]} { error "no slacks from $script" }
  return $slacks
}
# Two such lists alike: the same endpoints in each analysis, each with the same slack.
proc expect_same_endpoint_slacks {label got want} {
  foreach side {-longest -shortest} gotfigures $got figures $want {
    expect_equal "$label $side: endpoints" [lsort [dict keys $gotfigures]] [lsort [dict keys $figures]]
    dict for {pin slack} $figures { expect_equal "$label $side: $pin" [dict get $gotfigures $pin] $slack }
  }
}

# This program's own binary, for a second run in a fresh process: the build that runs the test
# (a sanitizer build, or one in another folder), not whatever sits in build/.
proc talvo_binary {} { file readlink /proc/self/exe }

# The program of that name on the PATH, or "" when there is none.
proc on_path {program} {
  foreach dir [split $::env(PATH) :] {
    if {$dir ne "" && [file executable $dir/$program]} { return $dir/$program }
  }
  return ""
}

# A file for the router's configuration: relative to the working folder when it lies inside it.
proc qrouter_path {file} {
  set file [file normalize $file]
  set here [file normalize [pwd]]/
  if {[string first $here $file] == 0} { return [string range $file [string length $here] end] }
  return $file
}

# qflow's router reads the DEF with the LEF: 0 when it is not installed; else it must take every
# component, pin and net of the file, and complain of nothing but the second TRACKS line of each
# layer (it keeps one direction per layer; both are valid DEF), or the script fails; then 1.
proc qrouter_reads {lef def} {
  set qrouter [on_path qrouter]
  if {$qrouter eq ""} {
    puts "qrouter not installed: router check skipped"
    return 0
  }
  set text [read_text $def]
  regexp {\nCOMPONENTS (\d+) ;} $text -> ncomponents
  regexp {\nPINS (\d+) ;} $text -> npins
  regexp {\nNETS (\d+) ;} $text -> nnets
  set cfg [file rootname $def].route.cfg
  set f [open $cfg w]
  # Its configuration takes a path as one word up to a blank: the files inside the checkout the
  # test runs from are named from there, so that a checkout in a folder whose name holds a space
  # still gives the router whole names.
  puts $f "read_lef [qrouter_path $lef]\nread_def [qrouter_path $def]\nquit"
  close $f
  set routed [exec $qrouter -nog -noc -s $cfg < /dev/null 2>@1]
  foreach {what n} [list "subcell instances" $ncomponents pins $npins nets $nnets] {
    if {![regexp "Processed $n $what total" $routed]} { error "qrouter did not read $n $what of $def:\n$routed" }
  }
  if {![regexp {DEF Read: encountered (\d+) errors} $routed -> errors]} { set errors 0 }
  set tracks [regexp -all {Only one TRACKS line per layer allowed} $routed]
  if {$errors != $tracks} { error "qrouter: $errors DEF errors, $tracks of them TRACKS lines:\n$routed" }
  foreach bad {"Don't know how to parse layer" "No layer defined" "outside of route layer"} {
    if {[string first $bad $routed] >= 0} { error "qrouter: $bad\n$routed" }
  }
  return 1
}

# The tests' OSU 0.18 um cells loaded: a script, for this process and for a fresh one.
set osu018_cells {
  load_lef tests/data/osu/osu018_stdcells.lef
  load_lib tests/data/osu/osu018_stdcells.lib
}
# The netlist loaded afresh with zero input and output delays and a 0.1 ns input transition, the
# SPEF loaded for the setup analysis, and a full setup timing in detailed RC mode: its log.
proc setup_timing_with_spef {verilog spef} {
  clear_design_data
  output_of {
    load_verilog $verilog
    set_input_delay 0 [all_inputs]
    set_output_delay 0 [all_outputs]
    set_input_transition 0.1 [all_inputs]
  }
  output_of [list load_spef -longest $spef]
  return [output_of {
    set_timing_RC_mode detailedRC
    report_timing -corner 0 -longest -backannotate
  }]
}
# Zero input and output delays, a 0.1 ns input transition, the parasitics loaded before it, and a
# full timing of both analyses: a script, for this process and for a fresh one.
set detailed_rc_timing {
  set_input_delay 0 [all_inputs]
  set_output_delay 0 [all_outputs]
  set_input_transition 0.1 [all_inputs]
  set_timing_RC_mode detailedRC
  report_timing -corner 0 -longest -backannotate
  report_timing -corner 0 -shortest -backannotate
}

# A placed DEF read (onto the netlist when verilog is not empty, else alone) and written again
# with its nets: every pin of both files on a routing layer of the LEF and drawn the same, layer,
# shape, orientation and place (tests/tools/def_pins_check.py). Returns the file written.
proc expect_def_pins_round_trip {lef def verilog} {
  set again $::env(TALVO_TEST_TMP)/again.def
  load_lef $lef
  if {$verilog ne ""} { load_verilog $verilog }
  load_def $def
  save_def -nets $again
  puts [exec python3 tests/tools/def_pins_check.py --same $lef $def $again]
  return $again
}

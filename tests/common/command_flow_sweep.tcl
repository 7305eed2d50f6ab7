# One flow state of the sweep that tests/scripts/placement/error_lines_fail.tcl drives: every
# command of the program (src/shell/command_names.inc) is called without arguments in a state
# that a flow passes through, each call's printed text caught in a log of its own. A call that
# printed an ERROR line and still answered OK is written to the result file as
# "<command>\t<its first ERROR line>".
# Set before it is sourced: sweep_state (one of the states of `establish` below), sweep_root (the
# repository), sweep_dir (an empty folder of this run; it becomes the working folder, so that
# files written under a default name land there).

set root $sweep_root
set dir $sweep_dir
cd $dir
set_tempoutputdirectory $dir/
set data $root/tests/data

# Every command name, checked against the counts of the section headers.
set f [open $root/src/shell/command_names.inc]
set names [read $f]
close $f
set commands [lmap q [regexp -all -inline {"[^"]+"} $names] {string trim $q \"}]
set listed 0
foreach {all n} [regexp -all -inline {// [^\n]*\((\d+)\)\n} $names] { incr listed $n }
if {$listed != [llength $commands] || $listed < 1000} { error "read [llength $commands] commands, listed $listed" }

# Not called: the ones that end the process, the log the sweep reads each call's text through,
# and the one that moves the folder every file of the run is written to.
set skipped {exit quit log_output_to_file close_log_output_file set_tempoutputdirectory}

# The flow: libraries, netlist, floorplan, placement, timing, each state the one before and a step.
proc libraries {} {
  load_lef [list $::data/nangate45/NangateOpenCellLibrary.tech.lef $::data/nangate45/NangateOpenCellLibrary.macro.mod.lef]
  load_lib [list $::data/tau2015/c17_Late.lib]
}
proc netlist {} {
  libraries
  load_verilog $::data/tau2015/s27.v
}
proc floorplanned {} {
  netlist
  initialise_floorplan -utilisation 40 -aspectratio 1
}
proc placed {} {
  floorplanned
  io_place
  global_place -solver 2 -gradient 3
  legalise_components -order 0 -blockagesmethod 0
}
proc timed {} {
  placed
  create_clock clk_net -period 50 -name clk
  set_input_delay 20 -clock clk [get_ports {G0 G1 G2 G3}]
  set_output_delay 20 -clock clk -max [get_ports G17]
  report_timing -corner 0 -longest -backannotate
}
proc establish {} {
  if {$::sweep_state eq "words"} { timed }
  if {$::sweep_state ni {start cases words}} { $::sweep_state }
}
proc reestablish {} {
  clear_design_data -lef
  clear_lib_data
  establish
}
establish

set found {}
set log $dir/call.log
# One call, its text caught in the log: an ERROR line with an OK answer is a fault, and so is a
# failure whose result does not say why.
proc call {words} {
  set p [open $::dir/progress w]
  puts $p $words
  close $p
  log_output_to_file $::log
  set status [catch {uplevel #0 $words} result]
  catch {close_log_output_file}
  set f [open $::log]
  set text [read $f]
  close $f
  if {$status == 0 && [regexp -line {^ERROR.*$} $text line]} { lappend ::found "$words\t$line" }
  if {$status != 0 && [string trim $result] eq ""} { lappend ::found "$words\tfailed with an empty result" }
  return $status
}

# The calls with arguments, from states of their own: {the state's script} {the call}.
set f [open $dir/twice.v w]
puts $f "module a(x, y);\n  input x;\n  output y;\n  BUF_X1 b (.A(x), .Z(y));\nendmodule"
puts $f "module a(x, y);\n  input x;\n  output y;\n  BUF_X1 b (.A(x), .Z(y));\nendmodule"
close $f
set f [open $dir/bad.saif w]
puts $f "(SAIFILE\n(SAIFVERSION \"2.0\")\n(DIRECTION \"backward\")\n(DESIGN \"s27\")\n(DURATION x)\n)"
close $f
set osu018 [list load_lef $data/osu/osu018_stdcells.lef]
set regbank "$osu018; load_verilog $data/cellgroups/regbank.v; initialise_floorplan -utilisation 40 -aspectratio 1"
set mlclusters "set_mlfinallevelclustersnum 4; set_mlminimumnumberofmembers 2; set_mlsaturation 4"
# What a clustered placement of the small register bank needs to succeed.
set placeable "set_cluster_place_initialplacementtype 0; set_cluster_place_level0intersectioniterationlimit 50"
exec gzip -dc $data/epfl/adder_i2c_osu018.v.gz > $dir/adder_i2c.v
set adder "$osu018; load_verilog $dir/adder_i2c.v"
set cases [list \
  timed {report_TNS nosuch} \
  netlist {load_verilog_MT $::dir/twice.v} \
  libraries {load_verilog_MT $::dir/twice.v} \
  netlist {load_saif $::dir/bad.saif} \
  netlist {get_ports {nosuch1 nosuch2}} \
  netlist {get_ports {G0 nosuch}} \
  netlist {get_ports -of_objects x} \
  "$regbank; extract_cellgroups -ffname DFF" {cluster_initial_place -trials 0} \
  "$regbank; extract_cellgroups -ffname DFF; $placeable; cluster_initial_place -trials 3" \
      {cluster_placement_optimisation -maxiterations 10 -costcutoff 50} \
  "$regbank; extract_cellgroups -ffname DFF; $mlclusters; extract_mlclusters" \
      {eco_move_mlcluster -name MLC0 -xoffset 0 -yoffset 0} \
  "$regbank; $mlclusters; set_mlaffinitytype 1" extract_mlclusters \
  "$regbank; $mlclusters; set_mlaffinitytype 2" extract_mlclusters \
  "$regbank; set_mlobjectCCsincludecomponents 0" {mlpartition -partitions 2} \
  "$adder; set_floorplan_mode_type 0; set_floorplan_modules {adder i2c}" \
      {initialise_floorplan -utilisation 40 -aspectratio 1} \
]

if {$sweep_state eq "cases"} {
  foreach {setup words} $cases {
    clear_design_data -lef
    clear_lib_data
    if {$setup in {start libraries netlist floorplanned placed timed}} {
      if {$setup ne "start"} { $setup }
    } else {
      uplevel #0 $setup
    }
    call $words
  }
  # The single-event-transient commands on objects that do not exist: a name, an index, a
  # scenario, with a netlist and nothing analysed.
  clear_design_data -lef
  clear_lib_data
  netlist
  regexp {// Single-event[^\n]*\n(.*?)\n\n} $names -> section
  foreach name [lmap q [regexp -all -inline {"[^"]+"} $section] {string trim $q \"}] {
    foreach words [list "$name nosuch" "$name 5" "$name -scenario 5"] {
      if {[call $words] == 0} {
        clear_design_data -lef
        clear_lib_data
        netlist
      }
    }
  }
  set commands {}
}

foreach name $commands {
  if {$name in $skipped} continue
  # In the state "words" each command gets one word that names nothing, after a timing analysis.
  set status [call [expr {$sweep_state eq "words" ? "$name nosuch" : $name}]]
  # A command that did something without arguments may have changed the state the next one needs.
  if {$status == 0 && ![regexp {^(report|list|get|check|verify|version|man|ls|less|more)} $name]} { reestablish }
}
set f [open $dir/result w]
puts -nonewline $f [join $found \n]
close $f
file delete $dir/progress
puts "sweep done: $sweep_state"

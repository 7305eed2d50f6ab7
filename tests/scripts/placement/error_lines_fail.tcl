# An ERROR line always comes with a Tcl error, and a Tcl error with a result that says why.
# Every command of the cell-group, multi-level clustering and partitioning groups (their sections
# of src/shell/command_names.inc), with no arguments and with its smallest valid ones, in the
# states where many of them refuse: no design; a design without cells; a design and nothing
# extracted; after a second extract_cellgroups; in a growth of single groups; with multi-level
# clusters, alone, under cell groups or partitioned; after a flat partitioning run; with the
# groups placed, and extracted again after it (tests/common/error_answer_sweep.tcl). Then every
# command of the program without arguments in the states a flow passes through: nothing loaded,
# libraries, a netlist, a floorplan, a placement, a timing analysis; each with one word that names
# nothing after the timing analysis; and calls with arguments
# that reach the refusals and failures of particular states, the single-event-transient commands
# on objects that do not exist among them (tests/common/command_flow_sweep.tcl). One process per
# state, the states side by side; the test lists every call that printed an ERROR line (or, in
# the first groups, -1 as an unsigned number) yet answered OK, every failure with an empty
# result, and any state whose process ended inside a call.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set program [file readlink /proc/self/exe]
set root [pwd]
set states {nodesign empty design cellgroups prepared clusters clustergroups mlpartitioned partitioned placed replaced}
set flowstates {start libraries netlist floorplanned placed timed words cases}
# The clustered placements draw random numbers: a fixed seed makes every run place alike, so that
# a state that places its groups is made the same way each time (from the clock, now and then no
# trial of one would succeed, and the state would end the process instead of the calls).
set env(TALVO_TEST_SEED) 1
# The states run side by side, each process writing its own folder.
set runs {}
foreach state [concat $states [lmap s $flowstates {string cat flow- $s}]] {
  set dir $tmp/$state
  file mkdir $dir
  set script $dir/run.tcl
  set f [open $script w]
  if {[string match flow-* $state]} {
    puts $f [list set sweep_state [string range $state 5 end]]
    set sweep command_flow_sweep.tcl
  } else {
    puts $f [list set sweep_state $state]
    set sweep error_answer_sweep.tcl
  }
  puts $f [list set sweep_root $root]
  puts $f [list set sweep_dir $dir]
  puts $f [list source $root/tests/common/$sweep]
  close $f
  # A shell holds the process's output in its file and answers with its exit status alone.
  set line {"$0" -no_gui -qamode -f "$1" < /dev/null > "$2" 2>&1; echo $?}
  dict set runs $state [open |[list sh -c $line $program $script $dir/output] r]
}
set failures {}
foreach state [dict keys $runs] {
  set dir $tmp/$state
  set run [dict get $runs $state]
  set status [string trim [read $run]]
  close $run
  if {![file exists $dir/result] || [file exists $dir/progress]} {
    set inside [expr {[file exists $dir/progress] ? [string trim [read_text $dir/progress]] : "?"}]
    lappend failures "$state: the process ended (status $status) inside: $inside"
    continue
  }
  foreach line [split [read_text $dir/result] \n] {
    if {$line ne ""} { lappend failures "$state: $line" }
  }
}
if {[llength $failures]} {
  error "[llength $failures] calls printed an ERROR line and answered OK, or failed without saying why:\n[join $failures \n]"
}
puts "no ERROR line without a Tcl error, no Tcl error without its reason"

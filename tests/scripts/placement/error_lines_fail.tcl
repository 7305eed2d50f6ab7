# An ERROR line always comes with a Tcl error: every command of the cell-group, multi-level
# clustering and partitioning groups (their sections of src/shell/command_names.inc), with no
# arguments and with its smallest valid ones, in the states where many of them refuse: no design;
# a design without cells; a design and nothing extracted; after a second extract_cellgroups; in a
# growth of single groups; with multi-level clusters, alone, under cell groups or partitioned;
# after a flat partitioning run; with the groups placed, and extracted again after it. One process
# per state, the states side by side (tests/common/error_answer_sweep.tcl); the test lists every
# call that printed an ERROR line (or -1 as an unsigned number) yet answered OK, and any state
# whose process ended inside a call.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set program [file readlink /proc/self/exe]
set root [pwd]
set states {nodesign empty design cellgroups prepared clusters clustergroups mlpartitioned partitioned placed replaced}
# The states run side by side, each process writing its own folder.
set runs {}
foreach state $states {
  set dir $tmp/$state
  file mkdir $dir
  set script $dir/run.tcl
  set f [open $script w]
  puts $f [list set sweep_state $state]
  puts $f [list set sweep_root $root]
  puts $f [list set sweep_dir $dir]
  puts $f [list source $root/tests/common/error_answer_sweep.tcl]
  close $f
  # A shell holds the process's output in its file and answers with its exit status alone.
  set line {"$0" -no_gui -qamode -f "$1" < /dev/null > "$2" 2>&1; echo $?}
  dict set runs $state [open |[list sh -c $line $program $script $dir/output] r]
}
set failures {}
foreach state $states {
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
  error "[llength $failures] calls printed an ERROR line and answered OK:\n[join $failures \n]"
}
puts "no ERROR line without a Tcl error"

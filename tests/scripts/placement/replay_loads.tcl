# The cluster and partition replay files load whole or not at all: names that are no regular
# file are refused at once, and a corrupted file (a bad line at its start, in its middle or at its
# end, a file cut short, a wrong count) is refused with the state exactly as before: parameters,
# clusters, partitions, their reports and their saved file. A failed load names its own failure.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
load_lef tests/data/osu/osu018_stdcells.lef
load_verilog examples/adder_osu018.v
initialise_floorplan -utilisation 70 -aspectratio 1

# What a refused load must leave as it found: the parameters, the reports of the clusters and
# partitions, and what the step saves (the banner's date aside).
proc quiet {script} {
  set file $::env(TALVO_TEST_TMP)/quiet.txt
  log_output_to_file $file
  set failed [catch {uplevel 1 $script} message]
  close_log_output_file
  return [list $failed $message [read_text $file]]
}
proc saved {command} {
  set file $::env(TALVO_TEST_TMP)/state.save
  file delete $file
  quiet [list $command $file]
  if {![file exists $file]} { return none }
  set kept {}
  foreach line [split [read_text $file] \n] {
    if {![string match "# Generated on:*" $line]} { lappend kept $line }
  }
  return [join $kept \n]
}
proc state {} {
  set tmp $::env(TALVO_TEST_TMP)
  set s [lindex [quiet {report_mlclustering_parameters; report_mlpartition_parameters; report_mlobjects_parameters}] 2]
  foreach r {report_mlclusters report_mlpartitions} {
    file delete $tmp/state.report
    quiet [list $r -file $tmp/state.report]
    append s "\n$r: " [expr {[file exists $tmp/state.report] ? [read_text $tmp/state.report] : "none"}]
  }
  append s "\nclusters: " [saved save_mlclusters] "\npartitions: " [saved save_mlpartitions]
  append s "\nhierarchy: " [lindex [quiet report_mlclusters_hierarchy] 2]
  append s "\nplacement: " [lindex [quiet report_placementstate] 2] [saved save_components_placement]
  return $s
}
proc same_state {what before} {
  set after [state]
  if {$after ne $before} {
    set b [split $before \n]
    set a [split $after \n]
    for {set i 0} {$i < [llength $a] && [lindex $a $i] eq [lindex $b $i]} {incr i} {}
    error "$what changed the state at line $i: [lindex $b $i] -> [lindex $a $i]"
  }
}

# Names that are no regular file: refused at once, nothing read.
exec mkfifo $tmp/fifo
set before [state]
foreach load {load_mlclusters load_mlpartitions} {
  foreach name [list /dev/zero /dev/full $tmp $tmp/fifo] {
    set r [quiet [list $load $name]]
    if {![lindex $r 0]} { error "$load $name accepted" }
    expect_in [lindex $r 1] "ERROR: $name is not a regular file."
  }
  set r [quiet [list $load $tmp/none.tcl]]
  if {![lindex $r 0]} { error "$load of a missing file accepted" }
  expect_in [lindex $r 1] "ERROR: Unable to read file $tmp/none.tcl"
}
same_state "a device name" $before
puts "REFUSED devices"

# The state a save file comes from: two levels of clusters, partitions of cells, and parameters
# set away from their defaults.
set cells [lsort [get_components]]
set at 0
foreach n {2 3 4} {
  set members {}
  foreach c [lrange $cells $at [expr {$at + $n - 1}]] { lappend members $c (component) }
  create_mlcluster $members
  incr at $n
}
create_mlcluster {MLC0 (mlcluster) MLC1 (mlcluster)}
extract_mlobjects_CCs
foreach n {3 4 5} {
  set members {}
  foreach c [lrange $cells $at [expr {$at + $n - 1}]] { lappend members $c (component) }
  create_mlpartition $members
  incr at $n
}
set_global_mlplace_mlsaturation 11
set_mlkwaypartition_arearatio 2.5
quiet [list save_mlpartitions $tmp/good.tcl]
quiet [list save_mlclusters $tmp/clusters.tcl]
set source [state]

# The state the files are loaded into: no clusters or partitions, other parameters.
remove_mlpartitions
remove_mlclusters
set_global_mlplace_mlsaturation 5
set_mlkwaypartition_arearatio 4
set_mlbipartition_gains_counting_type 1
set empty [state]

set good [read_text $tmp/good.tcl]
set lines [split $good \n]
proc edited {lines pattern from to} {
  set i [lsearch -glob $lines $pattern]
  if {$i < 0} { error "no line $pattern" }
  return [join [lreplace $lines $i $i [string map [list $from $to] [lindex $lines $i]]] \n]
}
set first [lsearch -glob $lines set_global_mlplace_*]
set cut [string last "(component)" $good]
# Each case: its name, the file's text and what the refusal says.
set cases [list \
  start [join [lreplace $lines $first $first "set_global_mlplace_mlsaturation x"] \n] "mlsaturation" \
  middle [edited $lines "load_mlcluster MLC2 *" "\{adder/" "\{adder/nosuch"] "does not exist" \
  end [edited $lines "create_mlpartition -name MLP2 *" "\{adder/" "\{adder/nosuch"] "does not exist" \
  truncated [string range $good 0 $cut] "line" \
  "member count" [edited $lines "load_mlcluster MLC1 *" " (component)\}" "\}"] "unspecified type" \
  "cluster index" [edited $lines "load_mlcluster MLC3 *" "MLC3" "MLC4"] "Index" \
  "level" [edited $lines "load_mlcluster MLC3 *" "MLC3 2" "MLC3 0"] "level" \
]
foreach {name text why} $cases {
  foreach load {load_mlpartitions load_mlclusters} {
    set f [open $tmp/bad.tcl w]
    puts -nonewline $f $text
    close $f
    set r [quiet [list $load $tmp/bad.tcl]]
    if {![lindex $r 0]} { error "$load of the file with a bad $name accepted" }
    expect_in [lindex $r 1] "ERROR:"
    expect_in [lindex $r 1] $why
    same_state "$load of a bad $name" $empty
  }
}
puts "REFUSED corrupted files"

# The whole file loads back the state it was saved from.
set r [quiet [list load_mlpartitions $tmp/good.tcl]]
if {[lindex $r 0]} { error "good file refused: [lindex $r 2]" }
same_state "the load" $source
# Over clusters that exist it is refused, and the parameters it set before its first cluster
# line are put back.
set_global_mlplace_mlsaturation 5
set_mlkwaypartition_arearatio 4
set loaded [state]
set r [quiet [list load_mlpartitions $tmp/good.tcl]]
if {![lindex $r 0]} { error "a second load accepted" }
same_state "a load over clusters" $loaded
set r [quiet [list load_mlclusters $tmp/clusters.tcl]]
if {![lindex $r 0]} { error "a second cluster load accepted" }
same_state "a cluster load over clusters" $loaded
puts "LOADED whole"

# A placed cluster puts its members at its box: they go back with it, and so do the placement
# state it sets and the rows it fills.
set_placementstate 9 {1 0 0 0 0}
proc places {cells} {
  set s ""
  foreach c $cells { append s [regexp -inline {Layout Location: [^\n]*} [lindex [quiet [list list_component $c]] 2]] }
  return $s
}
set members [lrange $cells 30 31]
set placed "[state][places $members]\nrows: [saved save_row_contents]"
set f [open $tmp/bad.tcl w]
puts $f "load_mlcluster MLC4 3 20 20 -xoffset 40 -yoffset 40 -locationref 0 {[list [lindex $cells 30]] (component) [list [lindex $cells 31]] (component)}"
puts $f "load_mlcluster MLC5 3 0 0 {nosuch (component)}"
close $f
set r [quiet [list load_mlclusters $tmp/bad.tcl]]
if {![lindex $r 0]} { error "a placed cluster before a bad line accepted" }
expect_in [places $members] "Layout Location: (0.000, 0.000)"
expect_in [lindex $r 2] "5 MLClusters Exist"
if {"[state][places $members]\nrows: [saved save_row_contents]" ne $placed} {
  error "a placed cluster before a bad line moved: [places $members]"
}

# A failed load prints the trace of its own failure, not that of the command before it.
set f [open $tmp/bad.tcl w]
puts $f "set_global_mlplace_mlsaturation 6\nload_mlcluster MLC0 1 0 0 {nosuch (component)}"
close $f
set f [open $tmp/console.tcl w]
puts $f "load_lef tests/data/osu/osu018_stdcells.lef\nload_verilog examples/adder_osu018.v"
puts $f "initialise_floorplan -utilisation 70 -aspectratio 1"
puts $f "proc earlier {} { error EARLIER_FAILURE }\ncatch earlier\nload_mlclusters [list $tmp/bad.tcl]"
puts $f "report_mlclustering_parameters"
close $f
catch {exec [file readlink /proc/self/exe] -no_gui -f $tmp/console.tcl < /dev/null 2>@1} out
set at [string first "ERROR: Specified Cell Name nosuch does not exist!" $out]
if {$at < 0} { error "no refusal:\n$out" }
set tail [string range $out $at end]
expect_in $tail "(file \"$tmp/bad.tcl\" line 2)"
if {[string first EARLIER_FAILURE $tail] >= 0} { error "the earlier trace was printed:\n$tail" }
puts "TRACED own failure"

# In QA mode a refusal inside the file, even one of the floorplan a cluster line makes for a
# design with none (no sites without LEF), is the load's failure: the script goes on.
set f [open $tmp/one.tcl w]
puts $f "load_mlcluster MLC0 1 0 0 {[list [lindex $cells 0]] (component)}"
close $f
set f [open $tmp/qa.tcl w]
puts $f "load_lib tests/data/osu/osu018_stdcells.lib\nload_verilog examples/adder_osu018.v"
puts $f "puts \"AFTER \[catch {load_mlclusters [list $tmp/one.tcl]}\]\""
close $f
set rc [catch {exec [file readlink /proc/self/exe] -no_gui -qamode -f $tmp/qa.tcl < /dev/null 2>@1} out]
expect_in $out "ERROR: No Sites Declared."
expect_in $out "AFTER 1"
puts "REFUSED in QA mode"

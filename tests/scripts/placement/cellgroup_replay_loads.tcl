# The cell-group files of a design directory load whole or not at all: load_design of a directory
# whose groups, parameters or placement file is corrupted (a bad line at its start, in its middle
# or at its end, a file cut short) fails in a fresh process with the groups exactly as the files
# before it left them, and what those files loaded (sourcefiles, floorplan, pins) stays. The good
# directory loads exactly as it was saved, and a cell-group script sourced by hand stays plain
# Tcl: it keeps what it ran before its failing line.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set exe [file readlink /proc/self/exe]
load_lef tests/data/osu/osu018_stdcells.lef
load_verilog tests/data/cellgroups/odd_names.v
initialise_floorplan -utilisation 60 -aspectratio 1
io_place
create_cellgroup -module odd_names -groupid 1 -groupname {g[0] {x}} [list {odd_names/\data[3]_reg} {odd_names/\u{1}$x} {odd_names/\q"t} {odd_names/\b\s}]
create_cellgroup -module odd_names -groupid 2 -groupname {inv "q"} -parentgroupid 1 [list {odd_names/\inv{0}} {odd_names/\inv$1} {odd_names/\inv"2} {odd_names/\inv\3}]
create_cellgroup -module leaf2 -groupid 1 -groupname {b;c} [list {leaf2/\g[0]} {leaf2/\data[3]_reg}]
remove_groups_placement_constraints
set_group_parameters -module odd_names -groupid 1 -R 2 -C 2 -origin {1.6 1} -strides {12.8 2}
set_group_parameters -module odd_names -groupid 2 -R 2 -C 2 -origin {1.6 0} -strides {12.8 2}
set_group_parameters -module leaf2 -groupid 1 -R 1 -C 2 -origin {0.8 0} -strides {9.6 0}
set_group_order -module odd_names -groupid 1 [list {odd_names/\b\s} {odd_names/\q"t} {odd_names/\u{1}$x} {odd_names/\data[3]_reg}]
save_design $tmp/good
foreach f {cellgroups.4 cellgroups.4.parameters cellgroups.4.placement io.3} {
  if {![file exists $tmp/good/$f]} { error "save_design wrote no $f" }
}
set files [lsort [glob -tails -directory $tmp/good *]]

# What a fresh process holds after `load`: the design it saves again (each file, the banner's
# date aside) and the reports of its groups, with the load's answer.
set run 0
proc session {load} {
  global tmp exe
  set out $tmp/out[incr ::run]
  set f [open $tmp/session.tcl w]
  puts $f "set failed \[catch {$load} message\]"
  puts $f {puts "=== ANSWER $failed $message"}
  puts $f {puts "=== REPORTS"}
  foreach r {report_cellgroups report_cellgroups_summary report_cellgroups_parameters report_cellgroups_details} {
    puts $f "catch $r"
  }
  puts $f {puts "=== SAVED"}
  puts $f [list save_design $out]
  close $f
  catch {exec $exe -no_gui -qamode -f $tmp/session.tcl < /dev/null 2>@1} output
  if {![regexp {=== ANSWER (\d) ([^\n]*)\n.*=== REPORTS\n(.*)=== SAVED} $output -> failed message reports]} {
    error "the session did not end:\n$output"
  }
  set saved {}
  foreach name [lsort [glob -nocomplain -tails -directory $out *]] {
    set kept {}
    foreach line [split [read_text $out/$name] \n] {
      if {![string match "# Generated on:*" $line]} { lappend kept $line }
    }
    lappend saved $name [join $kept \n]
  }
  return [list $failed $message $reports $saved $output]
}
proc same {what got want} {
  foreach k {2 3} part {reports files} {
    if {[lindex $got $k] ne [lindex $want $k]} {
      set g [split [lindex $got $k] \n]
      set w [split [lindex $want $k] \n]
      for {set i 0} {$i < [llength $g] && [lindex $g $i] eq [lindex $w $i]} {incr i} {}
      error "$what: the $part differ at line $i: [lindex $w $i] -> [lindex $g $i]"
    }
  }
}
# The state the files before `name` leave: each sourced in the load's order.
proc before {name} {
  global tmp files
  set order {sourcefiles.1 floorplan.2 floorplan.2.fixed floorplan.2.dontcluster floorplan.2.blockages io.3
             cellgroups.4 cellgroups.4.parameters cellgroups.4.placement}
  set script {}
  foreach f [lrange $order 0 [expr {[lsearch $order $name] - 1}]] {
    if {$f in $files} { append script "source [list $tmp/good/$f]; " }
  }
  return [session $script]
}

# The good directory comes back as it was saved.
set good [session [list load_design $tmp/good]]
if {[lindex $good 0]} { error "the good directory was refused: [lindex $good 1]\n[lindex $good 4]" }
set original {}
foreach name $files {
  set kept {}
  foreach line [split [read_text $tmp/good/$name] \n] {
    if {![string match "# Generated on:*" $line]} { lappend kept $line }
  }
  lappend original $name [join $kept \n]
}
if {[lindex $good 3] ne $original} { error "the good directory saves differently after its load" }
expect_in [lindex $good 2] {g[0] {x}}
puts "LOADED the good directory"

proc edited {text pattern from to} {
  set lines [split $text \n]
  set i [lsearch -glob $lines $pattern]
  if {$i < 0} { error "no line $pattern" }
  return [join [lreplace $lines $i $i [string map [list $from $to] [lindex $lines $i]]] \n]
}
set groups [read_text $tmp/good/cellgroups.4]
set parameters [read_text $tmp/good/cellgroups.4.parameters]
set placement [read_text $tmp/good/cellgroups.4.placement]
# Each case: the file, its corrupted text and what the refusal says. (The scripts name the
# members of the submodule instance u2 by their instance paths.)
set cases [list \
  cellgroups.4 [edited $groups "create_cellgroup -module odd_names -groupid 1 *" "-groupid 1" "-groupid 7"] \
    "Inconsistent Group ID" \
  cellgroups.4 [edited $groups "create_cellgroup -module odd_names -groupid 2 *" "odd_names/\\inv\\3" "odd_names/nosuch"] \
    "nosuch does not exist" \
  cellgroups.4 [edited $groups "create_cellgroup -module leaf2 *" "odd_names/u2/\\g\[0\]" "odd_names/\\b\\s"] \
    "Duplicates Identified" \
  cellgroups.4 [string range $groups 0 [string last "reg\}" $groups]] "line" \
  cellgroups.4.parameters [edited $parameters "set_group_parameters -module leaf2 *" "-R 1" "-R x"] "-R" \
  cellgroups.4.placement [edited $placement "set_group_order -module leaf2 *" "odd_names/u2/\\g\[0\]" "odd_names/u2/nosuch"] \
    "nosuch does not exist" \
]
file mkdir $tmp/bad
foreach {name text why} $cases {
  foreach f $files { file copy -force $tmp/good/$f $tmp/bad/$f }
  set f [open $tmp/bad/$name w]
  puts -nonewline $f $text
  close $f
  set got [session [list load_design $tmp/bad]]
  if {![lindex $got 0]} { error "load_design with a bad $name accepted:\n[lindex $got 4]" }
  if {[lindex $got 1] eq ""} { error "load_design with a bad $name answered nothing" }
  expect_in [lindex $got 4] $why
  expect_in [lindex $got 4] "ERROR: TCL Error with Design File $tmp/bad/$name"
  same "load_design with a bad $name ($why)" $got [before $name]
}
puts "REFUSED corrupted cell-group files"

# Sourced by hand, a cell-group script is plain Tcl: the groups before its failing line stay.
set f [open $tmp/bad/cellgroups.4 w]
puts -nonewline $f [lindex $cases 4]
close $f
set got [session "source [list $tmp/good/sourcefiles.1]; source [list $tmp/bad/cellgroups.4]"]
if {![lindex $got 0]} { error "the sourced bad script was accepted" }
expect_in [lindex $got 2] {g[0] {x}}
if {[lsearch [lindex $got 3] cellgroups.4] < 0} { error "the sourced groups before the failing line went" }
puts "SOURCED plain Tcl"

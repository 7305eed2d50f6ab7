# A design directory of a design with cell groups, whose names Tcl reads specially, loads back
# in a fresh process to the same groups and parameters: the scripts save_cellgroups and
# save_cellgroups_parameters write in each process are the same, comments aside.
set tmp $env(TALVO_TEST_TMP)
load_lef tests/data/osu/osu018_stdcells.lef
load_verilog tests/data/cellgroups/odd_names.v
initialise_floorplan -utilisation 60 -aspectratio 1
create_cellgroup -module odd_names -groupid 1 -groupname {g[0] {x}} [list {odd_names/\data[3]_reg} {odd_names/\u{1}$x} {odd_names/\q"t} {odd_names/\b\s}]
create_cellgroup -module odd_names -groupid 2 -groupname {inv "q"} -parentgroupid 1 [list {odd_names/\inv{0}} {odd_names/\inv$1} {odd_names/\inv"2} {odd_names/\inv\3}]
create_cellgroup -module leaf2 -groupid 1 -groupname {b;c} [list {leaf2/\g[0]} {leaf2/\data[3]_reg}]
remove_groups_placement_constraints
set_group_parameters -module odd_names -groupid 1 -R 2 -C 2 -origin {1.6 1} -strides {12.8 2}
set_group_parameters -module leaf2 -groupid 1 -R 1 -C 2 -origin {0.8 0} -strides {9.6 0}

save_cellgroups $tmp/before.tcl
save_cellgroups_parameters $tmp/before.parameters
save_design $tmp/saved
foreach f {cellgroups.4 cellgroups.4.parameters cellgroups.4.placement} {
  if {![file exists $tmp/saved/$f]} { error "save_design wrote no $f" }
}

set f [open $tmp/load.tcl w]
puts $f "load_design [list $tmp/saved]"
puts $f "save_cellgroups [list $tmp/after.tcl]"
puts $f "save_cellgroups_parameters [list $tmp/after.parameters]"
close $f
# The running binary, for the fresh process.
set out [exec [file readlink /proc/self/exe] -no_gui -qamode -f $tmp/load.tcl < /dev/null]
if {[string first "INFO: Stored Groups Verified OK." $out] < 0} { error "the loaded groups were not verified" }

proc commands {path} {
  set f [open $path]
  set kept {}
  foreach line [split [read $f] \n] {
    if {![string match #* $line]} { lappend kept $line }
  }
  close $f
  return [join $kept \n]
}
foreach kind {tcl parameters} {
  if {[commands $tmp/before.$kind] ne [commands $tmp/after.$kind]} {
    error "the $kind script differs after load_design:\n[commands $tmp/after.$kind]"
  }
}
puts "cell groups came back through the design directory"

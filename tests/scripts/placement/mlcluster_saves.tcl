# The replay script of a hierarchy rebuilds it in a fresh process (the dump byte for byte), and
# the instance-group script of the top-level clusters reads, over stand-in procedures, every
# cell name as it is, also names holding Tcl's special characters.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set lef tests/data/osu/osu018_stdcells.lef
set odd [list "\\u\{1\}\$x\"\[a\]" "\\v\\w\[2\]" plain "\\b\]\{"]
set v [open $tmp/odd.v w]
puts $v "module odd (a, y);\n input a;\n output y;\n wire n0, n1, n2;"
set in a
foreach name $odd out {n0 n1 n2 y} {
  puts $v " INVX1 $name ( .A($in), .Y($out) );"
  set in $out
}
puts $v "endmodule"
close $v

load_lef $lef
load_verilog $tmp/odd.v
initialise_floorplan -utilisation 70 -aspectratio 1
create_mlcluster [list odd/[lindex $odd 0] (component) odd/[lindex $odd 1] (component)]
create_mlcluster [list odd/[lindex $odd 2] (component) odd/[lindex $odd 3] (component)]
save_mlclusters $tmp/m.tcl
report_mlclusters -file $tmp/before.txt

set r [open $tmp/replay.tcl w]
puts $r [list load_lef $lef]
puts $r [list load_verilog $tmp/odd.v]
puts $r "initialise_floorplan -utilisation 70 -aspectratio 1"
puts $r [list load_mlclusters $tmp/m.tcl]
puts $r [list report_mlclusters -file $tmp/after.txt]
close $r
exec [file readlink /proc/self/exe] -no_gui -qamode -f $tmp/replay.tcl < /dev/null > $tmp/replay.out
if {[read_text $tmp/before.txt] ne [read_text $tmp/after.txt]} { error "the replayed dump differs" }
puts "REPLAYED mlclusters"

# The outside tool's commands as procedures that record their words.
proc run_mock {file} {
  set m [interp create]
  $m eval {
    set ::calls {}
    foreach p {createInstGroup setInstGroupPhyHier addInstToInstGroup createFence createRegion createSoftGuide
               createGuide createLogicHierarchy saveNetlist} {
      proc $p args "lappend ::calls \[list $p {*}\$args\]"
    }
  }
  $m eval [read_text $file]
  set calls [$m eval {set ::calls}]
  interp delete $m
  return $calls
}
set cells0 [lrange $odd 0 1]
set cells1 [lrange $odd 2 3]
# The braced list of a group's cells holds each name as it is.
proc same_names {got want} {
  if {[llength $got] != [llength $want]} { return 0 }
  foreach a $got b $want {
    if {$a ne $b} { return 0 }
  }
  return 1
}
save_Innovus_group_instances_top_level_mlclusters_tcl -file $tmp/g.tcl -grouptype 1
set calls [run_mock $tmp/g.tcl]
if {[lrange $calls 0 1] ne [list [list createInstGroup MLC0] [list setInstGroupPhyHier MLC0]]} {
  error "fence script: $calls"
}
foreach {i group cells} {2 MLC0 cells0 6 MLC1 cells1} {
  set call [lindex $calls $i]
  if {[lrange $call 0 1] ne [list addInstToInstGroup $group] || ![same_names [lindex $call 2] [set $cells]]} {
    error "group $group: $call"
  }
}
if {[lindex $calls 3 0] ne "createFence" || [lindex $calls 3 1] ne "MLC0" || [llength [lindex $calls 3]] != 6} {
  error "fence line: [lindex $calls 3]"
}
puts "MOCKED fence"
save_Innovus_group_instances_top_level_mlclusters_tcl -file $tmp/h.tcl -create_hierarchy part
set calls [run_mock $tmp/h.tcl]
if {[lindex $calls 0] ne [list createInstGroup MLC0] || ![same_names [lindex $calls 1 2] $cells0]} {
  error "hierarchy script: $calls"
}
set logic [lindex $calls 2]
if {[lrange $logic 0 6] ne {createLogicHierarchy -commit -cell Module_MLC0 -newHinst Module_MLC0 -objects}
    || [string trim [lindex $logic 7]] ne "MLC0"} {
  error "logic hierarchy: $logic"
}
if {[lindex $calls end] ne [list saveNetlist part.v]} { error "netlist line: [lindex $calls end]" }
puts "MOCKED hierarchy"

# Refusals: nothing is written.
foreach words {{-file g4.tcl -grouptype 4} {-file g5.tcl -grouptype -1} {-file g6.tcl -grouptype x}
               {-file -grouptype 1 x} {-file g7.tcl -create_hierarchy -x}} {
  if {![catch {save_Innovus_group_instances_top_level_mlclusters_tcl {*}$words}]} { error "accepted $words" }
}
if {![catch {save_Innovus_group_instances_top_level_mlclusters_tcl -file $tmp/g8.tcl}]} { error "two words" }
if {![catch {save_Innovus_group_instances_top_level_mlclusters_tcl -file $tmp/nodir/g.tcl -grouptype 1} m]} {
  error "no directory"
}
if {$m ne "ERROR: Saving Top-Level Multi-Level Clusters as Innovus Group Instances TCL Script Failed!"} {
  error "no directory answered: $m"
}
if {![catch {save_mlclusters $tmp/nodir/m.tcl}]} { error "saved into nowhere" }
create_mlcluster {MLC0 (mlcluster) MLC1 (mlcluster)}
if {![catch {save_Innovus_group_instances_top_level_mlclusters_tcl -file $tmp/g9.tcl -grouptype 1}]} {
  error "fence over two levels"
}
foreach f {g4.tcl g5.tcl g6.tcl g7.tcl g8.tcl g9.tcl nodir} {
  if {[file exists $tmp/$f] || [file exists $f]} { error "$f was made" }
}
remove_mlclusters
if {![catch {save_mlclusters $tmp/none.tcl}]} { error "saved nothing" }
if {![catch {save_Innovus_group_instances_top_level_mlclusters_tcl -file $tmp/none.tcl -grouptype 1}]} {
  error "grouped nothing"
}
if {[file exists $tmp/none.tcl]} { error "none.tcl was made" }
puts "REFUSED saves"

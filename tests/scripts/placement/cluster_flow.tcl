# The whole clustered flow on the register bank (OSU, groups grown and cut at 32):
# Phase I, the pins, global clustered placement, the cluster boxes legalised, Phase I again at the
# legal arrangement, the grouped members fixed where they stand, legalisation and detailed
# placement. The arrays stand as their groups say (tests/tools/check_cluster_arrays.py) and the
# final DEF is legal (tests/tools/check_legal_placement.py), with the members still on their
# arrays. On a 70 % core the clusters with their relatives laid into their boxes cannot all be
# legalised in the nine rows, and the relatives get boxes of their own; on a 40 % core every
# relative stands on its cluster's array.
set tmp $env(TALVO_TEST_TMP)
set bin [file readlink /proc/[pid]/exe]
set lef tests/data/osu/osu018_stdcells.lef

proc write_text {file text} {
  set f [open $file w]
  puts $f $text
  close $f
}

# The flow script on a core of `utilisation` %, its files in `dir`.
proc flow_script {utilisation dir} {
  global lef
  return "
proc read_text {file} {
  set f \[open \$file\]
  set text \[read \$f\]
  close \$f
  return \$text
}
# Every member of every group fixed where the DEF puts it.
proc fix_members {groups def} {
  set text \[read_text \$def\]
  regexp {UNITS DISTANCE MICRONS (\\d+)} \$text -> units
  foreach line \[split \[read_text \$groups\] \"\\n\"\] {
    if {\[lindex \$line 0\] ne \"create_cellgroup\"} continue
    foreach m \[lindex \$line end\] {
      set name \[string range \$m \[expr {\[string first / \$m\] + 1}\] end\]
      set at \[string first \"\\n- \$name \" \$text\]
      if {\$at < 0 || !\[regexp -start \$at {PLACED \\( (-?\\d+) (-?\\d+) \\) (\\S+)} \$text -> x y o\]} {
        error \"\$name is not placed in \$def\"
      }
      set_component_fixed_constraint -coordinate \[list \[expr {double(\$x) / \$units}\] \[expr {double(\$y) / \$units}\]\] -orientation \$o \$m
    }
  }
}
load_lef $lef
load_verilog tests/data/cellgroups/regbank.v
initialise_floorplan -utilisation $utilisation -aspectratio 1
set_groupsmaxsize 32
extract_cellgroups -ffname DFF
set_cluster_place_initialplacementtype 0
set_cluster_place_level0intersectioniterationlimit 50
cluster_initial_place -trials 3
set_cluster_place_initialplacementtype 1
io_place
global_place_cellgroups -solver 4 -gradient 3
legalise_cellgroups -order 0
cluster_initial_place -trials 1
save_def $dir/arrays.def
save_cellgroups $dir/groups.tcl
save_cellgroups_parameters $dir/parameters.tcl
fix_members $dir/groups.tcl $dir/arrays.def
legalise_components -order 0 -blockagesmethod 0
set_detail_place_density_bins_constraints -horizontal 20 -vertical 20 -target 1.0
set_detail_place_dpacceptbadmoves 0
detail_place -optmode 0
save_def -nets $dir/final.def
"
}

# Runs the flow with a seed and checks its arrays and its final DEF; the flow's output.
proc check_flow {utilisation seed} {
  global tmp bin lef
  set dir $tmp/u$utilisation
  file mkdir $dir
  write_text $dir/flow.tcl [flow_script $utilisation $dir]
  set ::env(TALVO_TEST_SEED) $seed
  set out [exec $bin -no_gui -qamode -f $dir/flow.tcl < /dev/null 2>@1]
  foreach line {"INFO: Initial Clustered Placement Complete."
                "Design is in Placement State: phaseGP - Global Clustered Placement."
                "INFO: Total Legal Clusters: 4"
                "Design is in Placement State: phaseIpostGP - Initial Clustered Placement post Global Clustered Placement."} {
    if {[string first $line $out] < 0} { error "no \"$line\"\n$out" }
  }
  set arrays [list --lef $lef --groups $dir/groups.tcl --parameters $dir/parameters.tcl]
  puts "$utilisation %, arrays: [exec python3 tests/tools/check_cluster_arrays.py {*}$arrays $dir/arrays.def]"
  puts "$utilisation %, final arrays: [exec python3 tests/tools/check_cluster_arrays.py {*}$arrays $dir/final.def --same $dir/arrays.def]"
  set legal [exec python3 tests/tools/check_legal_placement.py --lef $lef $dir/final.def]
  if {![regexp {violations: 0\n} $legal]} { error "the clustered flow is not legal:\n$legal" }
  puts "$utilisation %, final: legal"
  return $out
}

set fallback "INFO: Clusters with their Relatives Cannot Be Legalised - Legalising Relatives in BBs of their Own."
set out [check_flow 70 3]
if {[string first $fallback $out] < 0} { error "no \"$fallback\"\n$out" }
set out [check_flow 40 1]
if {[string first $fallback $out] >= 0} { error "relatives in boxes of their own on the 40 % core\n$out" }
# Every relative on its cluster's array: abreast of the members where the x stride leaves room,
# else rows above its origin row.
set root {}
foreach line [split [read [set f [open $tmp/u40/groups.tcl]]][close $f] "\n"] {
  if {[lindex $line 0] ne "create_cellgroup"} continue
  set id [lindex $line [expr {[lsearch $line -groupid] + 1}]]
  set name($id) [lindex $line [expr {[lsearch $line -groupname] + 1}]]
  set p [lsearch $line -parentgroupid]
  if {$p >= 0} { set parent($id) [lindex $line [expr {$p + 1}]] }
}
foreach line [split [read [set f [open $tmp/u40/parameters.tcl]]][close $f] "\n"] {
  if {[lindex $line 0] ne "set_group_parameters"} continue
  set g [lindex $line [expr {[lsearch $line -groupname] + 1}]]
  set origin($g) [lindex $line [expr {[lsearch $line -origin] + 1}]]
  set stride($g) [lindex [lindex $line [expr {[lsearch $line -strides] + 1}]] 0]
}
set relatives 0
foreach id [array names parent] {
  set r $id
  while {[info exists parent($r)]} { set r $parent($r) }
  lassign $origin($name($id)) x row
  lassign $origin($name($r)) rx rrow
  set dx [expr {$x - $rx}]
  if {$dx < -1e-6 || $dx >= $stride($name($r)) - 1e-6 || $row < $rrow || ($row == $rrow && $dx < 1e-6)} {
    error "relative $name($id) at ($x, $row), its cluster $name($r) at ($rx, $rrow), x stride $stride($name($r))"
  }
  incr relatives
}
puts "40 %, relatives on their clusters' arrays: $relatives"

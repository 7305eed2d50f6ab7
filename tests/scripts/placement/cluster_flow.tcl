# The whole clustered flow on the register bank (OSU, 70 % core, groups grown and cut at 32):
# Phase I, the pins, global clustered placement, the cluster boxes legalised, Phase I again at the
# legal arrangement, the grouped members fixed where they stand, legalisation and detailed
# placement. The arrays stand as their groups say (tests/tools/check_cluster_arrays.py) and the
# final DEF is legal (tests/tools/check_legal_placement.py), with the members still on their
# arrays.
set tmp $env(TALVO_TEST_TMP)
set bin [file readlink /proc/[pid]/exe]
set lef tests/data/osu/osu018_stdcells.lef

proc write_text {file text} {
  set f [open $file w]
  puts $f $text
  close $f
}

write_text $tmp/flow.tcl "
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
initialise_floorplan -utilisation 70 -aspectratio 1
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
save_def $tmp/arrays.def
save_cellgroups $tmp/groups.tcl
save_cellgroups_parameters $tmp/parameters.tcl
fix_members $tmp/groups.tcl $tmp/arrays.def
legalise_components -order 0 -blockagesmethod 0
set_detail_place_density_bins_constraints -horizontal 20 -vertical 20 -target 1.0
set_detail_place_dpacceptbadmoves 0
detail_place -optmode 0
save_def -nets $tmp/final.def
"
set env(TALVO_TEST_SEED) 3
set out [exec $bin -no_gui -qamode -f $tmp/flow.tcl < /dev/null 2>@1]
foreach line {"INFO: Initial Clustered Placement Complete."
              "Design is in Placement State: phaseGP - Global Clustered Placement."
              "INFO: Total Legal Clusters: 4"
              "Design is in Placement State: phaseIpostGP - Initial Clustered Placement post Global Clustered Placement."} {
  if {[string first $line $out] < 0} { error "no \"$line\"\n$out" }
}
set arrays [list --lef $lef --groups $tmp/groups.tcl --parameters $tmp/parameters.tcl]
puts "arrays: [exec python3 tests/tools/check_cluster_arrays.py {*}$arrays $tmp/arrays.def]"
puts "final arrays: [exec python3 tests/tools/check_cluster_arrays.py {*}$arrays $tmp/final.def --same $tmp/arrays.def]"
set legal [exec python3 tests/tools/check_legal_placement.py --lef $lef $tmp/final.def]
if {![regexp {violations: 0\n} $legal]} { error "the clustered flow is not legal:\n$legal" }
puts "final: legal"

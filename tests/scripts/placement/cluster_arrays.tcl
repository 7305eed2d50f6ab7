# Phase I on the register bank (OSU, 70 % core, grown groups), both placement variants and the
# three orders, each in a process of its own with one seed: every member where its group's array
# puts it, inside the core, no grouped cells overlapping, a cluster's groups shaped as its root
# (tests/tools/check_cluster_arrays.py). The same seed writes the same DEF; the saved group
# placement replayed on a fresh load, then one trial, gives the same arrays.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set bin [file readlink /proc/[pid]/exe]
set lef tests/data/osu/osu018_stdcells.lef
set load "load_lef $lef
load_verilog tests/data/cellgroups/regbank.v
initialise_floorplan -utilisation 70 -aspectratio 1
set_cluster_place_level0intersectioniterationlimit 50"

proc write_text {file text} {
  set f [open $file w]
  puts $f $text
  close $f
}
# A run of the binary with a seed; its output (a Tcl error fails the exec).
proc run_seeded {seed script} {
  global bin env
  set env(TALVO_TEST_SEED) $seed
  set out [exec $bin -no_gui -qamode -f $script < /dev/null 2>@1]
  unset env(TALVO_TEST_SEED)
  return $out
}
proc check_arrays {name args} {
  global lef tmp
  return [exec python3 tests/tools/check_cluster_arrays.py --lef $lef --groups $tmp/$name.groups.tcl \
              --parameters $tmp/$name.parameters.tcl {*}$args]
}
# The DEF after its banner, whose date differs between runs.
proc def_body {file} {
  set text [read_text $file]
  return [string range $text [string first "\nUNITS DISTANCE" $text] end]
}

foreach type {0 1} {
  foreach order {0 1 2} {
    set name phase1_$type$order
    write_text $tmp/$name.tcl "$load
extract_cellgroups -ffname DFF
set_cluster_place_initialplacementtype $type
set_cluster_place_initialplacementtotalsort $order
cluster_initial_place -trials 20
save_def $tmp/$name.def
save_cellgroups $tmp/$name.groups.tcl
save_cellgroups_parameters $tmp/$name.parameters.tcl
save_cellgroups_placement $tmp/$name.placement.tcl"
    set out [run_seeded 5 $tmp/$name.tcl]
    foreach line {"INFO: Initial Clustered Placement Trial 0" "Successfully Placed!"
                  "INFO: Initial Clustered Placement Complete."
                  "Design is in Placement State: phaseI - Initial Clustered Placement."} {
      if {[string first $line $out] < 0} { error "type $type order $order: no \"$line\"\n$out" }
    }
    puts "type $type order $order: [check_arrays $name $tmp/$name.def]"
  }
}

# One seed, one DEF.
file copy $tmp/phase1_11.def $tmp/first.def
run_seeded 5 $tmp/phase1_11.tcl
if {[def_body $tmp/first.def] ne [def_body $tmp/phase1_11.def]} { error "the same seed placed differently" }

# The replay: the saved groups and their placement on a fresh load, one trial.
write_text $tmp/replay.tcl "$load
source $tmp/phase1_11.groups.tcl
source $tmp/phase1_11.placement.tcl
cluster_initial_place -trials 1
save_def $tmp/replay.def"
run_seeded 9 $tmp/replay.tcl
puts "replay: [check_arrays phase1_11 $tmp/replay.def --same $tmp/phase1_11.def]"

# The checker sees a member one row off its array.
set def [read_text $tmp/phase1_11.def]
if {![regexp {\n- (\S+) DFFPOSX1\s+\+ PLACED \( (\d+) (\d+) \)} $def all cell x y]} { error "no flip-flop placed" }
set at [string first $all $def]
write_text $tmp/moved.def [string replace $def $at [expr {$at + [string length $all] - 1}] \
                               "\n- $cell DFFPOSX1 \n  + PLACED ( $x [expr {$y + 10000}] )"]
if {![catch {check_arrays phase1_11 $tmp/moved.def} msg] || ![string match "*VIOLATION: member *" $msg]} {
  error "a moved member passed: $msg"
}

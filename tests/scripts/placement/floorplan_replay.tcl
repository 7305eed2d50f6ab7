# The saved floorplan, blockage, fixed-component and I/O scripts replay in a fresh process to
# the same state, also for names that Tcl would otherwise read as commands, variables,
# separators, words or lists.
set tmp $env(TALVO_TEST_TMP)
set lef tests/data/osu/osu018_stdcells.lef
set v [open $tmp/odd.v w]
puts $v {module odd (\in[0] , \in[1] , \p$x , data, \q$7 , out);
  input \in[0] ;
  input \in[1] ;
  input \p$x ;
  input [3:0] data;
  output \q$7 ;
  output out;
  wire \w[1]$x ;
  NAND2X1 \u[3]$x ( .A(\in[0] ), .B(\in[1] ), .Y(\w[1]$x ) );
  NOR2X1 \v$] ( .A(\w[1]$x ), .B(\p$x ), .Y(\q$7 ) );
  AND2X1 plain ( .A(data[3]), .B(data[0]), .Y(out) );
endmodule}
close $v

load_lef $lef
load_verilog $tmp/odd.v
initialise_floorplan -corewidth 60 -coreheight 40 -dietocoreoffset {4 4}
create_placement_blockage -bbox {8 10 16 30} -name {a[1] $x;b}
create_placement_blockage -bbox {20 10 24 30} -name "{open brace"
create_placement_blockage -bbox {30 10 40 20}
set_component_fixed_constraint -coordinate {6 15} -orientation FS {odd/\u[3]$x}
set_component_fixed_constraint -coordinate {20 5} {odd/\v$]}
io_place
foreach s {floorplan placement_blockages fixed_components io_placement} {
  save_$s $tmp/$s.tcl
}
list_coresides_contents

# The fresh process sources the four scripts and saves them again.
set r [open $tmp/replay.tcl w]
puts $r [list load_lef $lef]
puts $r [list load_verilog $tmp/odd.v]
foreach s {floorplan placement_blockages fixed_components io_placement} {
  puts $r [list source $tmp/$s.tcl]
}
foreach s {floorplan placement_blockages fixed_components io_placement} {
  puts $r [list save_$s $tmp/again_$s.tcl]
}
close $r
exec [file readlink /proc/self/exe] -no_gui -qamode -f $tmp/replay.tcl < /dev/null > $tmp/replay.out
# The banner of each file tells when it was written: the comment lines are left out.
proc commands {channel} {
  set out {}
  foreach line [split [read $channel] \n] {
    if {![string match #* $line]} { lappend out $line }
  }
  return $out
}
foreach s {floorplan placement_blockages fixed_components io_placement} {
  set a [open $tmp/$s.tcl]
  set b [open $tmp/again_$s.tcl]
  if {[commands $a] ne [commands $b]} { error "$s differs after the replay" }
  close $a
  close $b
  puts "REPLAYED $s"
}

# A hierarchical floorplan changed by the optimiser and by hand replays to the same tree: the
# saved script ends with the module rectangles, which must come out the same.
exec gzip -dc tests/data/epfl/trio_osu018.v.gz > $tmp/trio.v
clear_design_data
load_verilog $tmp/trio.v
initialise_floorplan -utilisation 70 -aspectratio 1
foreach m {adder i2c voter} { toggle_floorplan_module $m }
optimise_FP -maxiterations 300 -seed 11
eco_FP_swap_node_children 1
eco_FP_swap_cut_type 1
save_floorplan $tmp/tree.tcl
set r [open $tmp/tree_replay.tcl w]
puts $r [list load_lef $lef]
puts $r [list load_verilog $tmp/trio.v]
puts $r [list source $tmp/tree.tcl]
puts $r [list save_floorplan $tmp/tree_again.tcl]
close $r
exec [file readlink /proc/self/exe] -no_gui -qamode -f $tmp/tree_replay.tcl < /dev/null > $tmp/tree_replay.out
set a [open $tmp/tree.tcl]
set b [open $tmp/tree_again.tcl]
set saved [commands $a]
if {$saved ne [commands $b]} { error "the floorplan tree differs after the replay" }
close $a
close $b
if {![string match "*eco_FP_swap_node_children*" $saved]} { error "no tree edit was saved" }
puts "REPLAYED floorplan tree"

# The recommended multi-level partitioning flow: netlist in, k balanced mlpartitions out.
#   set lef            <LEF file or list of files>   (empty: the LEF is loaded already)
#   set verilog        <netlist>            (empty: the design is loaded already)
#   set partitions     <k>                  (2 or more)
#   set partitions_out <script to write>    (save_mlpartitions: one create_mlpartition line a part;
#                                           empty: nothing written)
# and optionally
#   set threads        <n>                  (8; the result is the same at any count)
#   source examples/partition_flow.tcl
# The design needs more cells than the clustering's final-level count (1000, as built in) and no
# mlpartitions (`remove_mlpartitions` before partitioning a loaded design again). Without
# a floorplan `mlpartition` makes one (70 %, aspect ratio 1, pins placed). The walls are
# left in the array partition_flow: wall,clustering and wall,partitioning (seconds).
#
# The settings were chosen on mem_ctrl, sqrt, big and aes_core at k = 2, 4 and 8 against the nets
# a partition cuts: but for the area ratio, which sets the balance, each one that differs from
# the built-in value cut fewer nets in all than that value did (bench/compare_partitioners.sh
# measures them against gpmetis). The commands' own defaults stay as they are; the settings stay
# in force after the flow.

foreach {var default} {threads 8} {
  if {![info exists $var]} { set $var $default }
}
foreach var {lef verilog partitions partitions_out} {
  if {![info exists $var]} { error "partition_flow.tcl: set $var first" }
}
array unset partition_flow

if {$lef ne ""} { load_lef $lef }
if {$verilog ne ""} { load_verilog $verilog }
set_maxthreads $threads

# Keep every level of the hierarchy: flattening dissolves the small clusters into their parents,
# so the levels below the top hold nearly all cells and the refinement skips them.
set_mlflatten 0
# Each level about a third of the one below (built-in: a fifth): smaller steps between the
# levels that the k-way refinement visits on the way down from the top level's split.
set_mllevelreduction 3
set t0 [clock microseconds]
extract_mlclusters
set partition_flow(wall,clustering) [expr {([clock microseconds] - $t0) / 1e6}]

# Parts of equal area within 10 %: largest over smallest at most 1.1 (built-in 3.0 +/- 0.5, which
# lets one part grow to three times another's area and more).
set_mlkwaypartition_arearatio 1.0
set_mlkwaypartition_arearatio_errorthreshold 0.1
# A pass's tentative moves go on while the cut stays within 50 % of the pass's best (built-in
# 20 %): the climb out of a local minimum is longer before the pass gives up.
set_mlpartition_early_exit_FM_tentative_moves_cutsize_reduction_bound 50
# Another pass runs while the last lowered the cut by 0.5 % or more (built-in 1 %).
set_mlpartition_early_exit_FM_iterations_cutsize_increment_bound 0.5
set t0 [clock microseconds]
# The custom effort keeps the settings above and puts no time limit on a level's k-way passes.
mlpartition -partitions $partitions -effort custom
set partition_flow(wall,partitioning) [expr {([clock microseconds] - $t0) / 1e6}]

if {$partitions_out ne ""} { save_mlpartitions $partitions_out }

# The recommended multi-level partitioning flow: netlist in, k balanced mlpartitions out.
#   set lef            <LEF file or list of files>   (empty: the LEF is loaded already)
#   set verilog        <netlist>            (empty: the design is loaded already)
#   set partitions     <k>                  (2 or more)
#   set partitions_out <script to write>    (save_mlpartitions: one create_mlpartition line a part;
#                                           empty: nothing written)
# and optionally
#   set threads        <n>                  (8; the result is the same at any count)
#   set logs           <folder>             (the step logs; default: beside partitions_out, or
#                                           partition_logs in the current folder)
#   source examples/partition_flow.tcl
# Each step's messages go to its log; the console gets one line a step.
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
if {![info exists logs]} {
  set logs [expr {$partitions_out ne "" ? "[file rootname $partitions_out]_logs" : "partition_logs"}]
}
file mkdir $logs

namespace eval partitionflow {
  variable n 0
  # Runs body in the global scope with its output in the step's log and prints one line: the
  # step, its wall time and what `figure` (a script run afterwards) returns. The wall is left in
  # partition_flow(wall,<key>). A failing step names its log and stops the flow.
  proc step {name key body {figure {}}} {
    variable n
    variable lastlog [file join $::logs [format partition_%02d_%s.log [incr n] [regsub -all {[^A-Za-z0-9]+} $name _]]]
    puts -nonewline [format "  %-36s" $name]
    flush stdout
    log_output_to_file $lastlog
    set t0 [clock microseconds]
    set failed [catch {uplevel #0 $body} msg opts]
    set seconds [expr {([clock microseconds] - $t0) / 1e6}]
    close_log_output_file
    if {$failed} {
      puts "FAILED, see $lastlog"
      return -options $opts $msg
    }
    if {$key ne ""} { set ::partition_flow(wall,$key) $seconds }
    puts [format "%6.1f s  %s" $seconds [uplevel #0 $figure]]
  }
  # The last match of pattern in the last step's log (the whole match and its groups); empty
  # when none.
  proc logged {pattern} {
    variable lastlog
    set fh [open $lastlog]
    set text [read $fh]
    close $fh
    set found [regexp -all -inline -- $pattern $text]
    set groups [expr {[llength [regexp -about -- $pattern]] ? [lindex [regexp -about -- $pattern] 0] + 1 : 1}]
    return [lrange $found end-[expr {$groups - 1}] end]
  }
}

if {$lef ne "" || $verilog ne ""} {
  partitionflow::step "load LEF and netlist" "" {
    if {$lef ne ""} { load_lef $lef }
    if {$verilog ne ""} { load_verilog $verilog }
  } {
    lassign [partitionflow::logged {([0-9]+) Gate-Level Instances}] - cells
    expr {$cells ne "" ? "$cells cells" : ""}
  }
}

# Keep every level of the hierarchy: flattening dissolves the small clusters into their parents,
# so the levels below the top hold nearly all cells and the refinement skips them.
# Each level about a third of the one below (built-in: a fifth): smaller steps between the
# levels that the k-way refinement visits on the way down from the top level's split.
partitionflow::step "clustering" clustering {
  set_maxthreads $threads
  set_mlflatten 0
  set_mllevelreduction 3
  extract_mlclusters
} {
  lassign [partitionflow::logged {Level ([0-9]+), [0-9]+ Components, [0-9]+ Multi-Level Clusters, [0-9]+ Clusters, ([0-9]+) Total}] \
    - levels top
  expr {$levels ne "" ? "$levels levels, $top objects at the top" : ""}
}

# Parts of equal area within 10 %: largest over smallest at most 1.1 (built-in 3.0 +/- 0.5, which
# lets one part grow to three times another's area and more).
# A pass's tentative moves go on while the cut stays within 50 % of the pass's best (built-in
# 20 %): the climb out of a local minimum is longer before the pass gives up.
# Another pass runs while the last lowered the cut by 0.5 % or more (built-in 1 %).
# The custom effort keeps the settings above and puts no time limit on a level's k-way passes.
partitionflow::step "partitioning" partitioning {
  set_mlkwaypartition_arearatio 1.0
  set_mlkwaypartition_arearatio_errorthreshold 0.1
  set_mlpartition_early_exit_FM_tentative_moves_cutsize_reduction_bound 50
  set_mlpartition_early_exit_FM_iterations_cutsize_increment_bound 0.5
  mlpartition -partitions $partitions -effort custom
} {
  lassign [partitionflow::logged {Nets Based Multi-Level Partitions Cutsize: HOC ([0-9]+), COC ([0-9]+)}] - hoc coc
  expr {$hoc ne "" ? "$partitions parts, nets-based cutsize HOC $hoc, COC $coc" : "$partitions parts"}
}

if {$partitions_out ne ""} {
  partitionflow::step "write partitions" "" { save_mlpartitions $partitions_out } { set partitions_out }
}

# One design state of the sweep that tests/scripts/placement/error_lines_fail.tcl drives: every
# command of the cell-group, multi-level clustering and partitioning groups is called with no
# arguments and with its smallest valid arguments, each call's printed text caught in a log of its
# own. A call that printed an ERROR line and still answered OK is written to the result file as
# "<command> <arguments>\t<its first ERROR line>"; so is one that printed -1 as an unsigned number.
# Set before it is sourced: sweep_state (one of the states of `establish` below), sweep_root (the
# repository), sweep_dir (an empty folder of this run; it becomes the working folder, so that
# files written under a default name land there). Commands that would run long get small counts
# (one trial, ten iterations); every file a call writes is named inside sweep_dir.

set root $sweep_root
set dir $sweep_dir
cd $dir
set lef $root/tests/data/osu/osu018_stdcells.lef
set netlist $root/tests/data/cellgroups/regbank.v

# The three groups of the command list, in the order of registration.
set f [open $root/src/shell/command_names.inc]
set names [read $f]
close $f
regexp {// Cell groups and clustered placement.*?// Single-event} $names section
set commands [lmap q [regexp -all -inline {"[^"]+"} $section] {string trim $q \"}]
# The headers of the sections give their sizes: a list read short would pass unseen.
set listed 0
foreach {all n} [regexp -all -inline {// [^\n]*\((\d+)\)\n} $section] { incr listed $n }
if {$listed != [llength $commands] || $listed == 0} { error "read [llength $commands] commands, listed $listed" }

# The state the calls start from; made again after a call that may have changed it.
proc design {} {
  load_verilog $::netlist
  initialise_floorplan -utilisation 40 -aspectratio 1
}
# Four levels of multi-level clusters over the register bank.
proc clusters {} {
  design
  set_mlfinallevelclustersnum 4
  set_mlminimumnumberofmembers 2
  set_mlsaturation 4
  extract_mlclusters
}
proc establish {} {
  switch $::sweep_state {
    nodesign { return }
    empty {
      # A design without a single cell: its floorplan cannot be made.
      load_verilog $::dir/empty.v
    }
    design { design }
    cellgroups {
      design
      extract_cellgroups -ffname DFF
      extract_cellgroups -ffname DFF
    }
    prepared {
      # A growth of single groups begun (constraint records dropped until it completes), with a
      # grouped flip-flop that must not be clustered.
      design
      extract_cellgroups -ffname DFF
      prepare_grow_individual_seed_cellgroup
      set_component_dont_cluster_constraint {regbank/\ra[0]_reg}
    }
    clusters { clusters }
    clustergroups {
      # Cell groups extracted twice over the multi-level clusters, with a cluster size bound that
      # the groups already break.
      clusters
      extract_cellgroups -ffname DFF
      extract_cellgroups -ffname DFF
      set_clustermaxsize 2
    }
    mlpartitioned {
      clusters
      mlpartition -partitions 2
    }
    partitioned {
      design
      mlpartition -partitions 2
    }
    placed {
      design
      extract_cellgroups -ffname DFF
      cluster_initial_place -trials 3
    }
    replaced {
      # The groups placed, then extracted again: the placement no longer holds the new groups.
      design
      extract_cellgroups -ffname DFF
      cluster_initial_place -trials 3
      extract_cellgroups -ffname DFF
    }
  }
}
proc reestablish {} {
  if {$::sweep_state eq "nodesign"} { return }
  clear_design_data
  establish
}

set f [open $dir/empty.v w]
puts $f "module empty(a, y);\n  input a;\n  output y;\n  assign y = a;\nendmodule"
close $f
if {$sweep_state ne "nodesign"} { load_lef $lef }
# What a clustered placement of the small register bank needs to succeed.
set_cluster_place_initialplacementtype 0
set_cluster_place_level0intersectioniterationlimit 50
establish

# Names the arguments use: a component, the top module, files in this run's folder.
set C regbank/_067_
set M regbank
set T $dir/out

# The smallest arguments that the usage of each command asks for (from its usage text); the
# setters of one value take 1 unless listed.
set minimal [dict create \
  extract_cellgroups {-ffname DFF} \
  filter_cellgroups {-mingroupsize 2} \
  report_cellgroup [list $C] \
  report_cluster_cellgroups {-flatsortedgroupid 0} \
  report_cluster_timing_weight {-flatsortedgroupid 0} \
  report_cellgroup_parameters [list $C] \
  report_cellgroup_constraints [list $C] \
  create_cellgroup [list -module $M -groupid 0 -groupname g0 [list $C regbank/_066_]] \
  grow_seed_cellgroup [list $C] \
  remove_cellgroup {-flatsortedgroupid 0} \
  remove_cluster {-flatsortedgroupid 0} \
  compute_nearest_cellgroup_member_to_x_y {-flatsortedgroupid 0 -coordinate {10 10}} \
  save_cellgroups_report_file [list $T.report] \
  save_cellgroups_placement [list $T.placement] \
  save_cellgroups [list $T.groups] \
  save_cellgroups_parameters [list $T.parameters] \
  save_cellgroups_components_list [list $T.list] \
  save_cellgroups_components_Innovus_softfix_tcl [list $T.softfix.tcl] \
  save_cellgroups_SDP [list $T.sdp] \
  save_cellgroups_floorplan [list $T.floorplan] \
  save_Innovus_group_instances_toggled_on_modules_tcl [list -file $T.toggled.tcl -grouptype 0] \
  set_group_placement_constraint {-flatsortedgroupid 0 -R 1 -C 1 -origin {0 0} -strides {1 1}} \
  set_cellgroup_placement_constraint {-flatsortedgroupid 0 -R 1 -C 1 -origin {0 0} -strides {1 1}} \
  set_group_order [list -flatsortedgroupid 0 [list $C]] \
  set_group_parameters {-flatsortedgroupid 0 -R 1 -C 4 -origin {0 0} -strides {8 1}} \
  set_cellgroup_parameters {-flatsortedgroupid 0 -R 1 -C 4 -origin {0 0} -strides {8 1}} \
  set_component_dont_cluster_constraint [list $C] \
  remove_component_dont_cluster_constraint [list $C] \
  cluster_initial_place {-trials 1} \
  cluster_placement_optimisation {-maxiterations 10} \
  cluster_placement_HPWL_optimisation {-maxiterations 10} \
  eco_swap_placed_cluster_cells {-flatsortedgroupid 0 -indices {0 1}} \
  eco_swap_placed_cluster_RC {-flatsortedgroupid 0 -R -indices {0 0}} \
  eco_move_cluster_to_origin {-flatsortedgroupid 0 -origin {0 0}} \
  eco_manual_init_place_cluster {-flatsortedgroupid 0 -origin {0 0}} \
  eco_move_placed_cluster {-flatsortedgroupid 0} \
  eco_swap_placed_clusters {-flatsortedgroupid1 0 -flatsortedgroupid2 1} \
  eco_move_placed_cluster_relative_group {-flatsortedgroupid 0} \
  eco_compact_expand_placed_cluster {-flatsortedgroupid 0 -compact} \
  eco_compact_all_clusters {-iterations 1} \
  compact_all_clusters {-iterations 1} \
  eco_RC_restruct_placed_cluster {-flatsortedgroupid 0} \
  reset_cellgroups_connections {-all} \
  list_component_mlclusters [list $C] \
  report_mlcluster_timing_weight {0} \
  extract_multi_level_ports_hiearchy {-verbose} \
  flatten_all_mlclusters_of_level {-level 1} \
  flatten_mlcluster_members_obsolete {0} \
  eco_flatten_mlcluster {MLC0} \
  eco_merge_mlcluster {MLC0 MLC1} \
  eco_reshape_mlcluster {-name MLC0 -height 10 -width 10 -aspectratio 1 -utilisation 0.7} \
  eco_move_mlcluster {-name MLC0 -xoffset 0 -yoffset 0} \
  create_mlcluster_obsolete [list -mlclustername m0 -level 1 [list $C]] \
  create_mlcluster [list -name m0 -level 1 -height 10 -width 10 -aspectratio 1 -utilisation 0.7 -xoffset 0 \
                      -yoffset 0 -locationref 0 [list $C 0]] \
  create_random_mlclusters {2} \
  create_module_mlclusters [list [list $M]] \
  load_mlclusters [list $T.none] \
  load_mlcluster [list m0 1 10 10 -xoffset 0 -yoffset 0 -locationref 0 [list $C]] \
  report_top_longest_delay_paths_mlclusters {-paths 1} \
  report_top_shortest_delay_paths_mlclusters {-paths 1} \
  get_mlclusters {-level 1} \
  save_mlclusters_JSON_file [list -file $T.json] \
  save_multilevel_verilog [list -file $T.ml.v] \
  save_mlclusters [list $T.mlclusters] \
  save_Innovus_group_instances_top_level_mlclusters_tcl [list -file $T.top.tcl] \
  report_top_largest_size_fanout_nets_mlclusters_distribution {-fanouts 1 -toplevel} \
  report_top_longest_delay_paths_mlclusters_distribution {-paths 1 -toplevel} \
  report_top_longest_slack_paths_mlclusters_distribution {-paths 1 -toplevel} \
  report_mlclusters [list -file $T.mlreport] \
  report_mlcluster {0} \
  report_mlcluster_parent {0} \
  report_mlobjects_CCs {0} \
  report_mlobject_CCs [list $C 0] \
  report_mlobjects_CCsaux {0} \
  report_mlobject_CCsaux [list $C 0] \
  report_mlobjects_CCs_nets [list -drivermlobject $C -level 0] \
  report_mlobjects_CCsaux_nets [list -drivermlobject $C -level 0] \
  report_mlclusters_areas_histogram {-intervals 2 -level 1} \
  report_mlobjects_areas_histogram {-intervals 2 -level 0} \
  report_mlclusters_members_histogram {-intervals 2 -level 1} \
  mlpartition {-partitions 2} \
  eco_flatten_mlpartition {0} \
  eco_merge_mlpartitions {0 1} \
  save_TILOS_hmetis_format_mlpartitions [list $T.none $T.hgr] \
  save_mlpartitions [list $T.mlpartitions] \
  create_mlpartition [list -name p0 [list $C]] \
  eco_reshape_mlpartition {-name MLP0 -aspectratio 1} \
  load_mlpartitions [list $T.none] \
  load_mlpartition_fix_file [list $T.none] \
  get_partitions {-all} \
  save_Innovus_components_partition_to_file [list -filename $T.parts] \
  greedy_bin_based_partition {-binsx 2 -binsy 2} \
  bin_based_partition {-binsx 2 -binsy 2} \
  report_mlpartitions [list -file $T.mlpreport] \
  report_component_mlpartition [list $C] \
  report_mlpartitions_areas_histogram {-intervals 2} \
  report_mlpartitions_members_histogram {-intervals 2} \
  report_mlpartition {0} \
  set_mlpartition_heap_gains_multipliers {-gain 100 -area 0 -timing 0 -userdefined 0} \
  set_Kmeans_binary_file {kmeans} \
]

# Further calls: a level beyond the last one.
set beyond {
  report_mlobjects_CCs {9} report_mlobjects_CCsaux {9} report_mlobject_CCs {regbank/_067_ 9}
}

# The calls of a command: without arguments, then with its smallest ones when it needs some.
proc calls {name} {
  set list [list {}]
  if {[dict exists $::minimal $name]} {
    lappend list [dict get $::minimal $name]
  } elseif {[string match set_* $name]} {
    lappend list {1}
  }
  if {[dict exists $::beyond $name]} { lappend list [dict get $::beyond $name] }
  return $list
}

# The setters last: a value they set then changes no other command's call.
set ordered [concat [lsearch -all -inline -not -glob $commands set_*] [lsearch -all -inline -glob $commands set_*]]

set found {}
set log $dir/call.log
foreach name $ordered {
  foreach words [calls $name] {
    # The call in progress, for the driver to name when the process ends inside it.
    set p [open $dir/progress w]
    puts $p "$name $words"
    close $p
    log_output_to_file $log
    set status [catch {$name {*}$words} result]
    # A failing command ends the log itself.
    catch {close_log_output_file}
    set f [open $log]
    set text [read $f]
    close $f
    set call [string trim "$name $words"]
    if {$status == 0 && [regexp -line {^ERROR.*$} $text line]} { lappend found "$call\t$line" }
    # A count or a level of -1 printed as an unsigned number stands for one that does not exist.
    if {[regexp -line {^.*18446744073709551615.*$} $text line]} { lappend found "$call\tprinted -1 unsigned: $line" }
    # A report leaves the state as it was, and so does a refusal; anything else may not have.
    if {$status == 0 && ![regexp {^(report|list|get|check|verify|set)_} $name]} { reestablish }
  }
}
set f [open $dir/result w]
puts -nonewline $f [join $found \n]
close $f
file delete $dir/progress
puts "sweep done: $sweep_state"

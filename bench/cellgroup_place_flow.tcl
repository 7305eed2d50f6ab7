# The cell-group placement flow on the recommended flat flow's settings: examples/place_flow.tcl
# with its floorplan, pins, spreading, legalisation and detailed placement as they are, and three
# steps of its own in between:
#   after initialise_floorplan  Phase I: extract_cellgroups, cluster_initial_place (the first
#                               arrays, by member centroid, for the clustered global placement's
#                               blocks)
#   global_place                global_place_cellgroups with the same switches and settings (or,
#                               with cg_global centroids, the flat one and the clusters moved to
#                               their members' centroids)
#   the first legalisation      legalise_cellgroups, cluster_initial_place -trials 1 (the arrays
#                               at the legal arrangement), every member fixed where it stands,
#                               then the flow's legalisation of the other cells
# The groups, their parameters and the arrays' DEF (before the other cells are legalised) are left
# in the flow's logs folder as cellgroups.tcl, cellgroup_parameters.tcl and arrays.def.
# Set the variables of place_flow.tcl, and optionally
#   set cg_maxsize   <n>    (4; set_groupsmaxsize: a cluster is one rigid block, and the flat
#                           flow spreads a register's bits over most of the core, on picorv32 0.72
#                           of its half-perimeter (its register file's words 0.93); the smaller the
#                           blocks the less that costs: legal cell-pin HPWL 1.69x the flat flow's
#                           at 32, 1.41x at 16, 1.34x at 8, 1.30x at 4, 1.32x at 2)
#   set cg_ffname    <name> (DFF; extract_cellgroups -ffname)
#   set cg_tries     <n>    (50; set_cluster_place_level0intersectioniterationlimit)
#   set cg_remove    {<pattern> ...}   (none; the level-0 groups whose names match a glob pattern are
#                           removed with their clusters after the extraction, remove_cellgroup: on
#                           picorv32 the register file's words, *cpuregs*, whose bits the flat flow
#                           spreads over the whole core)
#   set cg_global    clustered | centroids   (clustered: global_place_cellgroups, each cluster one
#                           block; centroids: the flat global_place, then every cluster moved to the
#                           centroid of its members, move_clusters_to_centroids_locations)
# then source this file. Besides place_flow's figures the array place_flow gets cg,grouped (the
# cells in groups, fixed on their arrays) and wall,phase1 / wall,arrays (the two Phase I steps,
# inside the floorplan and legalisation steps' walls).
foreach {var default} {cg_maxsize 4 cg_ffname DFF cg_tries 50 cg_remove {} cg_global clustered} {
  if {![info exists $var]} { set $var $default }
}

namespace eval cgflow {
  variable arranged 0
  # The members of every group fixed where they stand now, read back from a DEF of the design
  # and the groups' own file (names in the DEF drop the top module's prefix).
  proc fix_members {folder} {
    set groups [file join $folder cellgroups.tcl]
    set def [file join $folder arrays.def]
    save_cellgroups $groups
    save_cellgroups_parameters [file join $folder cellgroup_parameters.tcl]
    save_def -nets $def
    set fh [open $def]; set text [read $fh]; close $fh
    regexp {UNITS DISTANCE MICRONS (\d+)} $text -> units
    # Every placed component's corner and orientation, read in one pass over the DEF.
    set placed [dict create]
    foreach {-> c x y o} [regexp -all -inline {\n- (\S+) \S+\s+\+ (?:PLACED|FIXED) \( (-?\d+) (-?\d+) \) (\S+)} $text] {
      dict set placed $c [list $x $y $o]
    }
    set fh [open $groups]; set gtext [read $fh]; close $fh
    set top [lindex [regexp -inline -line {^# Design: (\S+)} $gtext] 1]
    set n 0
    foreach line [split $gtext "\n"] {
      if {[lindex $line 0] ne "create_cellgroup"} continue
      foreach m [lindex $line end] {
        set name [string range $m [expr {[string length $top] + 1}] end]
        if {![dict exists $placed $name]} { error "ERROR: Cell group member $name is not placed in $def." }
        lassign [dict get $placed $name] x y o
        set_component_fixed_constraint -coordinate [list [expr {double($x) / $units}] [expr {double($y) / $units}]] \
          -orientation $o $m
        incr n
      }
    }
    set ::place_flow(cg,grouped) $n
    return $n
  }
}

# Removes the clusters whose level-0 group names match one of the patterns.
proc ::cgflow::remove_groups {patterns folder} {
  set file [file join $folder extracted_cellgroups.tcl]
  save_cellgroups $file
  set fh [open $file]; set text [read $fh]; close $fh
  foreach line [split $text "\n"] {
    if {[lindex $line 0] ne "create_cellgroup"} continue
    set module [lindex $line [expr {[lsearch -exact $line -module] + 1}]]
    set name [lindex $line [expr {[lsearch -exact $line -groupname] + 1}]]
    foreach p $patterns {
      if {[string match $p $name]} { remove_cellgroup -module $module -groupname $name; break }
    }
  }
}

rename initialise_floorplan ::cgflow::initialise_floorplan
proc initialise_floorplan {args} {
  ::cgflow::initialise_floorplan {*}$args
  set t0 [clock milliseconds]
  set_groupsmaxsize $::cg_maxsize
  extract_cellgroups -ffname $::cg_ffname
  if {$::cg_remove ne ""} { ::cgflow::remove_groups $::cg_remove $::logs }
  set_cluster_place_level0intersectioniterationlimit $::cg_tries
  # A trial that finds no room for a root puts the prior placement back; try afresh a few times.
  for {set k 0} {$k < 5} {incr k} { if {![catch {cluster_initial_place -trials 3}]} break }
  if {$k == 5} { error "ERROR: Phase I: every trial of cluster_initial_place failed." }
  set ::place_flow(wall,phase1) [expr {([clock milliseconds] - $t0) / 1000.0}]
}

rename global_place ::cgflow::global_place
proc global_place {args} {
  if {$::cg_global eq "clustered"} {
    global_place_cellgroups {*}$args
  } else {
    ::cgflow::global_place {*}$args
    move_clusters_to_centroids_locations
  }
}

rename legalise_components ::cgflow::legalise_components
proc legalise_components {args} {
  if {!$::cgflow::arranged} {
    set t0 [clock milliseconds]
    legalise_cellgroups -order 0
    cluster_initial_place -trials 1
    ::cgflow::fix_members $::logs
    set ::cgflow::arranged 1
    set ::place_flow(wall,arrays) [expr {([clock milliseconds] - $t0) / 1000.0}]
    if {$::step_defs} { save_def -nets [file rootname $::def_out].arrays.def }
  }
  ::cgflow::legalise_components {*}$args
}

source [file join [file dirname [info script]] .. examples place_flow.tcl]

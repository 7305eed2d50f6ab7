# Stand-ins for the commands of the outside place-and-route and timing tools that the system's
# scripts are written for. Each records its words, as the tool would receive them, as one list
# in ::pnr_calls; sourcing a written script after this file shows what the tool would be told.
# pnr_calls_to_file writes the calls one per line as Tcl lists, for a test to read back.
set ::pnr_calls {}

foreach command {
  createInstGroup setInstGroupPhyHier addInstToInstGroup createGuide createFence createRegion
  createSoftGuide ecoChangeCell dbSetInstPlacementStatus dbSetIsInstPreplaced
  setInstancePlacementStatus createLogicHierarchy saveNetlist create_bounds set_annotated_transition
} {
  proc $command args [format {lappend ::pnr_calls [linsert $args 0 %s]} $command]
}

proc pnr_calls_to_file {path} {
  set f [open $path w]
  fconfigure $f -translation lf
  foreach call $::pnr_calls { puts $f $call }
  close $f
}

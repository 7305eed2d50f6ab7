# The multi-level placement flow: examples/place_flow.tcl with its global placement done by
# global_mlplace over the hierarchy extract_mlclusters builds (run just before it), and everything
# else as the flat flow has it. Set the variables of place_flow.tcl, and optionally
#   set mlp_settings  flow | builtin   (flow: the flat flow's spreading settings, and
#                                     set_global_place_mlglobalscopebinnum {64 64} so that a level's
#                                     grid can spread cluster boxes that start on one heap;
#                                     builtin: the commands' built-in settings, the flow's
#                                     set_global_place_* calls of its global placement step left out)
# then source this file. place_flow(wall,global placement) includes the clustering.
if {![info exists mlp_settings]} { set mlp_settings flow }
if {$mlp_settings ni {flow builtin}} { error "mlplace_flow.tcl: mlp_settings is flow or builtin" }

namespace eval mlpflow {}
if {$mlp_settings eq "builtin"} {
  foreach cmd {set_global_place_targetmovecoremultiplier set_global_place_uppermoveboundcoremultiplier
               set_global_place_overlapmetricexit set_global_place_cgsolverpreconditionertype
               set_global_place_binnum set_global_place_cgerrorexitcondition set_global_place_cgmaxiterations} {
    rename $cmd ::mlpflow::$cmd
    proc $cmd {args} {}
  }
}
rename global_place ::mlpflow::global_place
proc global_place {args} {
  extract_mlclusters
  if {$::mlp_settings eq "flow"} { set_global_place_mlglobalscopebinnum {64 64} }
  global_mlplace {*}$args
}

source [file join [file dirname [info script]] .. examples place_flow.tcl]

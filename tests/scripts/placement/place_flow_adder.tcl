# The recommended placement flow (examples/place_flow.tcl) on the EPFL adder at 70 % utilisation:
# one line a step, a legal DEF with every cell, the figures left for the caller. A global
# placement that reaches its iteration limit while still converging goes on; one that stalls
# above its exit is not legalised.
set tmp $env(TALVO_TEST_TMP)
set_tempoutputdirectory $tmp/
set lef tests/data/osu/osu018_stdcells.lef
set verilog examples/adder_osu018.v
set corewidth ""
set coreheight ""
set def_out $tmp/adder.def
set pin_layers {metal1 metal2}
set threads 2
source examples/place_flow.tcl
if {$place_flow(legal) ne "legal"} { error "not legal" }
foreach s {global legal detailed} {
  if {![string is double -strict $place_flow(hpwl,$s)] || $place_flow(hpwl,$s) <= 0} { error "hpwl $s" }
}
if {$place_flow(hpwl,detailed) > $place_flow(hpwl,legal)} { error "detailed placement lengthened the wires" }
if {$place_flow(overlap) > $place_flow(overlap_bound)} { error "overlap $place_flow(overlap)" }
# A design this small keeps the incomplete Cholesky factor and with it the built-in bounds of
# its solves, its factor the coarser one; every step has its CPU time.
if {$place_flow(cells) != 710 || $place_flow(preconditioner) != 3 || $place_flow(cg_exit) != 1e-5 ||
    $place_flow(cg_iterations) != 4000 || $place_flow(cg_droptol) != 0.03} {
  error "cells $place_flow(cells), preconditioner $place_flow(preconditioner),\
    cg exit $place_flow(cg_exit) after $place_flow(cg_iterations), drop tolerance $place_flow(cg_droptol)"
}
# With room in the rows the bins are the built-in count, the square root of the cell count.
if {$place_flow(bins) ne {27 27} || $place_flow(displacementweight) != 0.1} {
  error "bins $place_flow(bins), weight $place_flow(displacementweight)"
}
foreach s $place_flow(steps) {
  if {![string is double -strict $place_flow(cpu,$s)] || $place_flow(cpu,$s) < 0} { error "cpu $s" }
}
set fh [open $def_out]
set def [read $fh]
close $fh
regexp {\nCOMPONENTS.*?\nEND COMPONENTS} $def components
if {[llength [regexp -all -inline {\+ PLACED} $components]] != 710} { error "not every cell placed in $def_out" }

# The run above reached its exit in one global_place run. With a budget of 10 iterations the
# spreading is still converging when it stops: the flow goes on from that placement 20
# iterations at a time until the exit, and legalises.
if {$place_flow(gp_runs) != 1 || $place_flow(iterations) <= 0 || $place_flow(iterations) >= 200} {
  error "$place_flow(iterations) iterations in $place_flow(gp_runs) runs"
}
set lef ""
set verilog ""
set gp_iterations 10
set gp_block 20
set def_out $tmp/continued.def
source examples/place_flow.tcl
if {$place_flow(legal) ne "legal" || $place_flow(gp_runs) < 2 || $place_flow(iterations) <= 10 ||
    $place_flow(overlap) > $place_flow(overlap_bound)} {
  error "$place_flow(legal) after $place_flow(iterations) iterations in $place_flow(gp_runs) runs,\
    overlap $place_flow(overlap)"
}
set gp_block 50

# An exit out of reach: the spreading goes on while it converges and stalls above the exit; the
# warning names the overlap and the bound, and the flow stops before legalisation with the
# state of global placement. The diagonal's solves stop at 0.01 or after 50 iterations.
set corewidth 181.6
set coreheight 130
set overlap_exit 0.001
set gp_iterations 50
set preconditioner 1
set def_out $tmp/unspread.def
if {![catch {source examples/place_flow.tcl} msg] || ![string match "*did not reach its overlap exit*" $msg]} {
  error "the flow went on: $msg"
}
if {[file exists $def_out]} { error "an unspread placement was written" }
if {$place_flow(overlap_bound) != 0.001 || $place_flow(overlap) <= 0.001 || $place_flow(gp_runs) < 2} {
  error "overlap $place_flow(overlap) against $place_flow(overlap_bound) after $place_flow(gp_runs) runs"
}
if {$place_flow(preconditioner) != 1 || $place_flow(cg_exit) != 0.01 || $place_flow(cg_iterations) != 50 ||
    $place_flow(cg_droptol) != 0.001} {
  error "preconditioner $place_flow(preconditioner), cg exit $place_flow(cg_exit) after $place_flow(cg_iterations)"
}
set preconditioner auto

# graywolf's core, 99.6 % full: the bins fit the 13 rows two to a row. With the pins as dealt,
# displacement alone leaves some cells no row with room, and the last pass makes it by trading
# cells for narrower ones of the rows nearby: legal at the first weight.
set overlap_exit 0.1
set gp_iterations 200
set pins_from_cells 0
set lg_displacementweight {1.0 0.9}
set def_out $tmp/full.def
source examples/place_flow.tcl
if {$place_flow(bins) ne {27 26} || $place_flow(displacementweight) != 1.0 || $place_flow(legal) ne "legal"} {
  error "bins $place_flow(bins), weight $place_flow(displacementweight), $place_flow(legal)"
}
# A weight that fails leaves the placement as global placement left it, and the next weight
# legalises it: the first try here meets a blockage over the lowest row (the cells no longer fit),
# taken away before the second.
rename legalise_components ::real_legalise_components
set legalise_tries 0
proc legalise_components {args} {
  if {[incr ::legalise_tries] == 1} { create_placement_blockage -bbox {0 0 181.6 10} -name lowest }
  set failed [catch {uplevel 1 [list ::real_legalise_components {*}$args]} result]
  if {$::legalise_tries == 1} { remove_placement_blockage -name lowest }
  if {$failed} { error $result }
  return $result
}
set def_out $tmp/second.def
source examples/place_flow.tcl
if {$legalise_tries != 2 || $place_flow(displacementweight) != 0.9 || $place_flow(legal) ne "legal"} {
  error "tries $legalise_tries, weight $place_flow(displacementweight), $place_flow(legal)"
}
# A list that all fail stops the flow without a DEF.
proc legalise_components {args} {
  create_placement_blockage -bbox {0 0 181.6 10} -name lowest
  set failed [catch {uplevel 1 [list ::real_legalise_components {*}$args]} result]
  remove_placement_blockage -name lowest
  if {$failed} { error $result }
  return $result
}
set lg_displacementweight 1.0
set def_out $tmp/unlegalised.def
if {![catch {source examples/place_flow.tcl} msg] || ![string match "*Legalisation Failed*" $msg]} {
  error "the flow went on: $msg"
}
if {[file exists $def_out]} { error "an unlegalised placement was written" }
rename legalise_components {}
rename ::real_legalise_components legalise_components
report_placementstate

# A core given exactly whose height or width rounds up to whole rows or sites (13.5 rows of
# 10 um, 226.875 sites of 0.8 um) would get rows past the core and cells outside the die: the
# flow stops at the floorplan, saying why, without a DEF.
set lef ""
set verilog ""
foreach {pastw pasth pastvar} {181.6 135 coreheight 181.5 130 corewidth} {
  set corewidth $pastw
  set coreheight $pasth
  set def_out $tmp/pastcore.def
  if {![catch {source examples/place_flow.tcl} msg]} { error "a $pastw x $pasth core was placed" }
  if {![string match "ERROR: place_flow.tcl: $pastvar * past the core*" $msg]} { error "$pastw x $pasth: $msg" }
  if {[file exists $def_out]} { error "a placement past the $pastw x $pasth core was written" }
}

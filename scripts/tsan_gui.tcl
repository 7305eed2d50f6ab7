# Load, redraw and netlist edits while the layout painter paints, twice over a reload: run by
# scripts/tsan_gui.sh in a ThreadSanitizer build under a virtual display.
set lef /usr/share/qflow/tech/osu018/osu018_stdcells.lef
set adder [file join [file dirname [file normalize [info script]]] .. examples adder_osu018.v]
# The multi-threaded kernels run on the OpenMP runtime, which the sanitizer cannot see into.
set_maxthreads 1
load_lef $lef
for {set round 0} {$round < 2} {incr round} {
  load_verilog $adder
  redraw
  initialise_floorplan -utilisation 70 -aspectratio 1
  redraw
  io_place
  set y 20
  foreach c {_0581_ _0582_ _0583_ _0584_ _0585_ _0586_} {
    set_component_location -coordinate [list 20 $y] -orientation N adder/$c
    redraw
    incr y 10
  }
  # Edits that grow the component table while the frame of the last redraw is painted.
  foreach c {_0581_ _0583_ _0585_} {
    redraw
    eco_insert_new_component -name extra$round$c -type INVX1 -predecessors [list adder/$c/Y] \
      -successors [list [list adder/_0582_/A]]
  }
  redraw
  export_screenshot $env(TALVO_TSAN_TMP)/frame$round.png
  clear_design_data
}
exit

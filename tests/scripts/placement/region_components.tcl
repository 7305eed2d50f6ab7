# report_region_components on the adder placed globally, on a core at (10, 10) of its die:
# a box returns exactly the cells whose centre lies in it and a point the cells whose rectangle
# holds it (both checked against a scan of list_components), a box reaching the core's far edge
# is taken, and the refusals name what is wrong.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
load_lef tests/data/osu/osu018_stdcells.lef
load_verilog examples/adder_osu018.v
initialise_floorplan -corewidth 181.6 -coreheight 130 -dietocoreoffset {10 10}
refused {report_region_components -from 50,50}
io_place
minimise_WL_B2B -solver 2
io_place
global_place -solver 2 -gradient 3

# Every cell: name, lower-left corner, size.
log_output_to_file $tmp/components.log
list_components
close_log_output_file
set f [open $tmp/components.log]
set text [read $f]
close $f
set cells {}
foreach line [split $text \n] {
  if {[regexp {^Component: (\S+)$} $line - name]} continue
  if {[regexp {^Width = ([-0-9.]+)um, Height = ([-0-9.]+)um, .*Layout Location: \(([-0-9.]+), ([-0-9.]+)\)} $line - w h x y]} {
    lappend cells [list $name $x $y $w $h]
  }
}
if {[llength $cells] < 100} { error "[llength $cells] cells scanned" }
proc scan_box {x y w h} {
  set out {}
  foreach c $::cells {
    lassign $c name cx cy cw ch
    set mx [expr {$cx + $cw / 2.0}]
    set my [expr {$cy + $ch / 2.0}]
    if {$mx >= $x && $mx <= $x + $w && $my >= $y && $my <= $y + $h} { lappend out $name }
  }
  lsort $out
}
proc scan_point {x y} {
  set out {}
  foreach c $::cells {
    lassign $c name cx cy cw ch
    if {$cx <= $x && $x <= $cx + $cw && $cy <= $y && $y <= $cy + $ch} { lappend out $name }
  }
  lsort $out
}
# The core starts at (10.4, 10) (the site grid) and ends at (192, 140).
foreach {x y w h} {40 30 50 40  10.4 10 181.6 130  100 80 92 60} {
  set got [lsort [report_region_components -from $x,$y -width $w -height $h]]
  set want [scan_box $x $y $w $h]
  if {$got ne $want} { error "box $x $y $w $h: [llength $got] cells, expected [llength $want]" }
  if {[llength $want] == 0} { error "box $x $y $w $h holds no cell" }
}
set all [report_region_components -from 10.4,10 -width 181.6 -height 130]
if {[llength $all] != [llength $cells]} { error "the whole core holds [llength $all] of [llength $cells] cells" }
# A point inside some cell.
lassign [lindex $cells 0] - cx cy cw ch
set px [expr {$cx + $cw / 3.0}]
set py [expr {$cy + $ch / 3.0}]
if {[lsort [report_region_components -from $px,$py]] ne [scan_point $px $py]} { error "point query" }
# Extra words without the two switches: still a point query.
if {[lsort [report_region_components -from $px,$py a b c d]] ne [scan_point $px $py]} { error "point query, words" }

refused {report_region_components -from 100:80}
refused {report_region_components -from x,80}
refused {report_region_components -from 100,y}
refused {report_region_components -from 5,80}
refused {report_region_components -from 100,145}
refused {report_region_components -from 100,80 -width 50 -height x}
refused {report_region_components -from 100,80 -width 92.5 -height 10}
refused {report_region_components -from 100,80 -width 10 -height -1}
refused {report_region_components 100,80 -from -width 2 -height 3}
refused {report_region_components -from 100,80 -width 50 x y}
refused {report_region_components -from 100,80 -width 50}
refused {report_placement_HPWL_3D}

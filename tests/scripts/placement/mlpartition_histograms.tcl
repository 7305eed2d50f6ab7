# Histograms of the mlpartitions' member counts and areas: the bars on the console, the data in
# the temporary output directory, gnuplot handed the script when there is a display (without
# waiting for it), and the refusals of the interval count.
set tmp $env(TALVO_TEST_TMP)
file mkdir $tmp/bin $tmp/out
set g [open $tmp/bin/gnuplot w]
# The stand-in keeps running until the script releases it (a minute at most), then marks its end: a
# command that waited for it would return only after that mark, however slow the machine.
puts $g [string map [list %TMP% $tmp] {#!/bin/sh
echo "$@" > "%TMP%/gnuplot.args.part"
mv "%TMP%/gnuplot.args.part" "%TMP%/gnuplot.args"
i=0
while [ ! -e "%TMP%/gnuplot.release" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
touch "%TMP%/gnuplot.done"}]
close $g
file attributes $tmp/bin/gnuplot -permissions 0755
set env(PATH) "$tmp/bin:$env(PATH)"
set_tempoutputdirectory $tmp/out

if {![catch {report_mlpartitions_members_histogram -intervals 2}]} { error "no mlpartitions" }
load_lef tests/data/osu/osu018_stdcells.lef
load_verilog examples/adder_osu018.v
initialise_floorplan -utilisation 70 -aspectratio 1
extract_mlobjects_CCs
set cells [lsort [get_components]]
# Five mlpartitions of 1, 2, 3, 4 and 5 cells.
set at 0
foreach n {1 2 3 4 5} {
  set members {}
  foreach c [lrange $cells $at [expr {$at + $n - 1}]] { lappend members $c (component) }
  create_mlpartition $members
  incr at $n
}

set env(DISPLAY) :97
report_mlpartitions_members_histogram -intervals 2
if {[file exists $tmp/gnuplot.done]} { error "waited for gnuplot" }
for {set i 0} {$i < 1200 && ![file exists $tmp/gnuplot.args]} {incr i} { after 50 }
close [open $tmp/gnuplot.release w]
set f [open $tmp/gnuplot.args]
set words [string trim [read $f]]
close $f
if {$words ne "--persist $tmp/out/gnuplot_script.gnu"} { error "gnuplot words: $words" }
unset env(DISPLAY)
set f [open $tmp/out/uniform.dat]
set data [read $f]
close $f
if {$data ne "\[0.0,2.0) 2\n\[2.0,4.0) 3\n"} { error "data file: $data" }
puts "PLOTTED"

report_mlpartitions_areas_histogram 5 3
foreach words {{5 -intervals} {-intervals 0} {-intervals x} {-intervals}} {
  if {![catch {report_mlpartitions_areas_histogram {*}$words}]} { error "accepted $words" }
}
puts "REFUSED histograms"

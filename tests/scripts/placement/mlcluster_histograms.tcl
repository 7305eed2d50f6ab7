# Histograms of one level's clusters: the bars on the console, gnuplot handed the script from
# the temporary output directory when there is a display (and only then, without waiting for
# it), and the refusals of words, levels and missing clusters.
set tmp $env(TALVO_TEST_TMP)
file mkdir $tmp/bin $tmp/out
set g [open $tmp/bin/gnuplot w]
puts $g "#!/bin/sh\necho \"\$@\" > $tmp/gnuplot.args.part\nmv $tmp/gnuplot.args.part $tmp/gnuplot.args"
close $g
file attributes $tmp/bin/gnuplot -permissions 0755
set env(PATH) "$tmp/bin:$env(PATH)"
set_tempoutputdirectory $tmp/out

if {![catch {report_mlclusters_members_histogram -intervals 2 -level 0}]} { error "no clusters" }
load_lef tests/data/osu/osu018_stdcells.lef
load_verilog examples/adder_osu018.v
initialise_floorplan -utilisation 70 -aspectratio 1
set cells {}
foreach c [lsort [get_components]] { lappend cells $c }
# Level 1: clusters of 1, 2, 3, 4 and 5 cells; level 2: one over the first two.
set at 0
foreach n {1 2 3 4 5} {
  set members {}
  foreach c [lrange $cells $at [expr {$at + $n - 1}]] { lappend members $c (component) }
  create_mlcluster $members
  incr at $n
}
create_mlcluster {MLC0 (mlcluster) MLC1 (mlcluster)}

proc read_file {path} {
  set f [open $path]
  set text [read $f]
  close $f
  return $text
}

catch {unset env(DISPLAY)}
catch {unset env(WAYLAND_DISPLAY)}
report_mlclusters_members_histogram -intervals 2 -level 0
if {[file exists $tmp/gnuplot.args]} { error "gnuplot ran without a display" }
set data [read_file $tmp/out/uniform.dat]
if {$data ne "\[0.0,2.0) 2\n\[2.0,4.0) 3\n"} { error "data file: $data" }
set script [read_file $tmp/out/gnuplot_script.gnu]
if {[string match *pause* $script] || ![string match "*plot '$tmp/out/uniform.dat' *" $script]} {
  error "gnuplot script: $script"
}

set env(DISPLAY) :97
report_mlclusters_areas_histogram -intervals 3 -level 1
# Up to a minute: a loaded machine can take seconds to start the stand-in.
for {set i 0} {$i < 1200 && ![file exists $tmp/gnuplot.args]} {incr i} { after 50 }
set f [open $tmp/gnuplot.args]
set args [string trim [read $f]]
close $f
if {$args ne "--persist $tmp/out/gnuplot_script.gnu"} { error "gnuplot words: $args" }
unset env(DISPLAY)
puts "PLOTTED"

foreach words {{-intervals 0 -level 0} {-intervals x -level 0} {-level 0 5 -intervals} {-intervals 2 -level 2}
               {-intervals 2 -level -1} {-intervals 2 -level x} {-intervals 2}} {
  if {![catch {report_mlclusters_members_histogram {*}$words}]} { error "accepted $words" }
}
if {![catch {report_mlobjects_areas_histogram -intervals 2 -level 0}]} { error "no partitions" }
puts "REFUSED histograms"


# The level objects' areas, once extracted. With the components as a level of their own, level 2
# is the top of the hierarchy above: MLC5 (96, over MLC0 and MLC1), MLC2 (80), MLC3 (112), MLC4
# (136), the 695 cells outside every cluster (none above 56) and the 385 ports (no area).
extract_mlobjects_CCs
report_mlobjects_areas_histogram -intervals 4 -level 2
set data [read_file $tmp/out/uniform.dat]
if {$data ne "\[0.0,34.0) 946\n\[34.0,68.0) 134\n\[68.0,102.0) 2\n\[102.0,136.0) 2\n"} { error "level 2 data: $data" }
set script [read_file $tmp/out/gnuplot_script.gnu]
if {![string match "*set ylabel 'Number of mlobjects'*" $script]} { error "mlobjects script: $script" }
# Level 0: every cell and port.
report_mlobjects_areas_histogram -intervals 1 -level 0
set data [read_file $tmp/out/uniform.dat]
if {$data ne "\[0.0,56.0) 1095\n"} { error "level 0 data: $data" }
puts "PLOTTED mlobjects"
foreach {setting words message} {
  1 {-intervals 2 -level 3} "ERROR: TCL Error Level must be lower or equal than 2"
  1 {-intervals 2 -level -1} "ERROR: TCL Error Level must be lower or equal than 2"
  1 {-intervals 0 -level 0} "ERROR: TCL Error reading intervals argument"
  0 {-intervals 2 -level 2} "ERROR: TCL Error Level must be lower than 2"
} {
  set_mlobjectCCsincludecomponents $setting
  if {![catch {report_mlobjects_areas_histogram {*}$words} m] || [string trim $m] ne $message} {
    error "$words with the components flag $setting: $m"
  }
}
set_mlobjectCCsincludecomponents 1
remove_mlobjectsCCs
if {![catch {report_mlobjects_areas_histogram -intervals 2 -level 0}]} { error "mlobjects removed" }
puts "REFUSED mlobjects histograms"

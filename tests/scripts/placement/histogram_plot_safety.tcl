# The cluster and partition histograms: an interval count beyond the values plotted is cut down
# to one interval per value (after a WARNING) instead of allocating and printing what was asked,
# and the gnuplot script names its data file in a form gnuplot runs nothing from, whatever the
# temporary folder is called.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
catch {unset env(DISPLAY)}
catch {unset env(WAYLAND_DISPLAY)}
load_lef tests/data/osu/osu018_stdcells.lef
load_verilog tests/data/cellgroups/regbank.v
initialise_floorplan -utilisation 70 -aspectratio 1
set cells [lsort [get_components]]
set at 0
foreach n {1 2 3} {
  set members {}
  foreach c [lrange $cells $at [expr {$at + $n - 1}]] { lappend members $c (component) }
  create_mlcluster $members
  incr at $n
}
extract_mlobjects_CCs
foreach n {1 2 4 5} {
  set members {}
  foreach c [lrange $cells $at [expr {$at + $n - 1}]] { lappend members $c (component) }
  create_mlpartition $members
  incr at $n
}
set_tempoutputdirectory $tmp/plain

# The processor time of this process so far (user and system, all threads), in milliseconds: a
# busy or slow machine stretches the wall clock, not this.
set ticks [exec getconf CLK_TCK]
proc cpu_milliseconds {} {
  set stat [read_text /proc/self/stat]
  # The fields after the program's name, which is in parentheses and may hold spaces.
  set fields [string range $stat [expr {[string last ")" $stat] + 2}] end]
  lassign [lrange $fields 11 12] user system
  expr {($user + $system) * 1000 / $::ticks}
}
proc bars {text} { return [regexp -all -line {^\|\|} $text] }
# Each command with the number of values it plots.
foreach {command values} {
  {report_mlclusters_members_histogram -level 0 -intervals} 3
  {report_mlclusters_areas_histogram -level 0 -intervals} 3
  {report_mlpartitions_areas_histogram -intervals} 4
  {report_mlpartitions_members_histogram -intervals} 4
} {
  foreach n {2147483648 100000000} {
    set start [cpu_milliseconds]
    set out [output_of [list {*}$command $n]]
    set took [expr {[cpu_milliseconds] - $start}]
    if {$took > 5000} { error "$command $n took $took ms of processor time" }
    expect_in $out "WARNING: $n Intervals requested for $values values: the Histogram has $values Intervals."
    expect_equal "bars of $command $n" [bars $out] $values
    expect_equal "data lines of $command $n" [llength [split [string trim [read_text $tmp/plain/uniform.dat]] \n]] $values
  }
  # Up to one interval per value, the count asked is kept.
  set out [output_of [list {*}$command $values]]
  if {[string first WARNING $out] >= 0} { error "$command $values warned:\n$out" }
  expect_equal "bars of $command $values" [bars $out] $values
}
puts "BOUNDED intervals"

# A folder name with backquotes, double quotes, a single quote and a macro sign.
set odd "$tmp/out`touch $tmp/MARK`\"q\"'s@x/"
file mkdir $odd
set_tempoutputdirectory $odd
report_mlpartitions_members_histogram -intervals 2
set script [read_text ${odd}gnuplot_script.gnu]
set quoted '[string map {' ''} ${odd}uniform.dat]'
expect_in $script "plot $quoted using 2:xticlabels(1) with boxes linetype 1\n"
if {[string first "\"$odd" $script] >= 0} { error "a double-quoted path:\n$script" }
# gnuplot itself reads the script (drawing nowhere) and finds the data file by that name.
set gnuplot [on_path gnuplot]
if {$gnuplot ne ""} {
  exec $gnuplot -e "set terminal unknown" ${odd}gnuplot_script.gnu 2>@1
  if {[file exists $tmp/MARK]} { error "gnuplot ran the folder's command" }
  puts "gnuplot read the script"
} else {
  puts "gnuplot not installed: its reading skipped"
}
if {[file exists $tmp/MARK]} { error "a command of the folder's name ran" }
# A name with a line end cannot be quoted for gnuplot: refused, no script.
set_tempoutputdirectory "$tmp/line\nend/"
if {![catch {report_mlpartitions_members_histogram -intervals 2} message]} { error "a line end accepted" }
expect_in $message "cannot be written into a gnuplot script"
if {[file exists "$tmp/line\nend/gnuplot_script.gnu"]} { error "a script was written" }
puts "QUOTED paths"

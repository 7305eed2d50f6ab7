# global_place -timing_driven on the EPFL adder: the spreading loop re-times the design on its
# pass schedule (interval 3, at most 3 analyses: passes 1, 4 and 7), logs TNS and WNS with a row
# per iteration and a final row, and ends in the flat placement state.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set_tempoutputdirectory $tmp/
load_lef tests/data/osu/osu018_stdcells.lef
load_verilog examples/adder_osu018.v
initialise_floorplan -corewidth 181.6 -coreheight 130
io_place
# No library: refused before the run line.
refused {global_place -solver 2 -gradient 3 -timing_driven}
load_lib {{tests/data/osu/osu018_stdcells.lib}}
set_input_delay 0 [all_inputs]
set_output_delay 0 [all_outputs]
# Exit tests out of reach: the iteration limit ends the run.
set_global_place_overlapmetricexit 0.0001
set_global_place_overlapmetrictargetutilisationexit 0.0001
set_global_place_tdplacestaiterationinterval 3
set_global_place_tdplacemaxstaiterations 3
log_output_to_file $tmp/timed.log
global_place -solver 2 -gradient 3 -iterations 12 -timing_driven
report_placementstate
close_log_output_file
set log [read_text $tmp/timed.log]
if {[regexp -all {Slack: } $log] != 3} { error "timed [regexp -all {Slack: } $log] times" }
if {![string match "*phaseGPflat*" $log]} { error "the timed run left another state" }
foreach name {TNS WNS} {
  set values {}
  foreach line [split [read_text $tmp/$name.temp] \n] {
    if {[regexp {^#|^$} $line]} continue
    lappend values [lindex $line 1]
  }
  if {[llength $values] != 13} { error "$name.temp holds [llength $values] rows" }
  set changes {}
  for {set i 1} {$i < 12} {incr i} {
    if {[lindex $values $i] ne [lindex $values [expr {$i - 1}]]} { lappend changes $i }
  }
  foreach c $changes { if {$c ni {3 6}} { error "$name changed at row $c: $changes" } }
}
# An untimed run afterwards writes no timing rows: the flag went down with the run.
file delete $tmp/TNS.temp
global_place -solver 2 -gradient 3 -iterations 3
if {[file exists $tmp/TNS.temp]} { error "an untimed run wrote TNS.temp" }

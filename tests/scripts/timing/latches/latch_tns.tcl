# The total negative slack of a latch design counts each latch's data pin once, with the worse of
# the rise and fall slacks that the latch slack analysis gives it: the two-phase pipeline on clocks
# too fast for it.
source tests/common/script_helpers.tcl
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog tests/data/latch/latch_pipeline_osu018.v
create_clock phi1 -period 0.3 -waveform {0 0.12}
create_clock phi2 -period 0.3 -waveform {0.15 0.27}
compute_delay -corner 0 -longest
init_latchgraph -corner 0
compute_latch_delays -corner 0
set text [output_of {report_latch_slack -corner 0}]
set expected 0.0
set latches 0
# Each latch's block ends with its "Rise Slack:" and "Fall Slack:" lines.
foreach {all rise fall} [regexp -all -inline -line {^Rise Slack: (\S+)\nFall Slack: (\S+)$} $text] {
  incr latches
  set worse [expr {$rise < $fall ? $rise : $fall}]
  if {$worse < 0} { set expected [expr {$expected + $worse}] }
}
expect_equal "latches analysed" $latches 8
if {$expected >= 0} { error "no latch violates:\n$text" }
set tns [get_TNS -longest]
if {abs($tns - $expected) > 1e-5} { error "TNS $tns, the latches' slacks give $expected" }

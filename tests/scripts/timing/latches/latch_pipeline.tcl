# The two-phase latch pipeline timed end to end; the latch commands refuse to run before a
# design and a latch graph exist, and refuse bad words, without losing what is loaded.
foreach command {
  {init_latchgraph -corner 0}
  {compute_latch_delays -corner 0}
  {report_latch_slack -corner 0}
  {report_latchgraph}
  {set_latchcyclicslews 2}
  {set_latchcyclicslews x}
  {check_pulse_width -corner 0}
} {
  if {![catch $command]} { error "$command did not fail" }
}
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog tests/data/latch/latch_pipeline_osu018.v
create_clock phi1 -period 10 -waveform {0 4}
create_clock phi2 -period 10 -waveform {5 9}
if {![catch {compute_latch_delays -corner 0}]} { error "no latch graph yet" }
compute_delay -corner 0 -longest
foreach command {
  {init_latchgraph}
  {init_latchgraph -corner}
  {compute_latch_delays_fast -corner 0 -slow}
  {get_latch_successor_latches latch_pipeline/_05_}
  {set_latch_enabling_clock_edge latch_pipeline/_20_ -enablingclockedge soon}
} {
  if {![catch $command]} { error "$command did not fail" }
}
init_latchgraph -corner 0
set_latchcyclicslews 0
compute_latch_delays -corner 0
set_latchcyclicslews 1
init_latchgraph -corner 0
compute_latch_delays_fast -corner 0 -asynclatch
verify_latch_constraints -corner 0
report_latch_timing -corner 0
puts "worst latch slack [format %.3f [report_latch_slack -corner 0]]"
report_latch_worst_path_analysis -corner 0
check_pulse_width -corner 0
report_latchcyclicslews

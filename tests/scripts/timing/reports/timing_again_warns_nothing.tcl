# Timing a clocked design again (with nothing changed, after an edit, for the other analysis)
# warns of nothing and gives the figures of the first timing where nothing changed: resetting the
# clock network asks no cell input of the clock tree for its fan-out (that warning is for callers'
# mistakes, and it came once per clock pin at every timing after the first).
source tests/common/script_helpers.tcl
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog tests/data/verilog/hier_registered_osu018.v
create_clock clk -period 0.3 -name clk

proc timed {script} { uplevel 1 [list output_without_direction_warnings $script $script] }
# The worst path as the report lists it: its pins with their delays, the required time and the slack.
proc worst_path {report} {
  regexp {\n1: .*Slack:[^\n]*} $report path
  return $path
}
set first [worst_path [timed {report_timing -corner 0 -longest}]]
set tns [get_TNS -longest]
foreach script {
  {report_timing -corner 0 -longest}
  {report_timing -corner 0 -shortest}
  {report_timing -corner 0 -shortest}
  {compute_delay -corner 0 -longest; compute_slack -corner 0 -longest -backannotate}
} {
  timed $script
}
expect_equal "setup TNS timed again" [get_TNS -longest] $tns
expect_equal "setup path timed again" [worst_path [timed {report_timing -corner 0 -longest}]] $first
timed {eco_insert_buffer BUFX2 -from logic_block/g3/Y}
timed {report_timing -corner 0 -longest}
timed {report_timing -corner 0 -shortest}

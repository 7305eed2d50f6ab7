# The total negative slack counts each timing endpoint once, with its worse slack: a flip-flop
# fed by a chain of gates, a flip-flop fed by an input, and an output port, each reached through
# several pins. The figure is OpenSTA's report_tns of the same netlist, library and constraints
# (tests/data/opensta/tns_chain_report_tns.txt) and the sum of the three endpoints' own slacks;
# after incremental updates it is the figure of a fresh full run.
source tests/common/script_helpers.tcl
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog tests/data/osu/tns_chain/tns_chain.v
source tests/data/osu/tns_chain/tns_chain.constraints.tcl
report_timing -corner 0 -longest -backannotate

# The endpoints' slacks summed, for whatever constraints stand.
proc endpoint_sum {} {
  set sum 0.0
  foreach pin {f0/D f1/D y} {
    set slack [get_pin_slack tns_chain/$pin -longest -min]
    if {$slack < 0} { set sum [expr {$sum + $slack}] }
  }
  return $sum
}

regexp -line {^tns (\S+)$} [read_text tests/data/opensta/tns_chain_report_tns.txt] -> reference
set tns [get_TNS]
expect_near "TNS against OpenSTA" $tns $reference [expr {1e-4 * abs($reference)}]
expect_near "TNS against the endpoints' slacks" $tns [endpoint_sum] 1e-6
# Every pin of the path to y has y's slack; none but y counts.
expect_equal "slack of a gate on the path" [get_pin_slack tns_chain/u4/Y -longest -min] \
  [get_pin_slack tns_chain/y -longest -min]
foreach command {{report_TNS -longest} report_total_negative_slack} {
  if {![regexp {INFO: Total Negative Slack \(longest\):  (\S+)} [output_of $command] -> printed]} {
    error "$command printed no setup TNS"
  }
  expect_near "$command" $printed $tns 1e-6
}

# A heavier load on y (the delay update) and a looser output delay (the required-time update),
# timed incrementally, then against a full run of the same constraints.
foreach change {
  {set_load 0.05 -pin_load [get_ports y]}
  {set_output_delay 0.1 -clock clk [get_ports y]}
} {
  set before [get_TNS]
  eval $change
  compute_delay -corner 0 -longest -incremental
  compute_slack -corner 0 -longest -backannotate -incremental
  set incremental [get_TNS]
  if {$incremental == $before} { error "$change: the TNS did not move ($before)" }
  expect_near "$change: TNS against the endpoints' slacks" $incremental [endpoint_sum] 1e-6
  report_timing -corner 0 -longest -backannotate
  expect_equal "$change: incremental TNS against a full run" $incremental [get_TNS]
}

# The hold analysis: every endpoint met here, as for OpenSTA.
report_timing -corner 0 -shortest -backannotate
expect_equal "hold TNS" [get_TNS -shortest] 0.000000

# A library in ps and fF: the user's period, delays, transitions and loads are read in its units,
# the reports print ns and pF and say so once, before their first figure. Read in the units the
# report names, the worst path's required time, arrival, slack and output load are OpenSTA's on
# the same design, library and constraints (below). A library in ns and pF needs no such line.
#
# OpenSTA 2.0.17 on a copy of c17_Late.lib (s27_Late.lib) with every output pin's capacitance set
# to 0 (this program's net load counts the receivers only), ideal wires, propagated clock:
#   create_clock -period 1 -name clk_net [get_ports clk_net]
#   set_input_delay 0 -clock clk_net [get_ports {G0 G1 G2 G3 reset_net}]
#   set_input_transition 5 [get_ports {G0 G1 G2 G3 reset_net}]
#   set_output_delay 0 -clock clk_net [get_ports G17]
#   set_load -pin_load 4 [get_ports G17]
#   set_propagated_clock [all_clocks]; report_checks -digits 4 -fields {cap slew}
# gives, in ps and fF: data required time 1.0000, data arrival time 419.7931, slack -418.7931,
# 4.0000 on inst_12/ZN.
source tests/common/script_helpers.tcl
load_lib {{tests/data/tau2015/c17_Late.lib}}
load_verilog tests/data/tau2015/s27.v
create_clock clk_net -period 1 -name clk_net
foreach port {G0 G1 G2 G3 reset_net} {
  set_input_delay 0 -clock clk_net [get_ports $port]
  foreach edge {-rise -fall} {
    foreach side {-min -max} { set_input_transition 5 $side $edge [get_ports $port] }
  }
}
set_output_delay 0 -clock clk_net [get_ports G17]
set_load 4 -max -pin_load [get_ports G17]
set_load 4 -min -pin_load [get_ports G17]

proc figure {text pattern} {
  if {![regexp -line $pattern $text -> value]} { error "no line $pattern in:\n$text" }
  return $value
}
# The number of ps (fF) in the unit a units line names; without one the figures would be in the
# library's own units, ps and fF here.
proc scale {text kind} {
  set units [regexp -inline -line {^INFO: Times in (\w+), Capacitances in (\w+) \(Library Units: (\w+), (\w+)\)\.$} $text]
  if {$units eq ""} { return 1.0 }
  set unit [lindex $units [expr {$kind eq "time" ? 1 : 2}]]
  return [dict get {ps 1.0 ns 1000.0 us 1e6 fF 1.0 pF 1000.0 nF 1e6} $unit]
}
proc near {what got want} {
  if {abs($got - $want) > 0.001} { error "$what: $got, OpenSTA $want" }
}

set report [output_of {report_timing -corner 0 -longest -backannotate}]
# One units line, before the first figure, naming the library's own units too.
expect_equal "units lines" [regexp -all -line {^INFO: Times in } $report] 1
expect_in $report "INFO: Times in ns, Capacitances in pF (Library Units: 1ps, 1fF).\n"
if {[string first "INFO: Times in" $report] > [string first "Dumping Longest Path" $report]} {
  error "the units line comes after the figures:\n$report"
}
set t [scale $report time]
set c [scale $report cap]
near "required time (ps)" [expr {$t * [figure $report {^Data required arrival time: (\S+)$}]}] 1.0
near "arrival time (ps)" [expr {$t * [figure $report {^Data arrival time: (\S+)$}]}] 419.7931
near "slack (ps)" [expr {$t * [figure $report {^Slack: \(VIOLATED\)\s+(\S+)$}]}] -418.7931
near "load of inst_12/ZN (fF)" [expr {$c * [figure $report {inst_12/ZN \(INV_X1\) .*\(Load: (\S+)\)}]}] 4.0

# Each report that prints figures says so; report_timing's own inner slack run adds no second line.
foreach command {
  {report_total_negative_slack -longest}
  report_clocks
  {report_top_longest_slack_paths -paths 2}
  {report_longest_path_to s27/G17}
  {list_component_output_gatepin_slack s27/inst_12/ZN -longest}
  {report_global_slack -max}
} {
  set out [output_of $command]
  expect_equal "units lines of $command" [regexp -all -line {^INFO: Times in ns, Capacitances in pF \(Library Units: 1ps, 1fF\)\.$} $out] 1
}
# A refusal prints its ERROR line alone.
set out [output_of {catch {report_longest_path_to s27/nosuch}}]
expect_equal "units lines of a refusal" [regexp -all {Times in} $out] 0

# A library in the tables' own units: no units line.
clear_design_data -lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog examples/adder_osu018.v
set out [output_of {report_timing -corner 0 -longest -backannotate}]
expect_equal "units lines in ns and pF" [regexp -all {Times in} $out] 0
puts "done"

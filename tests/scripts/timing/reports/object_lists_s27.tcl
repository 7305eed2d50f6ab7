# Object queries given lists, as SDC files write them ("get_ports {G0 G1}", "[get_ports [list
# G0 G1]]"): every element is a pattern, so a constraint on the list is the constraint on each
# of its ports; and a pattern or an object list that names nothing is said, never passed over.
source tests/common/script_helpers.tcl
load_lib {{tests/data/tau2015/c17_Early.lib}}
load_verilog tests/data/tau2015/s27.v

set each [concat [get_ports G0] [get_ports G1] [get_ports G2] [get_ports G3]]
expect_equal "the four inputs" [llength $each] 4
foreach query {{get_ports {G0 G1 G2 G3}} {get_ports [list G0 G1 G2 G3]} {get_ports {G0 G1} G2 {G3}}
               {get_ports -exact {G0 G1 G2 G3}} {get_ports {G0 G1 G2} -quiet G3}} {
  expect_equal $query [eval $query] $each
}
expect_equal "list of globs" [get_ports {G1? clk*}] [concat [get_ports G1?] [get_ports clk*]]
set pins [concat [get_pins inst_16/D] [get_pins inst_1/A*]]
expect_equal "pin list" [get_pins {inst_16/D inst_1/A*}] $pins
expect_equal "pin list" [get_pins [list inst_16/D inst_1/A*]] $pins

# A pattern that matches nothing is named (not with -quiet), and the list built without it.
set log [output_of {set some [get_ports {G0 nosuch G1}]}]
expect_in $log "WARNING: get_ports: no port matches nosuch."
expect_equal "without the unknown" $some [concat [get_ports G0] [get_ports G1]]
expect_in [output_of {get_pins {inst_16/D nosuch/A}}] "WARNING: get_pins: no pin matches nosuch/A."
set log [output_of {get_ports -quiet nosuch}]
if {[string first WARNING $log] >= 0} { error "-quiet still warned: $log" }
# A -filter expression selects nothing: the answer is every port or pin the patterns match, and
# the query says the expression was not applied (it answered the outputs too, unseen). Only the
# ports' direction is a filter that is applied.
expect_equal "the inputs" [get_ports -filter "direction==in" G*] [get_ports -inputs G*]
foreach {query objects} {{get_ports -filter "is_clock==false" G*} {get_ports G*}
                         {get_pins -filter {direction==output} inst_1/*} {get_pins inst_1/*}} {
  set log [output_of "set answer \[$query\]"]
  expect_in $log "WARNING: [lindex $query 0]: -filter is not supported; the expression \"[lindex $query 2]\" is not applied"
  expect_equal $query $answer [eval $objects]
}

create_clock clk_net -period 1000 -name clk
# A constraint on an empty list constrains nothing, and says so.
foreach command {{set_input_delay 10 -clock clk} {set_output_delay 10 -clock clk} {set_input_transition 5}
                 {set_load 4 -pin_load} {set_delay_uncertainty 5}} {
  expect_in [output_of [concat $command {[get_ports -quiet nosuch]}]] \
    "WARNING: [lindex $command 0]: the object list is empty, nothing constrained."
}
expect_in [output_of {set_false_path -from [get_ports -quiet nosuch] -to [get_ports G17]}] \
  "WARNING: set_false_path: the -from list is empty, nothing constrained."
if {[string first "False Paths Request" [output_of list_false_path_gatepins]] >= 0} {
  error "a false path was set from an empty list"
}

# The hold slack at inst_16/D with the inputs constrained by one list and port by port, each in
# a fresh run (OpenSTA: -230.3 ps); before lists were read, the list form constrained nothing.
proc hold_slack {constraint} {
  set tmp $::env(TALVO_TEST_TMP)
  set f [open $tmp/hold.tcl w]
  puts $f "load_lib {{tests/data/tau2015/c17_Early.lib}}\nload_verilog tests/data/tau2015/s27.v"
  puts $f "create_clock clk_net -period 1000 -name clk\n$constraint"
  puts $f "report_timing -corner 0 -shortest -backannotate\nputs \"SLACK \[get_pin_slack s27/inst_16/D -shortest -min\]\""
  close $f
  set log [exec [talvo_binary] -no_gui -qamode -f $tmp/hold.tcl < /dev/null 2>@1]
  if {![regexp {SLACK (\S+)} $log -> slack]} { error "no slack in:\n$log" }
  return $slack
}
set list [hold_slack {set_input_delay 0 -clock clk [get_ports {G0 G1 G2 G3}]}]
set single [hold_slack {foreach p {G0 G1 G2 G3} { set_input_delay 0 -clock clk [get_ports $p] }}]
expect_equal "hold slack at inst_16/D, list against port by port" $list $single
if {abs($single + 0.2303) > 0.0005} { error "hold slack at inst_16/D: $single ns" }

# Bus bits written without braces, as SDC files often have them ("[get_ports a[1]]", "a[*]"): Tcl
# takes "[1]" for a command, which answers with its own text, so that the query names the bit
# instead of the script stopping at an unknown command "1".
source tests/common/script_helpers.tcl
load_lib {{tests/data/tau2015/c17_Early.lib}}
load_verilog tests/data/verilog/hier_bus_ports.v

expect_equal "one bit" [get_ports a[1]] [get_ports {a[1]}]
expect_equal "one bit found" [llength [get_ports a[1]]] 1
expect_equal "every bit" [get_ports a[*]] [get_ports {a[*]}]
expect_equal "every bit found" [llength [get_ports a[*]]] 2
expect_equal "a bit alone" [0] {[0]}
create_clock -name vclk -period 100
set log [output_of {set_input_delay 7 -clock vclk [get_ports a[0]]}]
if {[string first WARNING $log] >= 0} { error "the bit was not constrained: $log" }
# The bit's constraint record is listed under the name the constraint took.
expect_in [output_of {list_gatepin_constraints {top/a[0]} -longest}] "Gatepin: top/a|0"
# The pin getters take the bit by the same name.
set_output_delay 0 -clock vclk [get_ports z]
output_of {report_timing -corner 0 -longest -backannotate}
expect_equal "a bit's slack" [get_pin_slack {top/a[0]} -longest -min] [get_pin_slack top/a|0 -longest -min]
expect_equal "a bit's arrival" [get_pin_AT {top/a[0]} -longest -rise] [get_pin_AT top/a|0 -longest -rise]
# So do the path reports.
foreach side {-longest -shortest} {
  expect_equal "a bit's path $side" \
    [without_cpu_times [output_of "report_timing -corner 0 $side -backannotate -to {top/a\[0\]}"]] \
    [without_cpu_times [output_of "report_timing -corner 0 $side -backannotate -to top/a|0"]]
}
# Any other unknown name is still refused.
expect_equal "unknown answer" [catch {no_such_command_here} answer] 1
expect_equal "unknown" $answer {invalid command name "no_such_command_here"}
expect_equal "a number and more" [catch {2x} answer] 1
expect_equal "not a bit" $answer {invalid command name "2x"}
puts "bus bits: ok"

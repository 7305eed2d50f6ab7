# The TAU 2015 s1494 constraints sourced from the contest's SDC file as it is: create_clock with
# its source last, every object list before the trailing "-clock", set_input_transition with a
# clock, set_load with its value after "-pin_load", negative output delays. Every endpoint's setup
# and hold slack is then OpenSTA's on the same SDC file: run here when sta is on the PATH (on
# copies of the libraries whose output pins have no capacitance, this program's load model),
# else the figures it gave that way (tests/data/opensta/s1494_sdc_endpoints.txt).
source tests/common/script_helpers.tcl
source tests/common/opensta_endpoints.tcl
set data tests/data/tau2015
load_lib [list [list $data/c17_Late.lib] [list $data/c17_Early.lib]]
load_verilog $data/s1494.v
source $data/s1494.sdc

# The clock's source is the port get_ports named, a primary input.
set clocks [output_of report_clocks]
expect_in $clocks "Name: blif_clk_net"
expect_in $clocks "Source: s1494/blif_clk_net"
expect_in $clocks "Type: User-Defined Clock."

report_timing -corner 0 -longest -backannotate
report_timing -corner 1 -shortest -backannotate

expect_opensta_endpoints s1494 [opensta_endpoints s1494 $data/s1494.v $data/s1494.sdc \
  tests/data/opensta/s1494_sdc_endpoints.txt] 25

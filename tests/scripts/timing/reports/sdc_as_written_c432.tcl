# The TAU 2015 combinational c432 timed from the contest's SDC file as it is: its only clock is
# virtual ("create_clock -period 100 -name virtual_clock", no source), the input delays name no
# clock and the output delays are relative to the virtual one (negative for hold). Every
# endpoint's setup and hold slack is then OpenSTA's on the same file: live when sta is on the
# PATH, else the figures it gave (tests/data/opensta/c432_sdc_endpoints.txt).
source tests/common/script_helpers.tcl
source tests/common/opensta_endpoints.tcl
set data tests/data/tau2015
load_lib [list [list $data/c17_Late.lib] [list $data/c17_Early.lib]]
load_verilog $data/c432.v

# A clock without a source needs a name to be known by; a source list that matched nothing is
# no virtual clock.
refused {create_clock -period 100}
refused {create_clock -period 100 -name nothing [get_ports -quiet no_such_port]}
source $data/c432.sdc
refused {create_clock -period 50 -name virtual_clock}
set clocks [output_of report_clocks]
expect_in $clocks "Name: virtual_clock"
expect_in $clocks "Period: 0.1000000"
expect_in $clocks "Type: Virtual Clock."

report_timing -corner 0 -longest -backannotate
report_timing -corner 1 -shortest -backannotate

expect_opensta_endpoints c432 [opensta_endpoints c432 $data/c432.v $data/c432.sdc \
  tests/data/opensta/c432_sdc_endpoints.txt] 7

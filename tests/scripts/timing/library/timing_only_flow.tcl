# A netlist timed with its Liberty library alone, without LEF: the load says nothing of placement
# sites, the timing is that of the same netlist loaded with its LEF, and the steps that place
# cells refuse, the floorplan saying that there is no site.
source tests/common/script_helpers.tcl
proc timing_figures {} {
  create_clock clk_net -period 50 -name clk
  set_input_delay 20 -clock clk [get_ports {G0 G1 G2 G3}]
  set_output_delay 20 -clock clk -max [get_ports G17]
  report_timing -corner 0 -longest -backannotate
  list [get_TNS -longest] [get_pin_slack s27/G17 -longest -min] [get_pin_slack s27/G17 -longest -max]
}
load_lib {{tests/data/tau2015/c17_Late.lib}}
set said [output_of {load_verilog tests/data/tau2015/s27.v}]
if {[regexp -nocase -line {^(ERROR|WARNING).*site.*$} $said line]} { error "the load said \"$line\"" }
set alone [timing_figures]

# The first ERROR line of the floorplan is the reason a script gets.
set why [refused {initialise_floorplan -utilisation 40 -aspectratio 1}]
if {![string match -nocase "ERROR:*site*" $why]} { error "the floorplan refused with \"$why\"" }
refused io_place
refused {global_place -solver 2 -gradient 3}
refused {legalise_components -order 0 -blockagesmethod 0}

clear_design_data -lef
clear_lib_data
load_lef {tests/data/nangate45/NangateOpenCellLibrary.tech.lef tests/data/nangate45/NangateOpenCellLibrary.macro.mod.lef}
load_lib {{tests/data/tau2015/c17_Late.lib}}
load_verilog tests/data/tau2015/s27.v
expect_equal "timing with the LEF against the library alone" [timing_figures] $alone
initialise_floorplan -utilisation 40 -aspectratio 1

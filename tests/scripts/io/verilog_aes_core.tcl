# A real design: the TAU 2015 aes_core netlist (22,938 cells) on the Nangate 45 nm library.
# It is kept compressed; the script unpacks it into its scratch directory.
set in [open tests/data/tau2015/aes_core.v.gz rb]
set netlist $env(TALVO_TEST_TMP)/aes_core.v
set out [open $netlist wb]
puts -nonewline $out [zlib gunzip [read $in]]
close $in
close $out
load_lef {tests/data/nangate45/NangateOpenCellLibrary.tech.lef tests/data/nangate45/NangateOpenCellLibrary.macro.mod.lef}
load_verilog $netlist
report_design
list_component aes_core/inst_1027
list_gatepin aes_core/inst_1027/SE
report_area
puts "top=[get_current_design]"
clear_design_data
read_verilog $netlist
current_design
exit

# check_design names a dangling component output (VER-02) and an undriven input of a lower
# module (VER-03), never the top module's own ports; a clean design lists nothing.
load_lef {tests/data/nangate45/NangateOpenCellLibrary.tech.lef tests/data/nangate45/NangateOpenCellLibrary.macro.mod.lef}
load_verilog tests/data/connectivity/check_design.v
check_design
list_gatepin_connections -predecessors sub/spare
list_stored_gatepin_connections -successors top/g2/ZN
clear_design_data
puts "--- clean design ---"
load_verilog tests/data/verilog/hier.v
check_design
exit

# A real design: the TAU 2015 aes_core netlist on the Nangate 45 nm library, read from the
# shared data directory beside the repository.
set data ""
foreach d {../shared/data ../../shared/data} {
  if {[file exists $d/tau2015/aes_core/aes_core.v]} { set data $d; break }
}
if {$data eq ""} { error "shared data directory not found" }
load_lef {tests/data/nangate45/NangateOpenCellLibrary.tech.lef tests/data/nangate45/NangateOpenCellLibrary.macro.mod.lef}
load_verilog $data/tau2015/aes_core/aes_core.v
report_design
list_component aes_core/inst_1027
list_gatepin aes_core/inst_1027/SE
report_area
puts "top=[get_current_design]"
clear_design_data
read_verilog $data/tau2015/aes_core/aes_core.v
current_design
exit

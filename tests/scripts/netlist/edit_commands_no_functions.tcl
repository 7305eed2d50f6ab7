# A timing library without cell functions offers no voters, no buffers to remove and no
# interchangeable cells: the edits that need them refuse, say that the library gives the cells no
# function, and the netlist stays as it was.
source tests/common/script_helpers.tcl
proc refused {script} {
  if {![catch {uplevel 1 $script} message]} { error "accepted: $script" }
  if {$message ne ""} { puts $message }
}
proc netlist {} { return [output_of list_gatepins] }
load_lef {tests/data/nangate45/NangateOpenCellLibrary.tech.lef tests/data/nangate45/NangateOpenCellLibrary.macro.mod.lef}
load_lib {{tests/data/tau2015/c17_Early.lib}}
load_verilog tests/data/tau2015/c17.v
eco_insert_buffer BUF_X1 -from c17/inst_1/ZN
set before [netlist]
refused {remove_buffer c17/Vuruzavuvudar_BUF_ALLF_0}
refused {eco_tmr_component c17/inst_1}
refused {eco_upsize_component c17/inst_1}
refused {eco_downsize_component c17/inst_1}
refused {eco_set_component_libcell_type -component c17/inst_1 -type NAND2_X2 -overlapsmethod 0}
if {[netlist] ne $before} { error "a refused edit changed the netlist" }

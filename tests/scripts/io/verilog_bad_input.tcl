# Bad netlists fail with their syntax line and a Tcl error; the design of another flow step
# stays as it was, the failed step stays empty and takes a correct netlist afterwards.
load_lef {tests/data/nangate45/NangateOpenCellLibrary.tech.lef tests/data/nangate45/NangateOpenCellLibrary.macro.mod.lef}
set_flowstep 1
load_verilog tests/data/tau2015/s27.v
set_flowstep 0
foreach f [lsort [glob tests/data/verilog/bad/*.v]] {
  if {![catch {load_verilog $f}]} { error "$f loaded" }
  if {![catch {report_design}]} { error "step 0 holds a design after $f" }
}
set_flowstep 1
report_design
list_component s27/inst_14
set_flowstep 0
load_verilog tests/data/tau2015/c17.v
current_design
exit

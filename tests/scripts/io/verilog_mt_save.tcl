# A hierarchical netlist read on several threads, written back and read again.
load_lef {tests/data/nangate45/NangateOpenCellLibrary.tech.lef tests/data/nangate45/NangateOpenCellLibrary.macro.mod.lef}
set_maxthreads 4
load_verilog_MT tests/data/verilog/hier.v
save_verilog $env(TALVO_TEST_TMP)/hier_out.v
clear_design_data
load_verilog $env(TALVO_TEST_TMP)/hier_out.v
report_design
exit

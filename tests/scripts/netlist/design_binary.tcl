# The design snapshot: save, clear and load give the same gatepin listing; bad files and
# wrong moments are refused with an ERROR and a Tcl error, and leave the step empty.
if {![catch {save_design_binary $env(TALVO_TEST_TMP)/none.qelb}]} { error "saved without a library" }
load_lef {tests/data/nangate45/NangateOpenCellLibrary.tech.lef tests/data/nangate45/NangateOpenCellLibrary.macro.mod.lef}
if {![catch {save_design_binary $env(TALVO_TEST_TMP)/none.qelb}]} { error "saved without a design" }
if {![catch {save_design_binary -file}]} { error "a switch taken as the file name" }
load_verilog tests/data/verilog/hier.v
set file $env(TALVO_TEST_TMP)/hier.qelb
save_design_binary $file
log_output_to_file $env(TALVO_TEST_TMP)/before.txt
list_gatepins
close_log_output_file
if {![catch {load_design_binary $file}]} { error "loaded over a netlist" }
clear_design_data
load_design_binary $file
log_output_to_file $env(TALVO_TEST_TMP)/after.txt
list_gatepins
close_log_output_file
set f [open $env(TALVO_TEST_TMP)/before.txt]; set before [read $f]; close $f
set f [open $env(TALVO_TEST_TMP)/after.txt]; set after [read $f]; close $f
if {$before ne $after} { error "list_gatepins differs after the round trip" }
puts "round trip identical"
check_design

# A truncated file.
clear_design_data
set f [open $file rb]; set bytes [read $f]; close $f
set f [open $env(TALVO_TEST_TMP)/cut.qelb wb]; puts -nonewline $f [string range $bytes 0 200]; close $f
if {![catch {load_design_binary $env(TALVO_TEST_TMP)/cut.qelb}]} { error "a truncated file loaded" }
if {![catch {list_gatepins}]} { error "a failed load left a netlist" }
if {![catch {load_design_binary $env(TALVO_TEST_TMP)/missing.qelb}]} { error "a missing file loaded" }
load_design_binary $file
exit

# A netlist timed with a Liberty file that lacks its cells: the components without timing data
# are counted in a WARNING, and when none has any, the timing commands fail instead of reporting
# an empty analysis as a met one.
source tests/common/script_helpers.tcl

# s27 on the Nangate cells (known from their LEF) with the OSU 0.18 um Liberty file: no cell of
# the netlist is in it.
load_lef {tests/data/nangate45/NangateOpenCellLibrary.tech.lef tests/data/nangate45/NangateOpenCellLibrary.macro.mod.lef}
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog tests/data/tau2015/s27.v
create_clock clk_net -period 1000 -name clk
set_input_delay 0 [all_inputs]
set_output_delay 0 [all_outputs]
foreach command {
  {report_timing}
  {report_timing -corner 0 -longest}
  {report_timing -corner 0 -shortest -backannotate}
  {compute_delay -corner 0 -longest}
  {get_TNS}
  {report_TNS -longest}
  {compute_slack -corner 0 -longest}
} {
  refused $command
}
set why [refused {report_timing -corner 0 -longest}]
expect_in $why "all 28 Components"
clear_design_data
clear_lib_data

# The same netlist with a Liberty file of only the first 40 cells of its own library: the WARNING
# counts the components whose cell was left out, and the rest are timed.
set text [read_text tests/data/tau2015/c17_Late.lib]
set cells [regexp -all -inline -indices {\n\s*cell\s*\(\s*([A-Za-z0-9_]+)\s*\)} $text]
set kept {}
foreach {whole name} [lrange $cells 0 79] { lappend kept [string range $text {*}$name] }
set lib $env(TALVO_TEST_TMP)/first_cells.lib
set f [open $lib w]
puts $f "[string range $text 0 [expr {[lindex $cells 80 0] - 1}]]\n\}"
close $f

set missing 0
set all 0
foreach {line cell} [regexp -all -inline -line {^\s*([A-Z][A-Za-z0-9_]*)\s+inst\S*\s*\(} [read_text tests/data/tau2015/s27.v]] {
  incr all
  if {[lsearch -exact $kept $cell] < 0} { incr missing }
}
if {$missing == 0 || $missing == $all} { error "the cut leaves $missing of $all components without timing data" }

load_lib [list [list $lib]]
load_verilog tests/data/tau2015/s27.v
create_clock clk_net -period 1000 -name clk
set_input_delay 0 [all_inputs]
set_output_delay 0 [all_outputs]
set said [output_of {report_timing -corner 0 -longest -backannotate}]
expect_in $said "WARNING: $missing of $all Components have no Timing Data"
get_TNS
# The cell the WARNING names is one of those left out.
if {![regexp {Timing Library \(([A-Za-z0-9_]+), \.\.\.\)} $said -> named] || [lsearch -exact $kept $named] >= 0} {
  error "the WARNING names no cell left out of the library: $said"
}

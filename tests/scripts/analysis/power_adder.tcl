# Leakage and switching power of the EPFL adder on the OSU 0.18 library, the power listings, and
# the refusals of the power commands: each bad use fails with its ERROR line and a Tcl error and
# leaves the tables as they were.
load_lef tests/data/osu/osu018_stdcells.lef
load_lib tests/data/osu/osu018_stdcells.lib

# A step that holds only DEF data has no Verilog netlist to annotate.
set_flowstep 1
load_def tests/data/def/adder_qflow.def
if {![catch {load_saif tests/data/def/adder_qflow.def}]} { error "load_saif read onto a DEF-only step" }
set_flowstep 0

load_verilog examples/adder_osu018.v
# Nothing listed before the tables exist.
if {![catch {list_saif_info}]} { error "list_saif_info without power tables" }
# The leakage total equals another analyser's sum of the cells' cell_leakage_power (48.5685e-9 W).
report_total_leakage_power -corner 1
list_verilog_modules_power_info -significant_digits 3
if {![catch {list_components_power_info -significant_digits}]} { error "digits without a value" }
# Switching needs the loads of a timing run.
if {![catch {report_total_switching_power}]} { error "switching power without loads" }
set_load 0.01 -max -pin_load [all_outputs]
compute_delay -corner 0 -longest
report_total_switching_power
compute_gatepin_switching_power -gatepin adder/_1231_/Y -capacitance 0.01 -switching_activity 0.5 -vdd 1.0
if {![catch {compute_gatepin_switching_power -gatepin adder/nosuch/Y -capacitance 0.01 -switching_activity 0.5 -vdd 1.0}]} {
  error "a missing pin was found"
}
if {![catch {load_saif {/nonexistent/file.saif}}]} { error "an unopenable SAIF file was read" }
clear_power_data
if {![catch {clear_power_data}]} { error "clear_power_data twice" }
# Fresh tables after a clear list zeros.
list_components_power_info -significant_digits 2
exit

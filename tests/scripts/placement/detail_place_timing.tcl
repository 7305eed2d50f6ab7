# Timing-driven detailed placement of the TAU 2015 s27 design: refused before anything moves when
# the design cannot be timed; otherwise the best of its cost (the negative slack summed over every
# constrained pin) is never below the initial one, the total negative slack of the endpoints does
# not get worse here, and the closing report and a later get_TNS give the same TNS.
source tests/common/script_helpers.tcl
load_lef {tests/data/nangate45/NangateOpenCellLibrary.tech.lef tests/data/nangate45/NangateOpenCellLibrary.macro.mod.lef}
load_verilog tests/data/tau2015/s27.v
initialise_floorplan -utilisation 40 -aspectratio 1
io_place
minimise_WL_B2B -solver 2
global_place -solver 2 -gradient 3
legalise_components -order 0 -blockagesmethod 0
set_detail_place_density_bins_constraints -horizontal 2 -vertical 2 -target 1.0
save_def -nets $env(TALVO_TEST_TMP)/before.def
refused {detail_place -optmode 1}
check_placement_is_legal
load_lib {{tests/data/tau2015/c17_Late.lib}}
create_clock clk_net -period 50 -name clk
set_input_delay 20 -clock clk [get_ports {G0 G1 G2 G3}]
set_output_delay 20 -clock clk -max [get_ports G17]
report_timing -corner 0 -longest -backannotate
set before [get_TNS]
puts "before: $before"
set text [output_of {detail_place -optmode 1}]
puts $text
set tns [get_TNS]
puts "after: $tns"
if {$tns < $before} { error "the TNS got worse: $before -> $tns" }
regexp {REPORT: Initial All-Pin Negative Slack \(Longest\): (\S+)} $text -> initialcost
regexp {Best All-Pin Negative Slack Achieved = (\S+)} $text -> bestcost
if {$bestcost < $initialcost} { error "the cost got worse: $initialcost -> $bestcost" }
regexp {INFO: Total Negative Slack \(longest\):  (\S+)} $text -> closing
if {abs($closing - $tns) > 1e-6} { error "the closing TNS $closing, get_TNS $tns" }
if {![check_placement_is_legal]} { error "the placement is illegal after the run" }
# The checker apart from the program finds the result legal and every cell of the start placed.
save_def -nets $env(TALVO_TEST_TMP)/after.def
# The checker reads one LEF: the site of the technology file and the macros together.
set lef [open $env(TALVO_TEST_TMP)/nangate.lef w]
foreach part {tech macro.mod} {
  set f [open tests/data/nangate45/NangateOpenCellLibrary.$part.lef]
  puts $lef [regsub {END LIBRARY\s*$} [read $f] {}]
  close $f
}
puts $lef "END LIBRARY"
close $lef
set check [exec python3 tests/tools/check_legal_placement.py --lef $env(TALVO_TEST_TMP)/nangate.lef \
               $env(TALVO_TEST_TMP)/after.def \
               --reference $env(TALVO_TEST_TMP)/before.def]
puts $check
if {![string match "*violations: 0*" $check]} { error "checker: $check" }

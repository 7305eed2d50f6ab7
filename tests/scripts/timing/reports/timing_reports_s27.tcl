# The timing reports of the TAU 2015 s27 design through the console after a setup analysis: the
# top-N reports, endpoints, global slack, pin queries, timing state commands, the histogram data
# file and the exports.
source tests/common/script_helpers.tcl
load_lib {{tests/data/tau2015/c17_Late.lib}}
load_verilog tests/data/tau2015/s27.v
create_clock clk_net -period 1000 -name clk
set_input_delay 100 -clock clk [get_ports {G0 G1 G2 G3}]
set_output_delay 50 -clock clk [get_ports G17]
refused {report_top_longest_slack_paths -paths 10}
report_timing -corner 0 -longest -backannotate

# Ten asked for, four constrained endpoints found; the switch must come first; no negative count.
report_top_longest_slack_paths -paths 10
report_top_longest_slack_paths_components -paths 1
report_top_longest_delay_paths -paths 2
refused {report_top_longest_slack_paths 10 -paths}
refused {report_top_longest_slack_paths -paths -3}
refused {report_top_shortest_slack_paths -paths 10}
list_timing_endpoints
list_timing_startpoints

# Pin queries: a value as the result, nothing printed.
set slack [get_pin_slack s27/G17 -longest -min]
set rise [get_pin_slack s27/G17 -longest -rise]
set fall [get_pin_slack s27/G17 -longest -fall]
if {$slack != ($rise < $fall ? $rise : $fall)} { error "get_pin_slack -min $slack is not the smaller of $rise and $fall" }
if {[get_pin_capacitance s27/G17 -longest -max] != [get_pin_capacitance s27/G17 -longest -min]} {
  error "the total load answers -max and -min"
}
puts "TNS [get_TNS]"
refused {get_pin_slack s27/G17 -longest}
# The hold table holds no analysis: its initial arrival.
if {[get_pin_AT s27/G17 -shortest -rise] != 0} { error "hold arrival without a hold analysis" }
refused {get_pin_slack s27/nosuch -longest -min}
refused {get_TNS -shortest}
report_TNS -longest
list_component_output_gatepin_slack s27/inst_14/QN -longest
list_component_output_gatepin_delay s27/inst_14/QN -longest
refused {list_component_output_gatepin_delay s27/inst_14/QN}
check_output_gatepin_RAT_longest s27/inst_14/QN

report_global_slack -rise -max {s27/G17 s27/G17 s27/inst_14/D}
refused {report_global_slack -max {s27/G17 s27/nosuch}}

# Histogram of the setup slacks: the data file, the script, the family emptied again.
set_tempoutputdirectory $env(TALVO_TEST_TMP)/out
create_histogram_top_longest_slack_paths -paths_number 10 -bins_number 2
refused {create_histogram_top_longest_slack_paths -paths_number -1}
refused {create_histogram_top_longest_slack_paths -paths_number 10 -bins_number 2 -bins_range 1.0}
set data [open $env(TALVO_TEST_TMP)/out/toppaths.tmp]
puts "histogram [read $data]"
close $data

save_sdf $env(TALVO_TEST_TMP)/s27.sdf -corner 0 -longest
refused {save_sdf -corner 0 $env(TALVO_TEST_TMP)/s27.sdf -longest}
refused {save_sdf $env(TALVO_TEST_TMP)/s27.sdf -corner 5 -longest}
refused {save_sdf $env(TALVO_TEST_TMP)/s27.sdf -longest -corner}
save_gatepin_slews -filename $env(TALVO_TEST_TMP)/slews.tcl
refused {save_gatepin_slews -filename $env(TALVO_TEST_TMP)/slews.tcl -longest -shortest}
set slews [open $env(TALVO_TEST_TMP)/slews.tcl]
foreach line [split [read $slews] \n] {
  if {[string match "set_annotated_transition -rise * G17" $line]} { puts "slew line: $line" }
}
close $slews

# Timing state: levels, queues and tables by command.
extract_levels -ffname DFF -longest
report_top_longest_levels_paths 6
refused {extract_levels -longest -ffname DFF}
list_incremental_update_queue -longest
clear_incremental_update_queue -longest
list_gatepins_isconstrained_flag -longest
clear_timing_data -longest
clear_timing_data -longest
clear_levelisation_data
clear_levelisation_data
list_timing_endpoints

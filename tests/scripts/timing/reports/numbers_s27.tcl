# Counts and values of the report commands that are no numbers, not finite or do not fit: each
# is refused (they were read as 0, or wrapped), and a good one still works after them.
source tests/common/script_helpers.tcl
load_lib {{tests/data/tau2015/c17_Late.lib}}
load_verilog tests/data/tau2015/s27.v
create_clock clk_net -period 1000 -name clk
set_input_delay 100 -clock clk [get_ports {G0 G1 G2 G3}]
set_output_delay 50 -clock clk [get_ports G17]
report_timing -corner 0 -longest -backannotate
foreach command {
  {report_top_longest_slack_paths -paths abc}
  {report_top_longest_delay_paths -paths 1.5}
  {report_top_longest_delay_paths -paths inf}
  {report_top_longest_delay_paths -paths 18446744073709551615}
  {report_top_longest_levels_paths 1e400}
  {create_histogram_top_longest_slack_paths -paths_number abc -bins_number 2}
  {create_histogram_top_longest_slack_paths -paths_number 10 -bins_number nan}
  {create_histogram_top_longest_slack_paths -paths_number 10 -bins_range inf}
  {set_delay_uncertainty nan {s27/G17}}
  {set_timing_derate inf -net_delay}
} {
  refused $command
}
report_top_longest_slack_paths -paths 2

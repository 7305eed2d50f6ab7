# Cones, path searches, gate-to-gate tracing and path-based analysis on the TAU 2015 s27 design from the console.
source tests/common/script_helpers.tcl
load_lib {{tests/data/tau2015/c17_Late.lib}}
load_verilog tests/data/tau2015/s27.v
refused {get_paths -from s27/G0 -to s27/inst_14/D -corner 0 -longest -mode fast}
create_clock clk_net -period 1000 -name clk
set_input_delay 100 -clock clk [get_ports {G0 G1 G2 G3}]
set_output_delay 50 -clock clk -max [get_ports G17]
report_timing -corner 0 -longest -backannotate
set cone [get_backward_logic_cone s27/G17 -longest -sortbylevel]
puts "cone of G17: [llength $cone] gatepins"
if {[lindex $cone end] ne "s27/G17"} { error "the output is not the deepest gatepin of its cone" }
puts "components: [get_forward_logic_cone s27/G0 -longest -components]"
set exhaustive [get_paths -from s27/G0 -to s27/inst_15/D -corner 0 -longest -mode exhaustive]
set fast [get_paths -from s27/G0 -to s27/inst_15/D -corner 0 -longest -mode fast]
if {[lsort $exhaustive] ne [lsort $fast]} { error "the searches differ" }
puts "paths G0 -> inst_15/D: [llength $exhaustive]"
if {[llength $exhaustive] == 0} { error "no path" }
# The worst timed path to G17 has the graph-based slack of G17.
set pba [get_timing_paths -longest -corner 0 -mode blcall -to s27/G17]
puts "timed paths to G17: [llength $pba]"
report_from_gatepin_to_gatepin_path -from s27/G0 -to s27/inst_15/D -corner 0 -longest
report_ff_type DFFR_X2 -corner 0
refused {get_timing_paths -longest -corner 0 -mode exhaustive -from s27/inst_9/ZN -to s27/G17}
refused {get_backward_logic_cone_levelised s27/G17 -longest}

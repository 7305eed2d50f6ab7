# Edge delays of an event graph measured on the netlist: the handshake req/ack whose ack is a
# chain of three buffers of req gets the chain's delays (0.211251 rise and 0.233580 fall, the
# figures an independent static timer gives for this netlist and library); annotating again
# changes nothing; the reset, the hand-set bindings and paths, the environment edge, and the
# refusals.
source tests/common/script_helpers.tcl
proc label {from to} {
  set text [output_of [list list_eventgraph_edge $from $to]]
  if {![regexp {Label: \(([-0-9.]+) - ([0-9]+)p\)} $text all delay tokens]} { error "no label: $text" }
  return $delay
}

set dir $env(TALVO_TEST_TMP)
refused {async_calculate_all_eventgraph_edge_delays -corner 0 -longest}
refused {clear_eventgraph_annotation -some}
set f [open $dir/hs.g w]
puts $f ".inputs req\n.outputs ack\n.graph\nreq+ ack+\nack+ req-\nreq- ack-\nack- req+\n.marking {<ack-,req+>}\n.end"
close $f
set f [open $dir/hs.v w]
puts $f "module hs (req, ack);\n  input req;\n  output ack;\n  wire n1, n2;\n  BUFX2 u1 (.A(req), .Y(n1));\n  BUFX2 u2 (.A(n1), .Y(n2));\n  BUFX2 u3 (.A(n2), .Y(ack));\nendmodule"
close $f
load_lef {tests/data/osu/osu018_stdcells.lef}
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog $dir/hs.v
load_g $dir/hs.g

# Incremental cyclic slews need the slews first; a listed gatepin must exist by its key.
refused {eco_compute_cyclic_slews -corner 0 -longest {hs/u2/A}}
refused {eco_compute_cyclic_slews -corner 0 -longest {hs/nosuch}}
refused {eco_compute_cyclic_slews -corner 0 -longest {}}
compute_cyclic_slews -corner 0 -longest
eco_compute_cyclic_slews -corner 0 -longest {hs/u2/A hs/u3/A}
refused {eco_compute_cyclic_slews -corner 1 -longest {hs/u2/A}}
refused {list_gatepin_clockdomains -x}
refused {list_gatepin_clockdomains hs/nosuch}
if {[string first "Number of Launch Clocks: 0" [output_of {list_gatepin_clockdomains hs/u2/A}]] < 0} { error "domains" }
list_gatepins_clockdomains
clear_asynchronous_clocks
refused {clear_asynchronous_clocks now}

refused {async_calculate_all_eventgraph_edge_delays -corner 0 -shortest}
refused {async_calculate_all_eventgraph_edge_delays -corner 0 -file}
report_timing -async -corner 0 -longest
expect_near "req+ -> ack+" [label req+ ack+] 0.211251 0.0021
expect_near "req- -> ack-" [label req- ack-] 0.233580 0.0023
expect_near "ack+ -> req-" [label ack+ req-] 0 0
if {[string first "Computed Event Graph Period: p = 0.44483" [output_of {report_critical_cycle_period}]] < 0} {
  error "period"
}

# Annotating again (the bindings are matched again) keeps every delay; the paths go to a file.
async_calculate_all_eventgraph_edge_delays -corner 0 -longest -file $dir/paths.txt
expect_near "again" [label req+ ack+] 0.211251 0.0021
set f [open $dir/paths.txt]; set text [read $f]; close $f
if {[string first "Edge req+ -> ack+" $text] < 0 || [string first "hs/u2/Y" $text] < 0} { error "path file: $text" }

# After a full timing analysis the cyclic slews are gone: refused with the state.
compute_delay -corner 0 -longest
refused {async_calculate_all_eventgraph_edge_delays -corner 0 -longest}

# The reset keeps the bindings: the named path annotates the edge of its two events.
clear_eventgraph_annotation
expect_near "cleared" [label req+ ack+] 0 0
set path {hs/u1/A hs/u1/Y hs/u2/A hs/u2/Y hs/u3/A hs/u3/Y}
async_set_eventgraph_edge_path -path $path -rise -longest -corner 0
if {[label req+ ack+] <= 0} { error "named path gave no delay" }
refused {async_set_eventgraph_edge_path -path {hs/u1/A hs/nosuch} -rise -longest -corner 0}
refused {async_set_eventgraph_edge_path -path $path -rise -fall -corner 0}
# A falling launch annotates the edge of the falling events.
async_set_eventgraph_edge_path -path $path -fall -longest -corner 0
if {[label req- ack-] <= 0} { error "falling named path gave no delay" }

# -all drops the bindings; bound again by hand, one event per pin.
clear_eventgraph_annotation -all
refused {async_set_eventgraph_edge_path -path $path -rise -longest -corner 0}
refused {async_set_eventgraph_node_gatepin -transition nosuch+ -gatepin hs/u1/A -rise -longest}
refused {async_set_eventgraph_node_gatepin -transition req+ -gatepin hs/nosuch -rise -longest}
async_set_eventgraph_node_gatepin -transition req+ -gatepin hs/u1/A -rise -longest
async_set_eventgraph_node_gatepin -transition ack+ -gatepin hs/u3/Y -rise -longest
async_set_eventgraph_edge_path -path $path -rise -longest -corner 0
if {[label req+ ack+] <= 0} { error "hand-bound path gave no delay" }
# No falling event is bound now: the debug lines say which events the pins carry.
refused {async_set_eventgraph_edge_path -path $path -fall -corner 0 -debug}

# Environment edges: a new edge with its delay, never a second one.
refused {async_insert_eventgraph_environment_edge_delay -from ack+ -to req- -delay 1.5}
refused {async_insert_eventgraph_environment_edge_delay -from ack+ -delay 1.5 -to env+}
refused {async_insert_eventgraph_environment_edge_delay -from ack+ -to env+ -delay x}
async_insert_eventgraph_environment_edge_delay -from ack+ -to env+ -delay 1.5
expect_near "environment edge" [label ack+ env+] 1.5 0
puts "annotation done"

# Cell edges follow the arcs: an exclusive-or (non-unate) joins both input events to each output
# event, an inverter joins opposite ones, and the rising_edge arc of a flip-flop joins only the
# clock's rise to both output events; its data pin gets events but no edge to the output.
source tests/common/script_helpers.tcl
set dir $env(TALVO_TEST_TMP)
set f [open $dir/arcs.v w]
puts $f "module arcs (a, b, clk, q, y);\n  input a, b, clk;\n  output q, y;\n  wire n;\n  XOR2X1 x (.A(a), .B(b), .Y(n));\n  DFFPOSX1 r (.D(n), .CLK(clk), .Q(q));\n  INVX1 i (.A(n), .Y(y));\nendmodule"
close $f
load_lef {tests/data/osu/osu018_stdcells.lef}
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog $dir/arcs.v
set_eventgraphcyclic 0
extract_eventgraph
foreach edge {
  {arcs#x#A#+ arcs#x#Y#+} {arcs#x#A#- arcs#x#Y#+} {arcs#x#A#+ arcs#x#Y#-} {arcs#x#A#- arcs#x#Y#-}
  {arcs#i#A#+ arcs#i#Y#-} {arcs#i#A#- arcs#i#Y#+}
  {arcs#r#CLK#+ arcs#r#Q#+} {arcs#r#CLK#+ arcs#r#Q#-}
  {arcs#x#Y#+ arcs#r#D#+} {arcs#i#Y#- arcs#y#-} {arcs#r#Q#+ arcs#q#+}
} {
  list_eventgraph_edge {*}$edge
}
foreach edge {
  {arcs#i#A#+ arcs#i#Y#+} {arcs#r#CLK#- arcs#r#Q#+} {arcs#r#CLK#- arcs#r#Q#-} {arcs#r#D#+ arcs#r#Q#+}
  {arcs#x#Y#+ arcs#r#D#-}
} {
  if {![catch {list_eventgraph_edge {*}$edge}]} { error "unexpected edge $edge" }
}
puts "arcs done"

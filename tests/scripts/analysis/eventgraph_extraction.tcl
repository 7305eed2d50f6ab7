# Event graphs extracted from hand-made netlists: the ring of a NAND2 and two inverters (only
# the loop gets events when cyclic), the whole cone with its output when not, the flags and
# their refusals, asynchronous modules, binding a .g graph by port names, and the outside
# unfolding tools run from a directory whose name holds a blank and a ';'.
source tests/common/script_helpers.tcl
proc count {text pattern} { return [llength [regexp -all -inline -- $pattern $text]] }

set dir $env(TALVO_TEST_TMP)
refused {extract_eventgraph}
refused {set_eventgraphcyclic 2}
refused {set_eventgraphcyclic -1}
refused {set_eventgraphcyclic abc}
refused {set_eventgraphincludePIs 3}

set f [open $dir/ring.v w]
puts $f "module ring (x, z);\n  input x;\n  output z;\n  wire n1, n2;\n  NAND2X1 g (.A(x), .B(n2), .Y(n1));\n  INVX1 i1 (.A(n1), .Y(z));\n  INVX1 i2 (.A(z), .Y(n2));\nendmodule"
close $f
load_lef {tests/data/osu/osu018_stdcells.lef}
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog $dir/ring.v

refused {cover_eventgraph}
refused {extract_eventgraph -verbose more}

# Cyclic: the first pass only levelises; g/Y waits for g/B and becomes the barrier, so the
# loop alone gets events: g/Y, i1/A, i1/Y, i2/A, i2/Y, g/B, two each, joined by twelve edges.
set_eventgraphcyclic 1
set_enableWCtransitions 1
set text [output_of {extract_eventgraph -verbose}]
if {[string first "INFO: Top-Level Module is ring." $text] < 0} { error "no top-level line" }
report_enableWCtransitions
set text [output_of {list_eventgraph_edges}]
expect_equal "cyclic edges" [count $text {Edge #}] 12
# No edge has a minimum delay yet: it reads as inf, not as a number hundreds of digits long.
expect_equal "unset minimum delays" [count $text {Label \(minimum delay\): \(inf - }] 12
if {[regexp {[0-9]{20}} $text]} { error "a delay spelled out in full:\n$text" }
foreach edge {{ring#g#Y#+ ring#i1#A#+} {ring#i1#A#+ ring#i1#Y#-} {ring#i2#Y#- ring#g#B#-} {ring#g#B#- ring#g#Y#+}} {
  list_eventgraph_edge {*}$edge
}
refused {list_eventgraph_node ring#x#+}
refused {list_eventgraph_node ring#g#A#+}
list_eventgraph_node ring#g#Y#-
# One cycle: covered, but too few cycles to verify unless forced.
set text [output_of {check_eventgraph}]
if {[string first "Verification is Skipped!" $text] < 0} { error "verification not skipped:\n$text" }
set_force_verify_eventgraph 1
compute_eventgraph_period
set text [output_of {check_eventgraph}]
if {[string first "INFO: Event Graph Verified OK." $text] < 0} { error "not verified:\n$text" }
set_force_verify_eventgraph 0

# A word other than -verbose extracts without the top-level line.
set text [output_of {extract_eventgraph quietly}]
if {[string first "Top-Level Module" $text] >= 0} { error "verbose without -verbose" }

# Not cyclic: the input x, g/A and the output z get events too.
set_eventgraphcyclic 0
extract_eventgraph
set text [output_of {list_eventgraph_edges}]
expect_equal "acyclic edges" [count $text {Edge #}] 18
list_eventgraph_edge ring#x#+ ring#g#A#+
list_eventgraph_edge ring#g#A#+ ring#g#Y#-
list_eventgraph_edge ring#i1#Y#- ring#z#-
refused {list_eventgraph_edge ring#g#A#+ ring#g#Y#+}
report_barrier_gatepins

# Asynchronous modules.
set_async_modules {}
list_async_modules
refused {set_async_modules {ring nosuch}}
set text [output_of {list_async_modules}]
if {[string first "Asynchronous Modules: ring." $text] < 0} { error "ring not listed:\n$text" }
set_async_modules {}

# The unfolding tools: refused without the variable and for a graph read from a file; run with
# exactly their arguments otherwise.
set tools "$dir/work craft;x/"
file mkdir $tools/tools/UnfoldingTools
foreach tool {punf mpsat} {
  set f [open $tools/tools/UnfoldingTools/$tool w]
  puts $f "#!/bin/sh\nfor a in \"\$@\"; do echo \"\$a\"; done >> \"\$(dirname \"\$0\")/$tool.args\""
  close $f
  file attributes $tools/tools/UnfoldingTools/$tool -permissions 0755
}
set_tempoutputdirectory $dir/
catch {unset env(WORKCRAFT_EXECUTABLE_PATH)}
refused {validate_eventgraph_with_workcraft}
set env(WORKCRAFT_EXECUTABLE_PATH) $tools
validate_eventgraph_with_workcraft
set f [open $tools/tools/UnfoldingTools/punf.args]; set punf [read $f]; close $f
set f [open $tools/tools/UnfoldingTools/mpsat.args]; set mpsat [read $f]; close $f
expect_equal "punf arguments" $punf "-r\n-m=$dir/unfolding.pnml\n$dir/eventgraph.g\n"
expect_equal "mpsat arguments" $mpsat "-F\n-d\n@$dir/eventgraph.g.property-Place_redundancy.re\n-v0\n-f\n$dir/unfolding.pnml\n"
if {![file exists $dir/eventgraph.g.property-Place_redundancy.re]} { error "no property file" }

# A .g graph over the ring's ports: bound by port name to the pins on each port's net; the
# lookup is freed again, so only the nodes hold the bindings.
set f [open $dir/ring.g w]
puts $f ".model ring\n.inputs x\n.outputs z\n.graph\nx+ z-\nz- x-\nx- z+\nz+ x+\n.marking {<z+,x+>}\n.end"
close $f
load_g $dir/ring.g
refused {validate_eventgraph_with_workcraft}
async_match_eventgraph_nodes_to_gatepins
set text [output_of {list_gatepineventlookup}]
if {[string first "Gatepin" $text] >= 0} { error "lookup kept:\n$text" }
set text [output_of {list_eventgraph_node x+}]
if {[string first "Associated Gatepins: ring/g/A" $text] < 0} { error "x+ not bound:\n$text" }
set text [output_of {list_eventgraph_node z-}]
if {[string first "ring/i1/Y, ring/i2/A" $text] < 0} { error "z- not bound to the pins of z:\n$text" }
puts "extraction done"

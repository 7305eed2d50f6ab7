# The event graph drawn through graphviz: the critical cycle after the period, a PDF made, and
# no viewer started when the viewer setting is empty.
set dir $env(TALVO_TEST_TMP)
set_tempoutputdirectory $dir
set f [open $dir/ring.dot w]
puts $f "digraph g {\n  a -> b \[label=\"(2 - 0p)\"\];\n  b -> a \[label=\"(3 - 1p)\"\];\n  a -> c \[label=\"(1)\"\];\n  c -> a \[label=\"(1 - 1p)\"\];\n}"
close $f
load_eventgraph_dot $dir/ring.dot
compute_eventgraph_period
set eventgraph_viewer ""
display_eventgraph
if {![file exists $dir/temp.pdf]} { error "no PDF" }
set f [open $dir/temp.dot]
set text [read $f]
close $f
# a -> b -> a is the critical cycle; a -> c has slack, so the period left it disabled.
foreach want {
  {[color=red, penwidth=5.000000]; }
  {[color=red, penwidth=5.000000, arrowsize=3.000000, label="(2.00 - 0p)}
  {[color=grey, penwidth=1.000000, arrowsize=1.000000, label="(1.00 - 0p)}
  {[color=green, penwidth=8.000000, arrowsize=3.000000, label="(1.00 - 1p)}
} {
  if {[string first $want $text] < 0} { error "missing in temp.dot: $want\n$text" }
}
# A viewer that fails is reported.
set eventgraph_viewer false
if {![catch {display_eventgraph}]} { error "a failing viewer passed" }
puts "drawing done"

# The net printout of report_gatepin_annotated_parasitics shows the parasitics the timing uses, on
# five_cells (u2/Y drives u3/A, u4/A and u5/A over a branching wire):
#  - after an edit that takes a receiver off the net (u5/A behind a buffer) the node of the pin that
#    left is a plain node: the timing leaves its load out, and the report had still given it its
#    "pin C"; a buffer removed again gives the pin back its load;
#  - a SPEF loaded for one analysis only is the one the other analysis times with: -shortest after
#    `load_spef -longest` had said "ERROR: Shortest Path Analysis Parasitics Not Found.", and -longest
#    after clear_spef_data and `load_spef -shortest` had printed nothing.
# Reference: a fresh process on the netlist the case writes, with the same SPEF loaded for the
# analysis reported, timed the same way (the arrivals of the receivers agree); and the pins the report gives a pin capacitance are the
# driver and the receivers it has in that netlist.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set setup $osu018_cells
set timing $detailed_rc_timing
set spef tests/data/osu/five_cells/five_cells.spef
set driver five_cells/u2/Y
# The arrivals at the receivers left on the driver's net, in the analysis reported.
set arrivals {
  set at {}
  foreach pin {u3/A u4/A} { foreach edge {-rise -fall} { lappend at [get_pin_AT five_cells/$pin $side $edge] } }
  set at
}

# The printout without the information lines, and the nodes it gives a pin capacitance.
proc net_dump {text} {
  set lines {}
  foreach line [split $text "\n"] { if {![string match INFO* $line]} { lappend lines $line } }
  return [join $lines "\n"]
}
proc pinned_nodes {dump} {
  set pins {}
  foreach line [split $dump "\n"] {
    if {[regexp {^\d+: (\S+) \(Level: -?\d+\) \(Node C: [^)]*\) \(pin C:} $line -> pin]} { lappend pins $pin }
  }
  return [lsort $pins]
}

eval $setup
# label, the analysis the SPEF is loaded for, the edit, the analysis reported, the pins with a
# pin capacitance.
foreach {label loaded edit side pinned} {
  "u5/A behind a buffer" -longest
    {eco_insert_buffer BUFX2 -from five_cells/u2/Y -to {five_cells/u5/A}}
    -longest {five_cells/u2/Y five_cells/u3/A five_cells/u4/A}
  "u5/A behind a buffer, hold" -shortest
    {eco_insert_buffer BUFX2 -from five_cells/u2/Y -to {five_cells/u5/A}}
    -shortest {five_cells/u2/Y five_cells/u3/A five_cells/u4/A}
  "the buffer removed again" -longest
    {eco_insert_buffer BUFX2 -from five_cells/u2/Y -to {five_cells/u5/A}; remove_buffer five_cells/Vuruzavuvudar_BUF_0}
    -longest {five_cells/u2/Y five_cells/u3/A five_cells/u4/A five_cells/u5/A}
  "hold with the setup SPEF" -longest {} -shortest {five_cells/u2/Y five_cells/u3/A five_cells/u4/A five_cells/u5/A}
  "setup with the hold SPEF" -shortest {} -longest {five_cells/u2/Y five_cells/u3/A five_cells/u4/A five_cells/u5/A}
  "setup after clearing and a hold reload" -longest {clear_spef_data; load_spef -shortest $spef}
    -longest {five_cells/u2/Y five_cells/u3/A five_cells/u4/A five_cells/u5/A}
} {
  load_verilog tests/data/osu/five_cells/five_cells.v
  output_of { load_spef $loaded $spef }
  output_of $timing
  output_of $edit
  output_of $timing
  set dump [net_dump [output_of { report_gatepin_annotated_parasitics [list $driver] $side }]]
  expect_equal "$label: nodes with a pin capacitance" [pinned_nodes $dump] [lsort $pinned]

  set at [eval $arrivals]
  save_verilog $tmp/edited.v
  set f [open $tmp/fresh.tcl w]
  puts $f "$setup\nload_verilog $tmp/edited.v\nload_spef $side $spef\n$timing"
  puts $f "set side $side\nputs \"ARRIVALS \[$arrivals\]\""
  puts $f "puts \"DUMP BEGINS\"\nreport_gatepin_annotated_parasitics {$driver} $side"
  close $f
  set out [exec [talvo_binary] -no_gui -qamode -f $tmp/fresh.tcl < /dev/null 2>@1]
  regsub -all {\x1b\[[0-9;]*m} $out {} out
  regexp {ARRIVALS ([^\n]*)} $out -> freshat
  expect_equal "$label: arrivals against the fresh process" $at $freshat
  set fresh [net_dump [string range $out [expr {[string first "DUMP BEGINS\n" $out] + 12}] end]]
  regsub {\nThank you\. Bye now\.\s*$} $fresh {} fresh
  expect_equal "$label: against a fresh process on the written netlist" [string trim $dump] [string trim $fresh]
  output_of { clear_design_data }
}

# Critical-cycle upsizing on a floorplanned ring (a NAND2 and two inverters): the pool of the
# critical cycle sorted by ratio, each pin once; the refusals of the asynchronous switches; and
# the period summary of a run, whatever the event-graph timing and the legaliser can do yet.
source tests/common/script_helpers.tcl

set dir $env(TALVO_TEST_TMP)
set f [open $dir/ring.v w]
puts $f "module ring (x, z);\n  input x;\n  output z;\n  wire n1, n2;\n  NAND2X1 g (.A(x), .B(n2), .Y(n1));\n  INVX1 i1 (.A(n1), .Y(z));\n  INVX1 i2 (.A(z), .Y(n2));\nendmodule"
close $f
load_lef {tests/data/osu/osu018_stdcells.lef}
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog $dir/ring.v
initialise_floorplan -utilisation 50 -aspectratio 1.0
refused {eco_optimise_design -async -iterations 3}
set_eventgraphcyclic 1
extract_eventgraph
compute_eventgraph_period

# Three output pins on the cycle, each once, the largest ratio last.
set text [output_of {report_critical_capacitance_ratios -async -sort}]
set costs [regexp -all -inline {Cost: ([0-9.]+)} $text]
if {[llength $costs] != 6} { error "expected three pooled pins:\n$text" }
if {[lsort -real [dict values $costs]] ne [dict values $costs]} { error "not in ascending order:\n$text" }

refused {eco_optimise_design -async -maxcoreutilisation 150}
refused {eco_optimise_design -async -maxcoreutilisation abc}
refused {eco_optimise_design -async -target_period -1}
refused {eco_optimise_design -async -iterations 0}
refused {eco_optimise_design -async -maxcoreutilisation}

set text [output_of {eco_optimise_design -async -iterations 3 -maxcoreutilisation 90}]
expect_in $text "Summary of Timing Optimisation"
expect_in $text " INFO: Period optimisation, Original: "
expect_in $text "Post-Optimisation Legalisation is "
expect_in $text " INFO: Total Number of Critical Cycles Considered and Optimised: "
expect_in $text "| Timing Model         | NLDM            | "
expect_in $text "REPORT: CPU Time for optimisation algorithm = "
regexp {Total Iterations: ([0-9]+)} $text -> tried
if {$tried > 3} { error "$tried pins tried under a limit of 3" }

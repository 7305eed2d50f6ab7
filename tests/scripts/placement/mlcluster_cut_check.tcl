# The two cut sizes of mem_ctrl's top-level mlclusters (OSU cells) against the independent
# checker, which reads only the Verilog, the LEF pin directions and the `report_mlclusters` dump:
# over the nets, and over each cell's connected cells.
set tmp $env(TALVO_TEST_TMP)
set in [open tests/data/epfl/mem_ctrl_osu018.v.gz rb]
set netlist $tmp/mem_ctrl.v
set out [open $netlist wb]
puts -nonewline $out [zlib gunzip [read $in]]
close $in
close $out

load_lef {tests/data/osu/osu018_stdcells.lef}
load_verilog $netlist
extract_mlclusters
report_mlclusters -file $tmp/dump.txt
log_output_to_file $tmp/cuts.txt
report_net_based_mlclusters_cutsize
report_CC_based_mlclusters_cutsize
close_log_output_file

set f [open $tmp/cuts.txt]
set program {}
foreach line [split [read $f] \n] {
  if {[string match "*Clusters Cutsize: HOC*" $line]} { lappend program [string trim $line] }
}
close $f
set recount [split [string trim [exec python3 tests/tools/partition_check.py mlclusters $netlist \
                                     --lef tests/data/osu/osu018_stdcells.lef --dump $tmp/dump.txt]] \n]
if {[llength $program] != 2 || $program ne $recount} {
  error "program: $program, recount: $recount"
}
puts "RECOUNTED [lindex $program 0]; [lindex $program 1]"

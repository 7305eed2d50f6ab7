# The independent partition checker on a netlist with two submodules, each instantiated once:
# it reads the netlist flattened from its top, so a saved mlpartition script passes its checks
# with the cut the program counted, and the level-0 connections it expects are those the program
# reports.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set lef tests/data/osu/osu018_stdcells.lef
set netlist tests/data/cellgroups/regbank_hier.v
set check [list python3 tests/tools/partition_check.py]
set_vertical_integration_mode 1
load_lef $lef
load_verilog $netlist
set log [output_of {mlpartition -partitions 2 -toplevelonly}]
lassign [lrange [regexp -all -inline {Nets Based Multi-Level Partitions Cutsize: HOC (\d+), COC (\d+)} $log] end-1 end] hoc coc
save_mlpartitions $tmp/parts.tcl
set saved [read_text $tmp/parts.tcl]
if {[string first "bank_c/" $saved] < 0 || [string first "bank_d/" $saved] < 0} { error "no submodule cell saved" }
expect_equal "checker's cut" [exec {*}$check saved $netlist --lef $lef --script $tmp/parts.tcl] "HOC $hoc, COC $coc"

extract_mlobjects_CCs
foreach {command file} [list report_mlobjects_CCs $tmp/succ.txt report_mlobjects_CCsaux $tmp/pred.txt] {
  log_output_to_file $file
  $command 0
  close_log_output_file
}
set text [exec {*}$check connections $netlist --lef $lef --succ $tmp/succ.txt --pred $tmp/pred.txt]
expect_in $text "successors: "
expect_in $text " reported, 0 differ"

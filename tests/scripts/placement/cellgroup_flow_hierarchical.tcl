# The cell-group flow (bench/cellgroup_place_flow.tcl) on a netlist with two submodules, each
# instantiated once: the groups' members are named by their instance paths, as the DEF names
# them, so the flow fixes every member where it stands and ends legal; the saved groups load
# back; the cell counts leave the two submodule instances out.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set_tempoutputdirectory $tmp/
set lef tests/data/osu/osu018_stdcells.lef
set verilog tests/data/cellgroups/regbank_hier.v
set corewidth ""
set def_out $tmp/regbank.def
set threads 2
source bench/cellgroup_place_flow.tcl
if {$place_flow(legal) ne "legal"} { error "not legal" }
expect_equal "cells" $place_flow(cells) 98
set load [read_text [lindex [glob $tmp/regbank_logs/place_01_*.log] 0]]
expect_in $load "3 Verilog Module Declarations, 98 Gate-Level Instances"

# Members of both submodules are grouped, under the names the DEF gives them.
set groups [read_text $tmp/regbank_logs/cellgroups.tcl]
set def [read_text $tmp/regbank_logs/arrays.def]
set members {}
foreach line [split $groups "\n"] {
  if {[lindex $line 0] eq "create_cellgroup"} { lappend members {*}[lindex $line end] }
}
foreach instance {u_c u_d} {
  if {[lsearch -glob $members "regbank/$instance/*"] < 0} { error "no member of $instance in $members" }
}
if {$place_flow(cg,grouped) != [llength $members]} { error "$place_flow(cg,grouped) of [llength $members] fixed" }
foreach m $members {
  set name [string range $m [string length regbank/] end]
  if {[string first "\n- $name " $def] < 0} { error "member $m is no component of the DEF" }
}

# The saved groups load back as they were.
set before [output_of report_cellgroups_summary]
remove_cellgroups
source $tmp/regbank_logs/cellgroups.tcl
expect_equal "groups after loading" [output_of report_cellgroups_summary] $before

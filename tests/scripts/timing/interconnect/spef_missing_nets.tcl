# A SPEF that lacks nets of the design says so when it is loaded: s27 has 34 nets with a driver
# and a load; its SPEF without the nets *1 and *3 leaves two of them without parasitics, the
# whole file none (and then says nothing about it).
source tests/common/script_helpers.tcl
load_lib {{tests/data/tau2015/c17_Early.lib}}
load_verilog tests/data/tau2015/s27.v

set trimmed $env(TALVO_TEST_TMP)/s27_two_nets_less.spef
set out [open $trimmed w]
set skip 0
foreach line [split [read_text tests/data/tau2015/s27.spef] "\n"] {
  if {[regexp {^\*D_NET \*(1|3) } $line]} { set skip 1 }
  if {!$skip} { puts $out $line }
  if {$skip && [string match {\*END*} $line]} { set skip 0 }
}
close $out

set log [output_of [list load_spef -longest $trimmed]]
expect_in $log "WARNING: SPEF leaves 2 of the design's 34 Nets with a Driver and a Load without Parasitics."
set log [output_of {load_spef -shortest tests/data/tau2015/s27.spef}]
if {[string first "without Parasitics" $log] >= 0} { error "the whole file warned:\n$log" }

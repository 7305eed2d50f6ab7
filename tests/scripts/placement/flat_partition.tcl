# Flat bipartition of a small generated design: the refusals, the result file and its cut
# recounted by the independent checker, the tier scripts; two cliques joined by two nets split one
# per side; a netlist of two-pin nets ends where the checker's own run of the passes ends, cell for
# cell; the parameters and their refusals.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
foreach kind {mixed cliques pairs} { exec python3 tests/tools/flat_partition_design.py $kind $tmp }
set_tempoutputdirectory $tmp/out
set result $tmp/out/partitionfile.temp

catch {partition} msg
load_lef $tmp/mixed.lef
load_verilog $tmp/mixed.v
if {![catch {partition}]} { error "partition ran before io_place" }
if {![catch {partition extra}]} { error "partition took a word" }
initialise_floorplan -utilisation 70 -aspectratio 1
io_place

# The run goes through a child so that its printed lines can be compared with the file.
proc check_run {kind balance} {
  global tmp result
  set f [open $tmp/run.tcl w]
  puts $f "set_tempoutputdirectory $tmp/out
load_lef $tmp/$kind.lef
load_verilog $tmp/$kind.v
initialise_floorplan -utilisation 70 -aspectratio 1
io_place
set_partition_areabalance $balance
partition"
  close $f
  set log [exec [talvo_binary] -no_gui -qamode -f $tmp/run.tcl]
  foreach line {"INFO: Starting Cutsize Optimisation...:" "OPT-INFO: Iteration #1:" "INFO: Cutsize Optimisation Complete."} {
    if {[string first $line $log] < 0} { error "no line: $line" }
  }
  regexp {Best Cutsize = (\d+), LHS Area = [0-9.]+, RHS Area = [0-9.]+, Area Ratio = ([0-9.]+)} $log -> cut ratio
  # Every pass keeps only moves whose sides stay within the balance: its best, what it commits
  # and the run's best all lie in [balance, 1 / balance].
  set passes 0
  foreach {line lhs rhs} [regexp -all -inline \
      {(?:Minimum|Best) Cutsize = \d+, LHS Area = ([0-9.]+)(?:um\^2)?, RHS Area = ([0-9.]+)} $log] {
    incr passes
    set q [expr {$lhs / $rhs}]
    if {$q < $balance * (1 - 1e-4) || $q > (1 + 1e-4) / $balance} {
      error "$kind at balance $balance: sides $lhs : $rhs outside the balance in \"$line\""
    }
  }
  if {$passes < 2} { error "$kind at balance $balance: no pass lines in the log" }
  set check [exec python3 tests/tools/hypergraph_check.py flatcut $tmp/$kind.nets.json $tmp/$kind.lef $result \
               --cutsize $cut --areabalance $balance]
  if {![string match "cut $cut ratio $ratio" $check]} { error "checker: $check, printed: $cut $ratio" }
  foreach s {ecochangecells tiereco0 tiereco1} {
    if {![file exists $tmp/out/auxiliaryInnovus3D.$s]} { error "no $s script" }
  }
  return $cut
}

partition
set f [open $result]
set text [read $f]
close $f
foreach line {"# Design: top" "# Format: <Instance name> <Assigned Partition (0 | 1)>"} {
  if {[string first $line $text] < 0} { error "result file lacks $line" }
}
if {![regexp {\nU1 [01]\n} $text] || ![regexp {\ncore/U7 [01]\n} $text]} { error "instance paths: $text" }

check_run mixed 0.8
check_run mixed 0.5
check_run cliques 0.8
# The order of a move's gain changes decides among equal gains: the checker's run follows it.
foreach balance {0.8 0.6} {
  set cut [check_run pairs $balance]
  exec python3 tests/tools/hypergraph_check.py flatfm $tmp/pairs.nets.json $tmp/pairs.lef $result \
    --areabalance $balance --cutsize $cut
}

# The greedy run's final cut is that of the whole design, as the checker recounts it.
set f [open $tmp/run.tcl w]
puts $f "set_tempoutputdirectory $tmp/out
load_lef $tmp/mixed.lef
load_verilog $tmp/mixed.v
initialise_floorplan -utilisation 70 -aspectratio 1
io_place
global_place -solver 2 -gradient 3 -iterations 3
greedy_bin_based_partition -binsx 2 -binsy 2"
close $f
set log [exec [talvo_binary] -no_gui -qamode -f $tmp/run.tcl]
regexp {INFO: FINAL Cutsize = (\d+)} $log -> final
exec python3 tests/tools/hypergraph_check.py flatcut $tmp/mixed.nets.json $tmp/mixed.lef $result --cutsize $final

# Parameters
catch {set_partition_areabalance 1.5}
catch {set_partition_areabalance x}
set_partition_areabalance 1
catch {set_partition_randombalancetype -1}
catch {set_partition_randombalancetype 0.5}
set_partition_randombalancetype 2
report_partition_parameters
set_partition_areabalance 0.8
set_partition_randombalancetype 0
partition

# Bins need a global placement; one bin is the whole design, in either switch order.
catch {bin_based_partition -binsx 1 -binsy 1}
global_place -solver 2 -gradient 3 -iterations 3
catch {bin_based_partition -binsx 0 -binsy 2}
catch {bin_based_partition -binsx 2 -binsy 0}
catch {bin_based_partition -binsx x -binsy 2}
if {![catch {bin_based_partition -binsx 2 -binsz 2}]} { error "a misspelt switch was taken" }
proc body {} {
  global result
  set f [open $result]
  set t [read $f]
  close $f
  return [join [lrange [split $t \n] 1 end] \n]
}
partition
set whole [body]
bin_based_partition -binsy 1 -binsx 1
if {[body] ne $whole} { error "one bin differs from the whole design" }
bin_based_partition -binsx 2 -binsy 2
set before [list_stored_CCs]
greedy_bin_based_partition -binsx 2 -binsy 2
if {[list_stored_CCs] ne $before} { error "the greedy run changed the CC tables" }

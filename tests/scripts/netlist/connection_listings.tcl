# The successor and predecessor listing commands on a three-level design: their word rules,
# their texts, and the twins printing what the single-threaded listings print.
load_lef {tests/data/nangate45/NangateOpenCellLibrary.tech.lef tests/data/nangate45/NangateOpenCellLibrary.macro.mod.lef}

# Without a design every listing refuses.
if {![catch {list_gatepins_connections}]} { error "listing without a design" }

load_verilog tests/data/verilog/hier.v

# Usage errors: each must fail.
foreach bad {
  {list_components_connections -predecessors -successors}
  {list_components_connections -bogus}
  {list_gatepins_connections -predecessors -successors}
  {list_gatepins_connections -bogus}
  {list_gatepins_connections -allios -predecessors -successors}
  {list_component_connections -predecessors}
  {list_component_connections}
  {list_gatepin_connections top/g3/A -successors}
  {list_gatepin_connections -predecessors -successors top/g3/A}
  {list_stored_gatepin_connections -successors}
  {list_component_connections -bogusname}
  {list_components_connections_pins_all -allios -predecessors -successors}
  {check_design extra}
  {list_toplevel_pins extra}
} {
  if {![catch $bad]} { error "$bad did not fail" }
}
# Unknown objects.
if {![catch {list_component_connections top/nothing}]} { error "unknown component" }
if {![catch {list_gatepin_connections top/nothing}]} { error "unknown gatepin" }

# "-allios" with another word lists both directions.
list_gatepins_connections -allios extra
list_component_connections top/g3
list_component_connections_pins -predecessors mid/g2
list_component_connections_pins_all -allios top/g3
list_gatepin_connections -predecessors leaf/g1/A1
list_gatepin_connections_MT -predecessors leaf/g1/A1
list_stored_gatepin_connections mid/g2/ZN
list_toplevel_pins

# The twins print the single-threaded text.
foreach cmd {list_components_connections list_components_connections_pins list_components_connections_pins_all list_gatepins_connections} {
  log_output_to_file $env(TALVO_TEST_TMP)/single.txt
  $cmd
  close_log_output_file
  log_output_to_file $env(TALVO_TEST_TMP)/twin.txt
  ${cmd}_MT
  close_log_output_file
  set f [open $env(TALVO_TEST_TMP)/single.txt]; set single [read $f]; close $f
  set f [open $env(TALVO_TEST_TMP)/twin.txt]; set twin [read $f]; close $f
  if {$single ne $twin || [string length $single] < 200} { error "$cmd and its twin differ" }
}
puts "twins agree"
exit

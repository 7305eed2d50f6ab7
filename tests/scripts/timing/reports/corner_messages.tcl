# A corner that is not loaded is refused with the line of the timing commands, and a second line
# says which corners there are.
source tests/common/script_helpers.tcl
proc corner_lines {script} {
  set printed [output_of {set failed [catch $script answer]}]
  expect_equal "$script fails" $failed 1
  return $printed
}
load_lib {{tests/data/tau2015/c17_Late.lib}}
load_verilog tests/data/tau2015/s27.v
foreach script {
  {report_timing -corner 1 -longest}
  {report_timing -corner x -longest}
  {compute_constants -corner 2 -longest}
} {
  expect_in [corner_lines $script] "ERROR: Invalid Corner Number.\nERROR: The only corner loaded is 0.\n"
}
clear_design_data
clear_lib_data
load_lib {{tests/data/tau2015/c17_Early.lib} {tests/data/tau2015/c17_Late.lib}}
load_verilog tests/data/tau2015/s27.v
expect_in [corner_lines {report_timing -corner 2 -longest}] "ERROR: The corners loaded are 0 to 1.\n"

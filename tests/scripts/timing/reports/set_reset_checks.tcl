# The checks of set/reset flip-flops (DFFSR) on one clock. The cell's reset and set each carry a
# recovery check against the clock and one related to the other asynchronous input, which is no
# check against the clock's edge and must not replace the clock's own. The expected slacks (ns)
# are those an independent timer gives on the same netlist, library (output pins without
# capacitance, as this program loads a net) and SDC.
source tests/common/script_helpers.tcl
load_lef tests/data/osu/osu035_stdcells.lef
load_lib {{tests/data/osu/osu035_stdcells.lib}}
load_verilog tests/data/osu/set_reset/set_reset.v
source tests/data/osu/set_reset/set_reset.sdc

#         end point  what                   setup      hold
set cases {
  {f0/R  "reset, set tied off"          3.632812   0.244141}
  {f1/S  "set, reset tied off"          3.451172   0.373047}
  {f2/R  "reset, set driven"            3.632812   0.244141}
  {f2/S  "set, reset driven"            3.451172   0.373047}
  {f0/D  "data"                         3.263672   0.548828}
  {y     "output"                       3.113323   0.864840}
}
full_timing
expect_pin_slacks "full timing" set_reset $cases

# The path report of a reset's check states the clock's required time.
lassign [report_verdict [output_of {report_timing -corner 0 -longest -to set_reset/f0/R}]] required arrival slack
expect_near "f0/R setup report: slack" $slack 3.632812 1e-5
expect_near "f0/R setup report: required time less arrival" [expr {$required - $arrival}] $slack 1e-6

# Path by path: a reset pin checks its release (the rising edge) alone, so the one path to it is
# the rising one; the falling path is no timing path, neither an error nor a path of slack 0.
foreach side {-longest -shortest} {
  set text [output_of [list set ::paths [get_timing_paths $side -corner 0 -mode exhaustive -to set_reset/f0/R]]]
  expect_equal "paths to f0/R ($side)" [llength $::paths] 1
  if {[string first ERROR $text] >= 0} { error "paths to f0/R ($side) printed an error:\n$text" }
}

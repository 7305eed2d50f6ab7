# The sparse LU library is opened when a solve first needs it: a timing session never maps it
# (nor the numerical libraries it brings), and a placement that solves with it (SUMF) opens it
# then and places as before. Likewise CXSparse, which the placement's solvers use, FFTW, which
# only the spreading transforms use, and GSL, which the timing uses for the moment fits of
# parasitics; and a session without a window never maps the toolkit's event library. The timing
# on a small netlist of OSU 0.18 cells, the placement on the EPFL adder, in a core packed so that
# the global placement spreads.
source tests/common/script_helpers.tcl

proc mapped {name} {
  set f [open /proc/self/maps]
  set maps [read $f]
  close $f
  return [expr {[string first $name $maps] >= 0}]
}

# name of the library file, whether it is mapped: at the start, after the timing, after the
# timing with parasitics, after the SUMF solve and after a spreading run.
set libraries {
  libumfpack {0 0 0 1 1}
  libfftw3 {0 0 0 0 1}
  libgsl {0 0 1 1 1}
  libcxsparse {0 0 0 1 1}
  libglib {0 0 0 0 0}
}
proc expect_mapped {when k} {
  foreach {name states} $::libraries {
    expect_equal "$name $when" [mapped $name] [lindex $states $k]
  }
}

expect_mapped "at the start" 0
load_lef tests/data/osu/osu018_stdcells.lef
source tests/data/verilog/clock_gates_with_data_osu018.tcl
report_timing -corner 0 -longest -backannotate
report_timing -corner 0 -shortest -backannotate
expect_mapped "after setup and hold" 1
load_spef -longest tests/data/verilog/clock_gates_with_data_osu018.spef
set_timing_RC_mode detailedRC
report_timing -corner 0 -longest -backannotate
expect_mapped "after the setup analysis with parasitics" 2

clear_design_data
load_verilog examples/adder_osu018.v

initialise_floorplan -corewidth 181.6 -coreheight 130
io_place
minimise_WL_B2B -solver 2
expect_mapped "after a SUMF solve" 3
set moved 0
foreach line [split [output_of {list_components}] \n] {
  if {[regexp {\(([-0-9.]+),\s*([-0-9.]+)\)} $line -> x y] && ($x != 0 || $y != 0)} { incr moved }
}
if {$moved == 0} { error "the SUMF solve placed no component" }

io_place
global_place -solver 2 -gradient 3 -iterations 2
expect_mapped "after a spreading run" 4
puts "libraries on first use: ok"

# Counts that size a table (bin grids, density grids) beyond what can be allocated are refused
# where they are typed, with their ERROR line and a Tcl error, and change nothing: the parameter
# report reads the same afterwards and a run right after still works (a grid of 2^31 x 2^31 bins
# used to end the process at the next run, losing the design).
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
proc captured {script} {
  log_output_to_file $::tmp/captured.txt
  uplevel 1 $script
  close_log_output_file
  set f [open $::tmp/captured.txt]
  set text [read $f]
  close $f
  return $text
}

load_lef tests/data/osu/osu018_stdcells.lef
load_verilog examples/adder_osu018.v
initialise_floorplan -utilisation 70 -aspectratio 1
io_place

# The largest grid taken is 4096 x 4096 (2^24 bins); one more bin in either direction is refused.
set_global_place_binnum {4096 4096}
set_global_place_binnum {5 3355443}
set_global_place_binnum {40 40}
set before [captured report_global_place_parameters]

# command, its refused counts (the ERROR lines in the .expect, in this order)
set table {
  set_global_place_binnum {2147483648 2147483648}
  set_global_place_binnum {4097 4096}
  set_global_place_binnum {16777217 5}
  set_global_place_mlglobalscopebinnum {2147483648 2147483648}
  set_global_place_dynamicbinsinitialbinnum {100000 100000}
  set_global_place_dynamicbinsfinalbinnum {4611686018427387904 5}
  set_global_place_densitybinsnum {65536 65536}
  set_global_place_densitybinssize {1e-9 1e-9}
}
foreach {command value} $table {
  refused [list $command $value]
}
if {[captured report_global_place_parameters] ne $before} { error "a refused count changed a parameter" }

refused {minimise_density -iterations 1 -grid {100000 100000}}
refused {set_legalisation_density_bins_constraints -horizontal 2147483648 -vertical 2147483648 -target 1.0}
refused {set_detail_place_density_bins_constraints -horizontal 9223372036854775807 -vertical 2 -target 1.0}

# The run after the refusals uses the 40 x 40 bins still set.
set_global_place_binnum {40 40}
global_place -solver 4 -gradient 3
report_design

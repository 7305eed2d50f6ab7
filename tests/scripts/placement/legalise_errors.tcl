# legalise_components refusals: each its ERROR line and a Tcl error; a run that cannot place
# every cell puts the placement, the row contents and the placement state back as they were.
set tmp $env(TALVO_TEST_TMP)
set lef tests/data/osu/osu018_stdcells.lef
proc refused {command} {
  if {![catch {uplevel 1 $command}]} { error "accepted: $command" }
}

refused {legalise_components -order 0 -blockagesmethod 0}
load_lef $lef
load_verilog examples/adder_osu018.v
refused {legalise_components -order 0 -blockagesmethod 0}
initialise_floorplan -utilisation 95 -aspectratio 1
refused {legalise_components -order 0 -blockagesmethod 0}
refused {legalise_components -order 0 -blockagesmethod}
refused {legalise_components -order 0 -timingdriven longest}
refused {legalise_components -order 4 -blockagesmethod 0}
refused {legalise_components -order -1 -blockagesmethod 0}
refused {legalise_components -order x -blockagesmethod 0}
refused {legalise_components -order 0 -blockagesmethod -1}
refused {legalise_components -order 0 -blockagesmethod 0 -htmlreport}
refused {legalise_MRHC_components -order 0}

io_place
set_placementstate 9 {1 0 0 0 0}
save_def -nets $tmp/floorplan.def
clear_design_data
exec python3 tests/tools/random_placement_def.py $lef $tmp/floorplan.def $tmp/random.def --seed 3

proc components {file} {
  set f [open $file]
  set text [read $f]
  close $f
  regexp {COMPONENTS.*END COMPONENTS} $text section
  return $section
}
proc rowtext {} {
  log_output_to_file $::tmp/rows.txt
  list_row_contents
  close_log_output_file
  set f [open $::tmp/rows.txt]
  set text [read $f]
  close $f
  return $text
}

# A core too small for its cells, then a blockage over every row: nothing may change.
foreach bbox {{20 20 100 100} {0 0 1000 1000}} {
  clear_design_data
  load_def $tmp/random.def
  create_placement_blockage -bbox $bbox
  set_placementstate 9 {1 0 0 0 1}
  save_def $tmp/before.def
  set rows [rowtext]
  refused {legalise_components -order 0 -blockagesmethod 0}
  save_def $tmp/after.def
  if {[components $tmp/before.def] ne [components $tmp/after.def]} { error "a refused run moved cells" }
  if {[rowtext] ne $rows} { error "a refused run changed the rows" }
  report_design
}

# A report into a missing directory refuses the run before anything moves; so does timing
# without a timing library. legalise_MRHC_components checks its order and the placement state.
clear_design_data
load_def $tmp/random.def
set_placementstate 9 {1 0 0 0 0}
save_def $tmp/before.def
refused {legalise_components -order 0 -blockagesmethod 1 -htmlreport $tmp/missing/report.html}
refused {legalise_components -order 0 -blockagesmethod 0 -timingdriven longest}
save_def $tmp/after.def
if {[components $tmp/before.def] ne [components $tmp/after.def]} { error "a refused run moved cells" }
refused {legalise_MRHC_components -order x}
refused {legalise_MRHC_components -order -1}
refused {legalise_MRHC_components -order 4 -timingdriven}
refused {legalise_MRHC_components}
legalise_components -order 1 -blockagesmethod 1
refused {legalise_MRHC_components -order 0}
report_design

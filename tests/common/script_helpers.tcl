# Procedures the script tests share; a script sources this file first
# (source tests/common/script_helpers.tcl: the tests run from the repository root).

# The script must fail; its error message is returned.
proc refused {script} {
  if {![catch {uplevel 1 $script} message]} { error "accepted: $script" }
  return $message
}

# The whole text of a file.
proc read_text {file} {
  set f [open $file]
  set text [read $f]
  close $f
  return $text
}

# What the script printed (through the log file of the console).
proc output_of {script} {
  set file $::env(TALVO_TEST_TMP)/out.txt
  log_output_to_file $file
  uplevel 1 $script
  close_log_output_file
  return [read_text $file]
}

# The COMPONENTS section of a DEF file.
proc def_components {file} {
  regexp {COMPONENTS.*END COMPONENTS} [read_text $file] section
  return $section
}

# The loaded floorplan (its pins placed) saved as `floorplan`, the design cleared, and a seeded
# random placement of its cells on the rows written as `random` by the independent tool.
proc random_placement_def {lef floorplan random seed} {
  set_placementstate 9 {1 0 0 0 0}
  save_def -nets $floorplan
  clear_design_data
  exec python3 tests/tools/random_placement_def.py $lef $floorplan $random --seed $seed
}

proc expect_in {text part} { if {[string first $part $text] < 0} { error "missing \"$part\" in:\n$text" } }
proc expect_equal {what got want} { if {$got != $want} { error "$what: $got, expected $want" } }

# A statement of a Liberty file begins with a name. Where damage left punctuation or a value in
# its place, the load fails with the syntax error, rather than skipping the group behind it (and,
# with it, a table of the arc); a statement this program does not read, under its own name, is
# still skipped.
source tests/common/script_helpers.tcl
set f [open tests/data/liberty/ccs_small.lib]
set base [read $f]
close $f
set at [string first "        cell_rise (delay_2x2) \{" $base]
if {$at < 0} { error "the fixture changed: no cell_rise group" }
set pinat [string first "      max_capacitance : 0.1;" $base]

proc try_load {label text} {
  set path $::env(TALVO_TEST_TMP)/$label.lib
  set f [open $path w]
  puts -nonewline $f $text
  close $f
  set failed [catch {output_of [list load_lib [list [list $path]]]} result]
  if {!$failed} { clear_lib_data }
  return $failed
}

foreach {label statement place} {
  semicolon   {; (delay_2x2) { values ("1, 2", "3, 4"); }} timing
  number      {0.5 (delay_2x2) { values ("1, 2", "3, 4"); }} timing
  quotes      {"cell_fall" (delay_2x2) { values ("1, 2", "3, 4"); }} timing
  paren       {(delay_2x2) { values ("1, 2", "3, 4"); }} timing
  colon       {: (x) { }} pin
} {
  set where [expr {$place eq "timing" ? $at : $pinat}]
  set text [string range $base 0 [expr {$where - 1}]]$statement\n[string range $base $where end]
  if {![try_load $label $text]} { error "$label: a statement without a name was skipped and the load succeeded" }
}
# The control: a group this reader passes over, under its own name, in the same places.
foreach {label statement place} {
  skipped_timing {ocv_sigma_cell_rise (delay_2x2) { values ("1, 2", "3, 4"); }} timing
  skipped_pin    {internal_power () { related_pin : "A"; }} pin
} {
  set where [expr {$place eq "timing" ? $at : $pinat}]
  set text [string range $base 0 [expr {$where - 1}]]$statement\n[string range $base $where end]
  if {[try_load $label $text]} { error "$label: a named statement failed the load" }
}
puts "statement heads: ok"

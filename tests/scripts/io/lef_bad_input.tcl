# Each malformed LEF fails load_lef with its error line and a Tcl error, and loads nothing;
# a good load afterwards starts from a clean library.
set bad tests/data/lef/bad
set cases [list \
  $bad/pin_outside_macro.lef \
  $bad/pin_without_direction.lef \
  $bad/propertydefinitions_end.lef \
  $bad/truncated_macro.lef \
  $bad/cut_before_end_library.lef \
  $bad/cut_inside_statement.lef \
  $bad/negative_size.lef \
  $bad/size_not_a_number.lef \
  $bad/rect_not_a_number.lef \
  $bad/width_not_a_number.lef \
  $bad/nothing_declared.lef \
  $bad/missing.lef \
  [list tests/data/nangate45/NangateOpenCellLibrary.tech.lef $bad/full_bucket.lef] \
]
foreach files $cases {
  if {![catch {load_lef $files}]} { error "load_lef $files did not fail" }
  if {![catch {list_library_pinnames}]} { error "a library is loaded after load_lef $files failed" }
}
load_lef tests/data/nangate45/NangateOpenCellLibrary.tech.lef
list_sites
exit

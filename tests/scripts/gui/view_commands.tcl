# The view commands without a window: their confirmations, range and read errors, and the
# refusals of redraw and export_screenshot when there is nothing to draw or export.
set tmp $env(TALVO_TEST_TMP)

# The flag setters: 0 and 1 accepted, any other number (negative ones too) and words refused.
foreach cmd {set_ui_shift_origin set_ui_draw_componentflylines set_ui_draw_flylines set_ui_draw_rows
             set_ui_draw_path set_ui_draw_vias} {
  $cmd 0
  $cmd 1
  foreach bad {2 -1 x} {
    if {![catch {$cmd $bad}]} { error "$cmd $bad accepted" }
  }
  if {![catch {$cmd}]} { error "$cmd without argument accepted" }
}
set_ui_draw_densitybins 1
set_ui_draw_densitybins 0
if {![catch {set_ui_draw_densitybins 3}]} { error "densitybins 3 accepted" }
set_ui_draw_componentsmetallayers 0
set_ui_draw_componentsmetallayers 1
if {![catch {set_ui_draw_componentsmetallayers yes}]} { error "metal layers yes accepted" }
set_components_colour_coding_based_on_mlclusters 1
if {![catch {set_components_colour_coding_based_on_mlclusters 7}]} { error "colour coding 7 accepted" }
if {![catch {set_components_colour_coding_based_on_mlclusters one}]} { error "colour coding one accepted" }

# Tool modes: whole words only.
set_ui_mode singlepath
set_ui_mode GP
foreach bad {singlepathx gp -GP} {
  if {![catch {set_ui_mode $bad}]} { error "set_ui_mode $bad accepted" }
}

# Nothing loaded: no redraw; no frame was ever painted: no screenshot, and no file.
if {![catch redraw]} { error "redraw without design accepted" }
if {![catch {export_screenshot $tmp/none.png}]} { error "export_screenshot without a frame accepted" }
if {[file exists $tmp/none.png]} { error "a screenshot file was written" }
if {![catch {redraw now}]} { error "redraw with an argument accepted" }
# Hidden window: hide and show without a display leave the console working.
hide_gui
puts "still here"

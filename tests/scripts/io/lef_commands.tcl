# Technology commands: LEF guards, usage errors and lookups that find nothing.
proc fails {script} {
  if {![catch {uplevel 1 $script}]} { error "did not fail: $script" }
}
fails {list_layers}
fails {list_library_info}
fails {set_lefsitename CORE}
fails {list_library_cell_info INV_X1}
fails {report_lowest_pin_metals}
default_layers_info
load_lef tests/data/nangate45/NangateOpenCellLibrary.tech.lef
report_lowest_layer_info
fails {default_site_info}
fails {set_lefsitename freepdk45_38x28_10r_np_162nw_34o}
fails {list_layer -metal1}
fails {list_layer metal11}
fails {set_layer_as_lowest_metal nolayer}
fails {list_library_info -pins}
fails {list_sites extra}
fails {load_lef tests/data/nangate45/NangateOpenCellLibrary.tech.lef}
reset_layers_info
list_library_info
exit

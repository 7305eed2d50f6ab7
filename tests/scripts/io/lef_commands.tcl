# Technology commands: LEF guards, usage errors and lookups that find nothing.
source tests/common/script_helpers.tcl
refused {list_layers}
refused {list_library_info}
refused {set_lefsitename CORE}
refused {list_library_cell_info INV_X1}
refused {report_lowest_pin_metals}
default_layers_info
load_lef tests/data/nangate45/NangateOpenCellLibrary.tech.lef
report_lowest_layer_info
refused {default_site_info}
refused {set_lefsitename freepdk45_38x28_10r_np_162nw_34o}
refused {list_layer -metal1}
refused {list_layer metal11}
refused {set_layer_as_lowest_metal nolayer}
refused {list_library_info -pins}
refused {list_sites extra}
refused {load_lef tests/data/nangate45/NangateOpenCellLibrary.tech.lef}
reset_layers_info
list_library_info
exit

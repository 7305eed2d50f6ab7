# The Nangate 45 nm technology and cell LEFs load in one call, technology first.
load_lef {tests/data/nangate45/NangateOpenCellLibrary.tech.lef tests/data/nangate45/NangateOpenCellLibrary.macro.mod.lef}
list_sites
set_lefsitename FreePDK45_38x28_10R_NP_162NW_34O
default_site_info
list_layer metal1
list_layer via1
list_library_cell_info AOI21_X1
set_layer_as_lowest_metal metal2
report_lowest_layer_info
list_library_info
exit

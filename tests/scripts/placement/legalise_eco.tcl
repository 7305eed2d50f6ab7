# A cell made wider by eco_set_component_libcell_type overlaps its neighbour; with -legalisation
# the rows are legalised again and the placement is legal.
load_lef tests/data/osu/osu018_stdcells.lef
load_lib tests/data/osu/osu018_stdcells.lib
load_def tests/data/def/legal_names.def
legalise_components -order 1 -blockagesmethod 0
eco_set_component_libcell_type -component {names/c;d} -type INVX8 -overlapsmethod 1 -legalisation -order 1
check_placement_is_legal
list_row_contents -row 0

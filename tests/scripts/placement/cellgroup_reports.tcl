# The cell-group reports through the program on the hand-made registers: the flat sorted summary,
# the tables at the default width and at a width too small for a name piece, the clusters, one
# group; the seed rebuild fails without groups, and with them reads the intra-cluster links alone.
source tests/common/script_helpers.tcl
load_lef tests/data/osu/osu018_stdcells.lef
load_verilog tests/data/cellgroups/register_names.v
refused {extract_strongly_connected_seed_cellgroups}
refused {report_cellgroup register_names/p_reg_0_}
refused {list_group_CCs}
extract_cellgroups -ffname DFF
report_cellgroups_summary
report_clusters_cellgroups
list_cellgroups
list_cellgroups -details
set_listcellgroups_maxcolumnwidth 1
list_cellgroups
set_listcellgroups_maxcolumnwidth 16
report_cellgroup register_names/pi2_g
report_cellgroup_parameters register_names/pi2_g
refused {report_cellgroup nosuch}
refused {list_cellgroups -bogus}
refused {list_cellgroups -details -total_sort_list}
# A model held in intra-group mode, built with the group-internal links, does not steer the
# rebuild: the bits of these registers meet in no cone, so no seed is left.
list_group_CCs -intragroupCCs
extract_strongly_connected_seed_cellgroups
refused {check_cellgroups}
puts "done"

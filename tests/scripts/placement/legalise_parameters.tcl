# The legalisation parameters: defaults, each setter's range (refusals leave the value), the
# report; the row listings; the row-contents script replaying names that hold Tcl's special
# characters.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
report_legalisation_parameters
foreach {command value} {
  set_legalisation_subrow_density_constraint 0
  set_legalisation_subrow_density_constraint 1.5
  set_legalisation_componentsorttype -1
  set_legalisation_displacementcostfunction 3
  set_legalisation_displacementweight 1.5
  set_legalisation_boundweight x
  set_legalisation_density_bins 2
  set_legalisation_clustershalos 2
  set_legalisation_MRHCtimingdrivenlegalisationcostfunction 2
} { refused [list $command $value] }
refused {set_legalisation_density_bins_constraints -horizontal 8 -vertical 4}
refused {set_legalisation_density_bins_constraints -horizontal 0 -vertical 4 -target 0.5}
refused {set_legalisation_density_bins_constraints -horizontal 8 -vertical 4 -target 1.5}
set_legalisation_subrow_density_constraint 1
set_legalisation_displacementweight 0
set_legalisation_displacementweight 1
set_legalisation_displacementcostfunction 1
set_legalisation_componentsorttype 1
set_legalisation_clustershalosvalues {10 20}
set_legalisation_clustershalostype 1
set_legalisation_clustershalosvalues {10 20}
set_legalisation_mlclustersallowedoverlapvalues {5 5}
set_legalisation_density_bins_constraints -target 0.5 -vertical 4 -horizontal 8
report_legalisation_parameters
set_legalisation_displacementcostfunction 2
set_legalisation_componentsorttype 0

load_lef tests/data/osu/osu018_stdcells.lef
load_def tests/data/def/legal_names.def
legalise_components -order 0 -blockagesmethod 0
check_placement_is_legal
list_row_contents -row 1
refused {list_row_contents -row 2}
refused {list_row_contents -row x}
save_row_contents $tmp/rows.tcl
proc rowtext {} { return [output_of list_row_contents] }
set legal [rowtext]

# Back to the illegal placement: the saved script puts every cell into the rows the legaliser
# gave it, names and all.
clear_design_data
load_def tests/data/def/legal_names.def
source $tmp/rows.tcl
if {[rowtext] ne $legal} { error "the replayed rows differ" }

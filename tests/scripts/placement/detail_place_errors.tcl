# The detailed placement setters (each refusal with its own line), the parameter report, the
# density-bin commands and detail_place's refusals: nothing changes on a refusal.
source tests/common/script_helpers.tcl
foreach {command good bad} {
  set_detail_place_density_bins 1 -1
  set_detail_place_density_bins 0 2
  set_detail_place_dplocationsextractionstep 3 0
  set_detail_place_dplocationsextractionstep 5 -1
  set_detail_place_dpmaxiterations 0 -1
  set_detail_place_dpmaxiterationsunderthreshold 0 -1
  set_detail_place_dpcostimprovementterminalcondition 0.0 -0.5
  set_detail_place_dpoverlaphandlingmethod 2 3
  set_detail_place_dpacceptbadmoves 1 2
  set_detail_place_dpcriticalcomponentssortingmethod 1 3
  set_detail_place_dpmaximumchainsize 1 0
  set_detail_place_dpmaximumchainsize 10000 -1
  set_detail_place_dptopcriticalpathsnum 0 -1
} {
  $command $good
  refused [list $command $bad]
}
refused {set_detail_place_dpmaxiterations x}
refused {report_detail_place_parameters now}
set_detail_place_dpmaxiterations 100
set_detail_place_dpmaxiterationsunderthreshold 5
set_detail_place_dpcostimprovementterminalcondition 100
set_detail_place_dpoverlaphandlingmethod 0
set_detail_place_dpcriticalcomponentssortingmethod 2
report_detail_place_parameters

# No design, no floorplan, no grid.
refused {detail_place -optmode 0}
refused {report_detail_place_density_bins}
load_lef tests/data/osu/osu018_stdcells.lef
load_verilog examples/adder_osu018.v
refused {set_detail_place_density_bins_constraints -horizontal 4 -vertical 4 -target 0.5}
initialise_floorplan -utilisation 70 -aspectratio 1
io_place
refused {set_detail_place_density_bins_constraints -horizontal 0 -vertical 4 -target 0.5}
refused {set_detail_place_density_bins_constraints -horizontal 4 -vertical x -target 0.5}
refused {set_detail_place_density_bins_constraints -horizontal 4 -vertical 4 -target 1.5}
refused {set_detail_place_density_bins_constraints -horizontal 4 -vertical 4}
minimise_WL_B2B -solver 2
global_place -solver 2 -gradient 3
# Global placement done, not legalised.
refused {detail_place -optmode 0}
legalise_components -order 0 -blockagesmethod 0
refused {detail_place -optmode 0}
set_detail_place_density_bins_constraints -horizontal 4 -vertical 3 -target 0.8
set_detail_place_density_bins 0
refused {report_detail_place_density_bins}
refused {report_region_detail_place_density_bins -startingx 0 -startingy 0 -endingx 10 -endingy 10}
set_detail_place_density_bins 1
report_detail_place_density_bins
# Bins of hundreds of cells each would make every cell's search span them: refused, and the
# grid set before stays.
refused {set_detail_place_density_bins_constraints -horizontal 1 -vertical 2 -target 1.0}
set bins [regexp -all -inline -line {^Bin (\d+) (\d+) :} [output_of report_detail_place_density_bins]]
if {[llength $bins] != 3 * 12} { error "[expr {[llength $bins] / 3}] bins after the refusal" }
refused {report_region_detail_place_density_bins -startingx 10 -startingy 0 -endingx 5 -endingy 10}
refused {report_region_detail_place_density_bins -startingx 0 -startingy 0 -endingx 10 -endingy x}
refused {detail_place -optmode 3}
refused {detail_place x -optmode}
# The switch is optional: the second word is then the mode. One pass runs even with a limit of 0.
set_detail_place_dpmaxiterations 0
detail_place 0 x
set_detail_place_dpmaxiterations 100
check_placement_is_legal

# Wirelength-only placement of the EPFL adder on OSU 0.18 cells: bound-to-bound rounds with the
# sparse Cholesky solver, then the unconnected-component report; a refused solver changes nothing.
load_lef tests/data/osu/osu018_stdcells.lef
load_verilog examples/adder_osu018.v
initialise_floorplan -utilisation 70 -aspectratio 1
io_place
if {![catch {minimise_WL_B2B -solver 5}]} { error "solver 5 accepted" }
minimise_WL_B2B -solver 1
report_design
report_unconnected_components

# Classes of interchangeable cells of the OSU 0.18 um library, with a design loaded.
load_lef tests/data/osu/osu018_stdcells.lef
load_lib tests/data/osu/osu018_stdcells.lib
if {![catch {extract_functionally_equivalent_cells}]} { error "ran without a design" }
if {![catch {list_component_identical_libcells _0584_}]} { error "ran without a design" }
load_verilog examples/adder_osu018.v
if {![catch {extract_functionally_equivalent_cells extra}]} { error "accepted an argument" }
if {![catch {list_component_identical_libcells}]} { error "ran without a component" }
if {![catch {list_component_identical_libcells no_such_component}]} { error "found a missing component" }
report_functionally_equivalent_cells
puts "before extract"
extract_functionally_equivalent_cells
report_functionally_equivalent_cells
list_component_identical_libcells adder/_0584_
list_component_identical_libcells adder/_0583_
list_library_flop_trays

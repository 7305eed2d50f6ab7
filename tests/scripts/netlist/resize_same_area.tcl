# Up- and downsizing within a class whose cells share one area (OSU 0.18 um: INVX1 and INVX2,
# AND2X1 and AND2X2, each pair 16 and 32 um^2): the cell of a larger max_capacitance is the
# larger one both ways, so that a downsize takes back an upsize; on components of a submodule.
source tests/common/script_helpers.tcl
load_lef tests/data/osu/osu018_stdcells.lef
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog tests/data/verilog/hier_registered_osu018.v

proc cell_of {component} {
  if {![regexp {Library Cell Type: (\S+)} [output_of [list list_component $component]] -> cell]} {
    error "no cell type listed for $component"
  }
  return $cell
}

# component, command, the cell after it (refused: the command fails and the cell stays)
foreach {component command want} {
  logic_block/g1 eco_upsize_component   INVX2
  logic_block/g1 eco_downsize_component INVX1
  logic_block/g1 eco_downsize_component refused
  logic_block/g3 eco_downsize_component AND2X1
  logic_block/g3 eco_downsize_component refused
  logic_block/g3 eco_upsize_component   AND2X2
  logic_block/g3 eco_upsize_component   refused
  top/g4         eco_upsize_component   INVX2
  top/g4         eco_upsize_component   INVX4
  top/g4         eco_set_component_libcell_type INVX2
  top/g4         eco_downsize_component INVX1
} {
  set before [cell_of $component]
  if {$command eq "eco_set_component_libcell_type"} {
    eco_set_component_libcell_type -component $component -type $want -overlapsmethod 0
    expect_equal "$component after $command" [cell_of $component] $want
  } elseif {$want eq "refused"} {
    refused [list $command $component]
    expect_equal "$component after a refused $command" [cell_of $component] $before
  } else {
    $command $component
    expect_equal "$component after $command from $before" [cell_of $component] $want
  }
}

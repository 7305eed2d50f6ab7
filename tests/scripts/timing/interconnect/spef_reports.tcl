# SPEF of the TAU 2015 c17 design: the load, the net printouts and their refusals, clearing.
source tests/common/script_helpers.tcl
load_lib {{tests/data/tau2015/c17_Late.lib}}
refused {report_gatepin_annotated_parasitics {inst_4/ZN}}
load_verilog tests/data/tau2015/c17.v
refused {report_gatepin_annotated_parasitics {inst_4/ZN}}
refused {report_gatepin_annotated_parasitics {inst_4/ZN} -shortest}
read_spef -longest tests/data/tau2015/c17.spef
refused {load_spef -longest tests/data/tau2015/c17.spef}
puts "--- net of inst_4/ZN ---"
report_gatepin_annotated_parasitics {inst_4/ZN} -corner 1
puts "--- connections of nx23 ---"
report_gatepin_spefnet_spefnode_connections inst_4/ZN c17/nx23 -longest
puts "--- no such node ---"
report_gatepin_spefnet_spefnode_connections inst_4/ZN nx23:99
puts "--- a pin without a net ---"
report_gatepin_spef_info {inst_4/A1}
refused {report_gatepin_annotated_parasitics {nosuch/Z}}
# The hold analysis times with the SPEF loaded for setup only: -shortest shows those nets.
puts "--- hold with the setup SPEF ---"
expect_equal "the hold printout of inst_4/ZN" \
  [string map {"INFO: No SPEF Loaded for the Shortest Path Analysis: it Times With the Longest Path Analysis Parasitics, Reported Here.\n" ""} \
    [output_of {report_gatepin_annotated_parasitics {inst_4/ZN} -shortest}]] \
  [output_of {report_gatepin_annotated_parasitics {inst_4/ZN} -longest}]
report_gatepin_spefnet_spefnode_connections inst_4/ZN c17/nx23 -shortest
refused {report_gatepin_spefnet_spefnode_connections -inst_4/ZN c17/nx23}
refused {report_gatepin_spefnet_spefnode_connections inst_4/ZN -x}
refused {report_gatepin_spefnet_spefnode_connections inst_4/ZN}
clear_spef_data
puts "--- after clearing ---"
report_gatepin_annotated_parasitics {inst_4/ZN}
load_spef -shortest tests/data/tau2015/c17.spef
report_gatepin_annotated_parasitics {inst_0/ZN} -shortest

# report_global_slack given the lists of all_outputs and get_pins, whose names are escaped
# identifiers (regbank/\dout[0]): each is reported under its own name, as the constraint
# commands read the same lists; splitting an element again took "\d" for a Tcl escape.
source tests/common/script_helpers.tcl
load_lef /usr/share/qflow/tech/osu018/osu018_stdcells.lef
set_lefsitename core
load_lib /usr/share/qflow/tech/osu018/osu018_stdcells.lib
load_verilog tests/data/cellgroups/regbank.v
create_clock clk -period 1 -name clk
report_timing

set log [output_of {report_global_slack -max [all_outputs]}]
foreach port [all_outputs] { expect_in $log "$port " }
set log [output_of {report_global_slack -rise -max [list {regbank/\rd[7]_reg/D} regbank/_105_/Y]}]
expect_in $log "regbank/\\rd\[7\]_reg/D "
expect_in $log "regbank/_105_/Y "
# An unknown name is still refused before any table.
refused {report_global_slack -max [list regbank/nosuch]}

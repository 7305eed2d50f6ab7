# The netlist edit commands on the EPFL adder (OSU 0.18 um cells): their messages, their
# refusals (each a Tcl error that leaves every gatepin's connections as they were) and
# their successes.
source tests/common/script_helpers.tcl
proc refused {script} {
  if {![catch {uplevel 1 $script} message]} { error "accepted: $script" }
  if {$message ne ""} { puts $message }
}
proc netlist {} { return [output_of list_gatepins] }

refused {eco_insert_buffer BUFX2 -from adder/_0586_/Y}
load_lef {tests/data/osu/osu018_stdcells.lef}
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog examples/adder_osu018.v
set before [netlist]

# Refusals, before any change.
refused {eco_insert_buffer BUFX2}
refused {eco_insert_buffer NOCELL -from adder/_0586_/Y}
# A buffer gets gatepins for one input and one output pin: a gate, a flip-flop or a two-output
# cell would stand with a signal pin of no gatepin, which the timing runs after it trip over.
refused {eco_insert_buffer NAND2X1 -from adder/_0586_/Y}
refused {eco_insert_buffer DFFPOSX1 -from adder/_0586_/Y -to {adder/_1130_/A}}
refused {eco_insert_buffer HAX1 -from adder/_0586_/Y -to {adder/_0755_/A adder/_1130_/A}}
refused {eco_insert_buffer BUFX2 -from adder/_0586_/Q}
refused {eco_insert_buffer BUFX2 -from adder/_0586_/A}
refused {eco_insert_buffer BUFX2 -from adder/cOut}
refused {eco_insert_buffer BUFX2 -from adder/_0586_/Y -to {adder/_1256_/A}}
refused {eco_insert_buffer BUFX2 -from adder/_0586_/Y -to {adder/_0755_/A adder/_1256_/A}}
refused {eco_insert_buffer BUFX2 -from adder/_0586_/Y -to {adder/_0755_/Y}}
refused {eco_insert_buffer BUFX2 -from adder/_0586_/Y -to {}}
refused {remove_buffer adder/_0586_}
refused {remove_buffer adder/nothing}
refused {eco_insert_new_component -name n1 -type NAND2X1 -predecessors {} -successors {}}
refused {eco_insert_new_component -name n1 -type NAND2X1 -predecessors {adder/_0586_/Y adder/nope} -successors {}}
refused {eco_insert_new_component -name n1 -type NAND2X1 -predecessors {adder/_0586_/Y} -successors {{adder/_0755_/Y}}}
refused {eco_insert_new_component -name _0586_ -type NAND2X1 -predecessors {adder/_0586_/Y} -successors {}}
refused {eco_replicate_component -component adder/nothing -successors {}}
refused {eco_replicate_component -component adder/_0586_}
refused {eco_swap_component_pins adder/_0586_/A adder/_0755_/A}
refused {eco_swap_component_pins adder/_0586_/A adder/_0586_/Y}
refused {eco_downsize_component adder/_0586_}
refused {eco_set_component_libcell_type -component adder/_0586_ -type AND2X2}
refused {eco_set_component_libcell_type -component adder/_0586_ -type OR2X1 -overlapsmethod 0}
refused {eco_set_component_libcell_type -component adder/_0586_ -type AND2X2 -overlapsmethod 7}
refused {eco_move_cell -coordinate {1 2} adder/_0586_}
if {[netlist] ne $before} { error "a refused edit changed the netlist" }

# Successes.
eco_insert_buffer BUFX2 -from adder/_0586_/Y
remove_buffer adder/Vuruzavuvudar_BUF_ALLF_0
eco_insert_buffer BUFX4 -from adder/_0586_/Y -to {adder/_1130_/A}
eco_insert_buffer BUFX2 -from adder/_0586_/Y -to {adder/_0755_/A adder/Vuruzavuvudar_BUF_0/A}
eco_insert_new_component -name n1 -type NAND2X1 -predecessors {adder/_0586_/Y adder/_0755_/Y} -successors {{}}
eco_replicate_component -component adder/_0755_ -successors {}
eco_replicate_component -component adder/_0755_ -successors {} -name twin
eco_swap_component_pins adder/_1130_/A adder/_1130_/B
eco_upsize_component adder/_0586_
# AND2X2 is the largest AND2: the refusal's result says so, as the downsize's from AND2X1 did.
refused {eco_upsize_component adder/_0586_}
eco_downsize_component adder/Vuruzavuvudar_BUF_0
eco_set_component_libcell_type -component adder/_0586_ -type AND2X2 -overlapsmethod 0 -order 1
eco_tmr_component adder/_0755_
check_design

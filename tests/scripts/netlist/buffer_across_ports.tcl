# A buffer in front of several receivers of a net that crosses module ports: the top module's
# r0/Q reaches g0/A in the top module, o0/A and o1/B in outer and i0/A and i1/A in inner (inside
# outer). The buffer goes onto the wire that holds all the receivers, as far up as whole ports
# allow; the receivers move to its output, the written netlist is the same circuit as the one
# read, and the incremental timing after the edit is a full timing. Part of a port's inside
# together with receivers outside it cannot be cut on one wire and is refused, netlist untouched.
source tests/common/script_helpers.tcl
load_lef tests/data/osu/osu018_stdcells.lef
load_lib tests/data/osu/osu018_stdcells.lib
set netlist tests/data/verilog/hier_port_fanout_osu018.v

proc load_timed {} {
  output_of {
    clear_design_data
    load_verilog $::netlist
    create_clock -name clk -period 1 [get_ports clk]
    set_input_delay 0.2 -clock clk [get_ports {d0 d1}]
    set_output_delay 0.1 -clock clk [get_ports {q_y q_z q_t}]
  }
  full_timing
}

# The written netlist, flattened, against the one read (the cells' functions from the library).
proc expect_same_circuit {label} {
  if {[on_path yosys] eq ""} { return }
  set written $::env(TALVO_TEST_TMP)/edited.v
  output_of [list save_verilog $written]
  set f [open $::env(TALVO_TEST_TMP)/eq.ys w]
  puts $f "read_liberty -ignore_miss_func tests/data/osu/osu018_stdcells.lib
read_verilog $::netlist
flatten top
rename top gold
delete inner outer
read_verilog $written
flatten top
rename top gate
equiv_make gold gate equiv
hierarchy -top equiv
equiv_simple -seq 2
equiv_induct
equiv_status -assert"
  close $f
  if {[catch {exec yosys -q -s $::env(TALVO_TEST_TMP)/eq.ys} log]} { error "$label: not equivalent:\n$log" }
}

# Receivers, the module the buffer goes into and the pins its output then drives.
set cases {
  {{inner/i0/A inner/i1/A} outer {outer/u_in/a inner/a}}
  {{inner/i0/A inner/i1/A outer/o0/A} outer {outer/o0/A inner/a outer/u_in/a}}
  {{inner/i1/A outer/o1/B inner/i0/A outer/o0/A} top {top/u/a outer/a}}
  {{inner/i0/A inner/i1/A outer/o0/A outer/o1/B top/g0/A} top {top/u/a outer/a top/g0/A}}
}
foreach c $cases {
  lassign $c receivers module driven
  load_timed
  set log [output_of [list eco_insert_buffer BUFX2 -from top/r0/Q -to $receivers]]
  if {![regexp {Buffer (\S+) added to netlist} $log -> buffer]} { error "$receivers: no buffer:\n$log" }
  expect_equal "$receivers: module of $buffer" [lindex [split $buffer /] 0] $module
  set out [output_of [list list_gatepin $buffer/Y]]
  foreach pin $driven { expect_in $out "\n$pin " }
  expect_incremental_equals_full "buffer before $receivers"
  expect_same_circuit "buffer before $receivers"
}

# Part of inner's inside, or of outer's, with receivers outside it.
foreach receivers {{inner/i0/A outer/o0/A} {outer/o1/B top/g0/A}} {
  load_timed
  set before [list [output_of {list_gatepin top/r0/Q}] [endpoint_slacks -longest]]
  refused [list eco_insert_buffer BUFX2 -from top/r0/Q -to $receivers]
  expect_equal "$receivers refused: netlist and timing" [list [output_of {list_gatepin top/r0/Q}] \
                                                             [endpoint_slacks -longest]] $before
}

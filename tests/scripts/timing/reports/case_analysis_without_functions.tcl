# A constant on a top-level input, on a library whose cells give no logic function (the TAU 2015
# libraries): the inverter it feeds has every input constant and an unknown value, so its output
# never switches, nor does the inverter behind it; the AND gate they feed still passes its other
# input, a flip-flop's output, to the output port. Each analysis then times exactly what a false
# path from the constant input leaves, as OpenSTA does (set_case_analysis 1 on sel: y setup
# slack 719.577 ps, hold 268.7556 ps, those of set_false_path -from sel; 200.8289 ps of hold
# without either). Before, the
# AND gate waited for an arrival from the still inverter, so that y and everything behind the
# gate went untimed, setup and hold (s1196 with one such constant: 11 output ports at the slack
# of an unreached pin, 720 ps, where OpenSTA has down to -12.1 ps).
source tests/common/script_helpers.tcl
set tmp $::env(TALVO_TEST_TMP)
set data tests/data/tau2015
set f [open $tmp/caf.v w]
puts $f {module caf (clk, sel, d, e, y, z);
  input clk, sel, d, e;
  output y, z;
  wire q, n1, n2, n3;
  DFF_X1 r0 (.D(d), .CK(clk), .Q(q));
  INV_X1 u1 (.A(sel), .ZN(n1));
  INV_X1 u2 (.A(n1), .ZN(n2));
  AND2_X1 u3 (.A1(n2), .A2(q), .ZN(n3));
  BUF_X1 u4 (.A(n3), .Z(y));
  AND2_X1 u5 (.A1(n1), .A2(e), .ZN(z));
endmodule}
close $f

output_of { load_lib [list [list $data/c17_Late.lib]] }
proc caf_slacks {exception} {
  output_of {
    catch clear_design_data
    load_verilog $::tmp/caf.v
    create_clock -period 1000 -name clk [get_ports clk]
    set_input_delay 20 -clock clk [get_ports {sel d e}]
    set_output_delay 100 -clock clk [get_ports {y z}]
    uplevel #0 $exception
  }
  full_timing
  set result {}
  foreach side {-longest -shortest} { lappend result [endpoint_slacks $side] }
  return $result
}

set false [caf_slacks {set_false_path -from [get_ports sel]}]
set case [caf_slacks {set_case_analysis 1 [get_ports sel]}]
foreach side {setup hold} f $false c $case {
  expect_equal "$side endpoints under the constant" [lsort [dict keys $c]] [lsort [dict keys $f]]
  dict for {pin slack} $f { expect_equal "$side $pin under the constant" [dict get $c $pin] $slack }
}
expect_near "setup slack of y" [dict get [lindex $case 0] caf/y] 0.719577 0.0001
expect_near "hold slack of y" [dict get [lindex $case 1] caf/y] 0.268756 0.0001

# Edits behind the still pins and among them, timed incrementally, equal a full timing under the
# constant. A buffer behind a still inverter is still too, which only the constant propagation of
# a full pass finds: an incremental update had timed it and the pins it drives as live (the AND
# gate's output took the buffer's slew, 2 fs of hold slack at an s1196 output).
# Every connected pin's slews are compared too: the pins that never switch keep none.
proc pin_slews {} {
  set result {}
  output_of {
    foreach pin [get_pins */*] {
      foreach side {-longest -shortest} {
        if {![catch {get_pin_transition $pin $side -max} slew]} { dict set result "$pin $side" $slew }
      }
    }
  }
  return $result
}
foreach {edit label} {{eco_insert_buffer BUF_X2 -from caf/u3/ZN} "buffer behind the AND gate"
                      {eco_insert_buffer BUF_X1 -from caf/u1/ZN} "buffer behind the still inverter"} {
  output_of $edit
  incremental_update
  set slews [pin_slews]
  expect_incremental_equals_full $label
  dict for {pin slew} [pin_slews] { expect_equal "$label: slew of $pin" [dict get $slews $pin] $slew }
}

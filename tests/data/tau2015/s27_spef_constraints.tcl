# s27's clock, input and output delays, input transitions and output load, as the SPEF comparisons
# with the other analyser use them.
load_verilog tests/data/tau2015/s27.v
create_clock clk_net -period 1 -name clk_net
foreach port {G0 G1 G2 G3 clk_net reset_net} {
  foreach side {-min -max} {
    foreach edge {-rise -fall} {
      set_input_delay 0 $side $edge -clock clk_net [get_ports $port]
      set_input_transition 5 $side $edge [get_ports $port]
    }
  }
}
foreach side {-min -max} {
  foreach edge {-rise -fall} { set_output_delay 0 $side $edge -clock clk_net [get_ports G17] }
}
set_load 4 -max -pin_load [get_ports G17]

// Hand-made: the clock net also feeds two AND gates (OSU 0.18 um cells,
// tests/data/osu/osu018_stdcells.lib), one with a data input from a port, one with a flip-flop's
// output; each gate drives an output port through a buffer: the clock reaches those ports as data.
module clock_and_data_gates (clk, d, o, o2);
  input clk, d;
  output o, o2;
  wire q, n1, n2;
  DFFPOSX1 r0 (.CLK(clk), .D(d), .Q(q));
  AND2X2 a0 (.A(clk), .B(d), .Y(n1));
  BUFX2 b0 (.A(n1), .Y(o));
  AND2X2 a1 (.A(clk), .B(q), .Y(n2));
  BUFX2 b1 (.A(n2), .Y(o2));
endmodule

// Hand-made (OSU 0.18 um cells, tests/data/osu/osu018_stdcells.lib): the clock used as data into
// flip-flops' data pins. An enable ANDed with the clock clocks r1 and, buffered, is r3's data; the
// clock XORed with a flip-flop's output is r2's data; the inverted clock is the data of r4, clocked
// on the falling edge.
module clock_as_data (clk, en, d, q0, q1, q2, q3, q4);
  input clk, en, d;
  output q0, q1, q2, q3, q4;
  wire gclk, n1, n2, n3;
  DFFPOSX1 r0 (.CLK(clk), .D(d), .Q(q0));
  AND2X2 g0 (.A(clk), .B(en), .Y(gclk));
  DFFPOSX1 r1 (.CLK(gclk), .D(q0), .Q(q1));
  XOR2X1 x0 (.A(clk), .B(q0), .Y(n1));
  DFFPOSX1 r2 (.CLK(clk), .D(n1), .Q(q2));
  BUFX2 b0 (.A(gclk), .Y(n2));
  DFFPOSX1 r3 (.CLK(clk), .D(n2), .Q(q3));
  INVX1 i0 (.A(clk), .Y(n3));
  DFFNEGX1 r4 (.CLK(clk), .D(n3), .Q(q4));
endmodule

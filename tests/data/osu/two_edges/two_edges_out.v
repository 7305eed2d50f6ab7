// Outputs required from the falling edge of one clock: r0 takes its rising edge, f1 its falling
// edge through the inverter ci; y0, y1 and y2 have their delays given from the falling edge (from
// r0, from f1, from both), y3 from the rising edge.
module two_edges_out (clk, a, y0, y1, y2, y3);
  input clk, a;
  output y0, y1, y2, y3;
  wire clkb, q0, q1;
  INVX1 ci (.A(clk), .Y(clkb));
  DFFPOSX1 r0 (.D(a), .CLK(clk), .Q(q0));
  DFFPOSX1 f1 (.D(a), .CLK(clkb), .Q(q1));
  BUFX2 b0 (.A(q0), .Y(y0));
  BUFX2 b1 (.A(q1), .Y(y1));
  NAND2X1 n2 (.A(q0), .B(q1), .Y(y2));
  BUFX2 b3 (.A(q0), .Y(y3));
endmodule

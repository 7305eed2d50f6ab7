// One clock's two edges: r0 and r3 take the rising edge of clk, f1 and f2 take it through the
// inverter ci, n4 is a falling-edge cell on clk itself. Paths launched on one edge and captured on
// the other, an end point (f2/D) reached from both edges, and an input (a) whose delay is given
// from the falling edge.
module two_edges (clk, a, y, z);
  input clk, a;
  output y, z;
  wire clkb, q0, q1, q2, q3, n0, n1, n2, n3, n4;
  INVX1 ci (.A(clk), .Y(clkb));
  DFFPOSX1 r0 (.D(n0), .CLK(clk), .Q(q0));
  DFFPOSX1 f1 (.D(n1), .CLK(clkb), .Q(q1));
  DFFPOSX1 f2 (.D(n2), .CLK(clkb), .Q(q2));
  DFFPOSX1 r3 (.D(n3), .CLK(clk), .Q(q3));
  DFFNEGX1 n4 (.D(q3), .CLK(clk), .Q(z));
  INVX1 u0 (.A(a), .Y(n0));
  INVX1 u1 (.A(q0), .Y(n1));
  INVX1 u2 (.A(q1), .Y(n4));
  NAND2X1 u3 (.A(n4), .B(q0), .Y(n2));
  BUFX2 u4 (.A(q1), .Y(n3));
  BUFX2 u5 (.A(q2), .Y(y));
endmodule

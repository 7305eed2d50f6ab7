// A flip-flop launching a chain of four gates into a second flip-flop and, through a buffer, into
// the output port y: two violating endpoints at a 0.5 ns clock, each reached through several pins.
module tns_chain (clk, a, b, y);
  input clk, a, b;
  output y;
  wire q0, n1, n2, n3, n4, q1;
  DFFPOSX1 f0 (.D(a), .CLK(clk), .Q(q0));
  INVX1 u1 (.A(q0), .Y(n1));
  NAND2X1 u2 (.A(n1), .B(b), .Y(n2));
  INVX1 u3 (.A(n2), .Y(n3));
  NOR2X1 u4 (.A(n3), .B(q1), .Y(n4));
  DFFPOSX1 f1 (.D(n4), .CLK(clk), .Q(q1));
  BUFX2 u5 (.A(n4), .Y(y));
endmodule

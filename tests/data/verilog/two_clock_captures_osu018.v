// Two clocks; data captured by several flip-flops behind one pin: n4 by clka's falling edge (cn),
// its rising edge (cr) and clkb (cp); n8 by clkb at a flip-flop (cq) and at an output (qc).
module two_clock_captures (clka, clkb, d, e, qa, qb, qc);
  input clka, clkb, d, e;
  output qa, qb, qc;
  wire n1, n2, n3, n4, n5, n6, n7, n8, n10;
  DFFPOSX1 pa (.CLK(clka), .D(d), .Q(n1));
  DFFNEGX1 na (.CLK(clka), .D(e), .Q(n2));
  BUFX2 b1 (.A(n1), .Y(n3));
  INVX1 i1 (.A(n3), .Y(n4));
  DFFNEGX1 cn (.CLK(clka), .D(n4), .Q(n5));
  DFFPOSX1 cp (.CLK(clkb), .D(n4), .Q(n6));
  DFFPOSX1 cr (.CLK(clka), .D(n4), .Q(n7));
  BUFX2 b2 (.A(n2), .Y(n8));
  DFFPOSX1 cq (.CLK(clkb), .D(n8), .Q(n10));
  BUFX2 o1 (.A(n5), .Y(qa));
  BUFX2 o2 (.A(n6), .Y(qb));
  BUFX2 o3 (.A(n8), .Y(qc));
endmodule

// Two clocks; pins reached by data of several launch edges: g's output by clka's rise (pa) and
// its fall (na), captured by clkb (cz) and at an output (qz); h's by clka's fall (na) and clkb's
// rise (pb), captured by clkb (cy).
module two_clock_launch_edges (clka, clkb, d, e, f, qz, qy);
  input clka, clkb, d, e, f;
  output qz, qy;
  wire n1, n2, n3, n4, n5, n6, n7, n8;
  DFFPOSX1 pa (.CLK(clka), .D(d), .Q(n1));
  DFFNEGX1 na (.CLK(clka), .D(e), .Q(n2));
  DFFPOSX1 pb (.CLK(clkb), .D(f), .Q(n3));
  BUFX2 b1 (.A(n1), .Y(n4));
  AND2X2 g (.A(n4), .B(n2), .Y(n5));
  DFFPOSX1 cz (.CLK(clkb), .D(n5), .Q(n6));
  NAND2X1 h (.A(n2), .B(n3), .Y(n7));
  DFFPOSX1 cy (.CLK(clkb), .D(n7), .Q(n8));
  BUFX2 o1 (.A(n5), .Y(qz));
  BUFX2 o2 (.A(n8), .Y(qy));
endmodule

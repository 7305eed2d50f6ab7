// Flip-flops of both edges of two clocks: the falling edge of clka feeds the rising edge of clkb
// and back; an input and an output timed from clka's falling-edge flip-flops.
module two_clock_edges (clka, clkb, d, qa, qb);
  input clka, clkb, d;
  output qa, qb;
  wire n1, n2, n3, n4;
  DFFNEGX1 na1 (.CLK(clka), .D(d), .Q(n1));
  DFFPOSX1 pb1 (.CLK(clkb), .D(n1), .Q(n2));
  DFFNEGX1 na2 (.CLK(clka), .D(n2), .Q(n3));
  BUFX2 ba (.A(n3), .Y(qa));
  DFFPOSX1 pb2 (.CLK(clkb), .D(n3), .Q(n4));
  BUFX2 bb (.A(n4), .Y(qb));
endmodule

// Two clocks; a gate of clka's clock network (gaa) whose enable is data of clka's falling edge
// (ea) and of clkb (eb, through two buffers), the gated clock used at the output ga and to clock
// ra1, which drives the output qa.
module two_clock_gate_edges (clka, clkb, ena, enb, d, qa, ga);
  input clka, clkb, ena, enb, d;
  output qa, ga;
  wire eqa, eqb, b1, b2, eq, gclka, q1;
  DFFNEGX1 ea (.CLK(clka), .D(ena), .Q(eqa));
  DFFPOSX1 eb (.CLK(clkb), .D(enb), .Q(eqb));
  BUFX2 s1 (.A(eqb), .Y(b1));
  BUFX2 s2 (.A(b1), .Y(b2));
  AND2X2 en (.A(eqa), .B(b2), .Y(eq));
  AND2X2 gaa (.A(clka), .B(eq), .Y(gclka));
  DFFPOSX1 ra1 (.CLK(gclka), .D(d), .Q(q1));
  BUFX2 ba (.A(q1), .Y(qa));
  BUFX2 bga (.A(gclka), .Y(ga));
endmodule

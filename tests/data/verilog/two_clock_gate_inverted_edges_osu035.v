// One clock's data of both edges into a gate of its inverted clock network: gaa gates clka's
// inversion with an enable of clka's falling edge (ea) and of its rising one (eb, through two
// buffers); the gated clock is used at the output ga and clocks ra1, which drives qa.
module two_clock_gate_inverted_edges (clka, clkb, ena, enb, d, qa, ga);
  input clka, clkb, ena, enb, d;
  output qa, ga;
  wire ck_n, eqa, eqb, b1, b2, eq, gclka, q1;
  DFFNEGX1 ea (.CLK(clka), .D(ena), .Q(eqa));
  DFFPOSX1 eb (.CLK(clka), .D(enb), .Q(eqb));
  BUFX2 s1 (.A(eqb), .Y(b1));
  BUFX2 s2 (.A(b1), .Y(b2));
  AND2X2 en (.A(eqa), .B(b2), .Y(eq));
  INVX1 ci (.A(clka), .Y(ck_n));
  AND2X2 gaa (.A(ck_n), .B(eq), .Y(gclka));
  DFFPOSX1 ra1 (.CLK(gclka), .D(d), .Q(q1));
  BUFX2 ba (.A(q1), .Y(qa));
  BUFX2 bga (.A(gclka), .Y(ga));
endmodule

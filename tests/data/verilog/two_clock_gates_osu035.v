module two_clock_gates (clka, clkb, ena, enb, d, qa, qb, ga, gb);
  input clka, clkb, ena, enb, d;
  output qa, qb, ga, gb;
  wire eqa, gclka, q1, q2, gclkb, q3, q4;
  DFFNEGX1 ea (.CLK(clka), .D(ena), .Q(eqa));
  AND2X2 gaa (.A(clka), .B(eqa), .Y(gclka));
  DFFPOSX1 ra1 (.CLK(gclka), .D(d), .Q(q1));
  DFFPOSX1 ra2 (.CLK(clka), .D(q1), .Q(q2));
  BUFX2 ba (.A(q2), .Y(qa));
  BUFX2 bga (.A(gclka), .Y(ga));
  AND2X2 gbb (.A(clkb), .B(enb), .Y(gclkb));
  DFFPOSX1 rb1 (.CLK(gclkb), .D(q2), .Q(q3));
  DFFPOSX1 rb2 (.CLK(clkb), .D(q3), .Q(q4));
  BUFX2 bb (.A(q4), .Y(qb));
  BUFX2 bgb (.A(gclkb), .Y(gb));
endmodule

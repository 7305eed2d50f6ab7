// Flip-flops with asynchronous set and reset (DFFSR): f0 reset by rn with its set tied off,
// f1 set by rn with its reset tied off, f2 reset by rn and set by sn.
module set_reset (clk, rn, sn, a, b, c, y, z, w);
  input clk, rn, sn, a, b, c;
  output y, z, w;
  wire qa, qb, qc;
  DFFSR f0 (.CLK(clk), .D(a), .Q(qa), .R(rn), .S(1'b1));
  DFFSR f1 (.CLK(clk), .D(b), .Q(qb), .R(1'b1), .S(rn));
  DFFSR f2 (.CLK(clk), .D(c), .Q(qc), .R(rn), .S(sn));
  INVX1 i0 (.A(qa), .Y(y));
  INVX1 i1 (.A(qb), .Y(z));
  INVX1 i2 (.A(qc), .Y(w));
endmodule

// Hand-made for the cell-group tests (OSU 0.18 um cells): registers whose bit names differ only
// in their digits, with the gates that drive them.
//   data_reg_0_/_1_/_12_ one register (DFFSR): bit 0 has three drivers (d0, r0, s0), bits 1 and 12
//     two each (their R pins come from a port): growth makes two groups of three.
//   data_reg (no digit) is in no group; a_1 and a1 are two registers (stems "a_" and "a").
//   u1/q_reg_0_ and u2/q_reg_1_ are one register (only the leaf after the last "/" counts).
//   s_reg_0_/_1_ share their one driver gs: it joins no group and is a common component.
//   m_reg_0_/_1_ are driven by a NAND2 and a NOR2: one group, none with identical cells only.
//   p_reg_0_..3_ are driven by inverters fed by XOR2 gates: a cluster of three levels.
module register_names (clk, rst, a, b, c, d, y);
  input clk, rst, a, b, c, d;
  output y;
  wire d0, d1, d12, s0, s1, s12, r0, ns0, ns1, nm0, nm1;
  wire gs, q0, q1, q12, qa1, qa_1, qd, qq0, qq1, qs0, qs1, qm0, qm1;
  wire pi0, pi1, pi2, pi3, px0, px1, px2, px3, qp0, qp1, qp2, qp3;

  NAND2X1 d0_g (.A(a), .B(b), .Y(d0));
  NAND2X1 d1_g (.A(b), .B(c), .Y(d1));
  NAND2X1 d12_g (.A(c), .B(d), .Y(d12));
  INVX1 s0_g (.A(a), .Y(s0));
  INVX1 s1_g (.A(b), .Y(s1));
  INVX1 s12_g (.A(c), .Y(s12));
  INVX1 r0_g (.A(d), .Y(r0));
  DFFSR data_reg_0_ (.D(d0), .S(s0), .R(r0), .CLK(clk), .Q(q0));
  DFFSR data_reg_1_ (.D(d1), .S(s1), .R(rst), .CLK(clk), .Q(q1));
  DFFSR data_reg_12_ (.D(d12), .S(s12), .R(rst), .CLK(clk), .Q(q12));

  DFFPOSX1 data_reg (.D(a), .CLK(clk), .Q(qd));
  DFFPOSX1 a_1 (.D(b), .CLK(clk), .Q(qa_1));
  DFFPOSX1 a1 (.D(c), .CLK(clk), .Q(qa1));

  DFFPOSX1 \u1/q_reg_0_ (.D(q0), .CLK(clk), .Q(qq0));
  DFFPOSX1 \u2/q_reg_1_ (.D(q1), .CLK(clk), .Q(qq1));

  NAND2X1 gs_g (.A(a), .B(d), .Y(gs));
  DFFPOSX1 s_reg_0_ (.D(gs), .CLK(clk), .Q(qs0));
  DFFPOSX1 s_reg_1_ (.D(gs), .CLK(clk), .Q(qs1));

  NAND2X1 m0_g (.A(qs0), .B(qq0), .Y(nm0));
  NOR2X1 m1_g (.A(qs1), .B(qq1), .Y(nm1));
  DFFPOSX1 m_reg_0_ (.D(nm0), .CLK(clk), .Q(qm0));
  DFFPOSX1 m_reg_1_ (.D(nm1), .CLK(clk), .Q(qm1));

  XOR2X1 px0_g (.A(qm0), .B(a), .Y(px0));
  XOR2X1 px1_g (.A(qm1), .B(b), .Y(px1));
  XOR2X1 px2_g (.A(qa1), .B(c), .Y(px2));
  XOR2X1 px3_g (.A(qa_1), .B(d), .Y(px3));
  INVX1 pi0_g (.A(px0), .Y(pi0));
  INVX1 pi1_g (.A(px1), .Y(pi1));
  INVX1 pi2_g (.A(px2), .Y(pi2));
  INVX1 pi3_g (.A(px3), .Y(pi3));
  DFFPOSX1 p_reg_0_ (.D(pi0), .CLK(clk), .Q(qp0));
  DFFPOSX1 p_reg_1_ (.D(pi1), .CLK(clk), .Q(qp1));
  DFFPOSX1 p_reg_2_ (.D(pi2), .CLK(clk), .Q(qp2));
  DFFPOSX1 p_reg_3_ (.D(pi3), .CLK(clk), .Q(qp3));

  AND2X1 y_g (.A(qp0), .B(qp3), .Y(y));
endmodule

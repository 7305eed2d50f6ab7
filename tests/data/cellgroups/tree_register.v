// Hand-made for the tree-matched growth tests (OSU 0.18 um cells): a 4-bit register whose bits
// have identical three-level cones n_i <- (x_i, y_i) <- z_i: z_i drives both x_i and y_i, so it is
// reached twice inside its own cone (a secondary tree). z_i also takes w_i, except that bits 1 and
// 2 share one gate w12: it is common to two cones and ends in one tree only.
module tree_register (clk, a, c, q0, q1, q2, q3);
  input clk, a, c;
  output q0, q1, q2, q3;
  wire n0, x0, y0, z0;
  wire n1, x1, y1, z1;
  wire n2, x2, y2, z2;
  wire n3, x3, y3, z3;
  wire w0, w12, w3;
  INVX1 w0_g (.A(c), .Y(w0));
  INVX1 w12_g (.A(c), .Y(w12));
  INVX1 w3_g (.A(c), .Y(w3));
  NAND2X1 z0_g (.A(a), .B(w0), .Y(z0));
  INVX1 x0_g (.A(z0), .Y(x0));
  INVX1 y0_g (.A(z0), .Y(y0));
  NAND2X1 n0_g (.A(x0), .B(y0), .Y(n0));
  DFFPOSX1 q_reg_0_ (.D(n0), .CLK(clk), .Q(q0));
  NAND2X1 z1_g (.A(a), .B(w12), .Y(z1));
  INVX1 x1_g (.A(z1), .Y(x1));
  INVX1 y1_g (.A(z1), .Y(y1));
  NAND2X1 n1_g (.A(x1), .B(y1), .Y(n1));
  DFFPOSX1 q_reg_1_ (.D(n1), .CLK(clk), .Q(q1));
  NAND2X1 z2_g (.A(a), .B(w12), .Y(z2));
  INVX1 x2_g (.A(z2), .Y(x2));
  INVX1 y2_g (.A(z2), .Y(y2));
  NAND2X1 n2_g (.A(x2), .B(y2), .Y(n2));
  DFFPOSX1 q_reg_2_ (.D(n2), .CLK(clk), .Q(q2));
  NAND2X1 z3_g (.A(a), .B(w3), .Y(z3));
  INVX1 x3_g (.A(z3), .Y(x3));
  INVX1 y3_g (.A(z3), .Y(y3));
  NAND2X1 n3_g (.A(x3), .B(y3), .Y(n3));
  DFFPOSX1 q_reg_3_ (.D(n3), .CLK(clk), .Q(q3));
endmodule

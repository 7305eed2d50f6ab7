// Hand-made for the tree-matched growth tests (OSU 0.18 um cells): a 4-bit register whose bits
// have identical cones n_i <- (x_i, y_i) <- (z_i, s_i): x_i and y_i both take z_i and s_i, so each
// is reached twice inside its own cone. Bits 1 and 2 share one gate s12: it reconverges inside
// bit 1's cone before bit 2 reaches it, so it is common to two cones and ends in no group.
module tree_register_shared (clk, a, c, q0, q1, q2, q3);
  input clk, a, c;
  output q0, q1, q2, q3;
  wire n0, x0, y0, z0, s0;
  wire n1, x1, y1, z1;
  wire n2, x2, y2, z2;
  wire n3, x3, y3, z3, s3;
  wire s12;
  INVX1 s0_g (.A(c), .Y(s0));
  INVX1 s12_g (.A(c), .Y(s12));
  INVX1 s3_g (.A(c), .Y(s3));
  INVX1 z0_g (.A(a), .Y(z0));
  NAND2X1 x0_g (.A(z0), .B(s0), .Y(x0));
  NAND2X1 y0_g (.A(z0), .B(s0), .Y(y0));
  NAND2X1 n0_g (.A(x0), .B(y0), .Y(n0));
  DFFPOSX1 q_reg_0_ (.D(n0), .CLK(clk), .Q(q0));
  INVX1 z1_g (.A(a), .Y(z1));
  NAND2X1 x1_g (.A(z1), .B(s12), .Y(x1));
  NAND2X1 y1_g (.A(z1), .B(s12), .Y(y1));
  NAND2X1 n1_g (.A(x1), .B(y1), .Y(n1));
  DFFPOSX1 q_reg_1_ (.D(n1), .CLK(clk), .Q(q1));
  INVX1 z2_g (.A(a), .Y(z2));
  NAND2X1 x2_g (.A(z2), .B(s12), .Y(x2));
  NAND2X1 y2_g (.A(z2), .B(s12), .Y(y2));
  NAND2X1 n2_g (.A(x2), .B(y2), .Y(n2));
  DFFPOSX1 q_reg_2_ (.D(n2), .CLK(clk), .Q(q2));
  INVX1 z3_g (.A(a), .Y(z3));
  NAND2X1 x3_g (.A(z3), .B(s3), .Y(x3));
  NAND2X1 y3_g (.A(z3), .B(s3), .Y(y3));
  NAND2X1 n3_g (.A(x3), .B(y3), .Y(n3));
  DFFPOSX1 q_reg_3_ (.D(n3), .CLK(clk), .Q(q3));
endmodule

// ISCAS-85 c17 written by hand as six OSU 0.18 um NAND2X1 cells.
module c17 (N1, N2, N3, N6, N7, N22, N23);
  input N1, N2, N3, N6, N7;
  output N22, N23;
  wire N10, N11, N16, N19;
  NAND2X1 U1 (.A(N1), .B(N3), .Y(N10));
  NAND2X1 U2 (.A(N3), .B(N6), .Y(N11));
  NAND2X1 U3 (.A(N2), .B(N11), .Y(N16));
  NAND2X1 U4 (.A(N11), .B(N7), .Y(N19));
  NAND2X1 U5 (.A(N10), .B(N16), .Y(N22));
  NAND2X1 U6 (.A(N16), .B(N19), .Y(N23));
endmodule

// Three levels: top instantiates mid, mid instantiates leaf and has a cell of its own.
module leaf (a, b, y);
  input a, b;
  output y;
  NAND2_X1 g1 (.A1(a), .A2(b), .ZN(y));
endmodule

module mid (a, b, c, y);
  input a, b, c;
  output y;
  wire t;
  leaf u_leaf (.a(a), .b(b), .y(t));
  NAND2_X1 g2 (.A1(t), .A2(c), .ZN(y));
endmodule

module top (a, b, c, y, z);
  input a, b, c;
  output y, z;
  mid u_mid (.a(a), .b(b), .c(c), .y(y));
  INV_X1 g3 (.A(y), .ZN(z));
endmodule

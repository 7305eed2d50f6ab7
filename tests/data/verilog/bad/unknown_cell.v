module top (a, b, y);
  input a, b;
  output y;
  NAND9_X1 g1 (.A1(a), .A2(b), .ZN(y));
endmodule

module top (a, b, c, y);
  input a b c;
  output y;
  NAND2_X1 g1 (.A1(a), .A2(b), .ZN(y));
endmodule

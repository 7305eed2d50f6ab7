module top (a, b, y);
  input a;
  output y;
  NAND2_X1 g1 (.A1(a), .A2(a), .ZN(y));
endmodule

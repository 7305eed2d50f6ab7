module top (a, y);
  input a;
  output y;
  INV_X1 g1 (.A(a), .ZN(y));
endmodule
module top (a, y);
  input a;
  output y;
  INV_X1 g1 (.A(a), .ZN(y));
endmodule

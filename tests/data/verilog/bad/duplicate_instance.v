module top (a, b, y, z);
  input a, b;
  output y, z;
  INV_X1 g1 (.A(a), .ZN(y));
  INV_X1 g1 (.A(b), .ZN(z));
endmodule

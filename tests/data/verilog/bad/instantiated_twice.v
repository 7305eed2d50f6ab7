module leaf (a, y);
  input a;
  output y;
  INV_X1 g1 (.A(a), .ZN(y));
endmodule
module top (a, b, y, z);
  input a, b;
  output y, z;
  leaf u1 (.a(a), .y(y));
  leaf u2 (.a(b), .y(z));
endmodule

module leaf (d, y);
  input [1:0] d;
  output y;
  NAND2_X1 g1 (.A1(d[0]), .A2(d[1]), .ZN(y));
endmodule
module top (x, y);
  input [3:0] x;
  output y;
  leaf u1 (.d(x), .y(y));
endmodule

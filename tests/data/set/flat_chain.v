module chain (a, b, clk, q);
  input a, b, clk;
  output q;
  wire n0, n1, n2, n3, n4;
  INV u0 (.A(a), .Y(n0));
  BUF u1 (.A(n0), .Y(n1));
  INV u2 (.A(n1), .Y(n2));
  XOR2 u3 (.A(n2), .B(b), .Y(n3));
  NAND2 u4 (.A(n2), .B(n3), .Y(n4));
  DFF u5 (.D(n4), .CLK(clk), .Q(q));
endmodule

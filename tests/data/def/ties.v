// Hand-made: the connections a placed design keeps besides its cell-to-cell nets. An input that
// feeds a cell and, by an assign, an output; a port-to-port assign with nothing else on the net;
// an output assigned from another that a cell drives and a cell reads; outputs and cell inputs
// tied to constants; an input that drives nothing.
module ties (a, b, c, d, y0, y1, y2, y3, y4, y5, y6);
  input a, b, c, d;
  output y0, y1, y2, y3, y4, y5, y6;
  wire n1, n2, n3, n4, n5;
  INVX1 g1 (.A(a), .Y(n1));
  NAND2X1 g2 (.A(n1), .B(1'h1), .Y(n2));
  NOR2X1 g3 (.A(n2), .B(1'b0), .Y(n3));
  INVX1 g4 (.A(n3), .Y(n4));
  BUFX2 g5 (.A(n4), .Y(y2));
  AND2X2 g6 (.A(c), .B(y2), .Y(y6));
  NAND2X1 g7 (.A(1'h1), .B(c), .Y(n5));
  INVX1 g8 (.A(n5), .Y());
  assign y0 = a;
  assign y1 = b;
  assign y3 = y2;
  assign y4 = 1'h1;
  assign y5 = 1'b0;
endmodule

// Five OSU 0.18 um cells: an inverter chain whose middle driver u2 fans out over a branching
// wire (five_cells.spef) to an inverter, a NAND2 and a NOR2.
module five_cells (a, b, c, y1, y2, y3);
  input a, b, c;
  output y1, y2, y3;
  wire n1, n2;
  INVX1 u1 (.A(a), .Y(n1));
  INVX1 u2 (.A(n1), .Y(n2));
  INVX1 u3 (.A(n2), .Y(y1));
  NAND2X1 u4 (.A(n2), .B(b), .Y(y2));
  NOR2X1 u5 (.A(n2), .B(c), .Y(y3));
endmodule

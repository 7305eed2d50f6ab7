// Hand-made for the cell-group writers (OSU 0.18 um cells): registers and gates whose escaped
// names hold what Tcl reads specially (brackets, braces, "$", a quote, a backslash), at the top
// and in two submodule instances (the netlist is uniquified). The four top registers with their four drivers, and the
// two submodule registers, make the groups of the writer tests.
module leaf (clk, a, q);
  input clk, a;
  output q;
  wire n;
  INVX1 \g[0]  (.A(a), .Y(n));
  DFFPOSX1 \data[3]_reg  (.D(n), .CLK(clk), .Q(q));
endmodule

module leaf2 (clk, a, q);
  input clk, a;
  output q;
  wire n;
  INVX1 \g[0]  (.A(a), .Y(n));
  DFFPOSX1 \data[3]_reg  (.D(n), .CLK(clk), .Q(q));
endmodule

module odd_names (clk, a, b, c, d, y0, y1, y2, y3, y4, y5);
  input clk, a, b, c, d;
  output y0, y1, y2, y3, y4, y5;
  wire n0, n1, n2, n3;
  INVX1 \inv{0}  (.A(a), .Y(n0));
  INVX1 \inv$1  (.A(b), .Y(n1));
  INVX1 \inv"2  (.A(c), .Y(n2));
  INVX1 \inv\3  (.A(d), .Y(n3));
  DFFPOSX1 \data[3]_reg  (.D(n0), .CLK(clk), .Q(y0));
  DFFPOSX1 \u{1}$x  (.D(n1), .CLK(clk), .Q(y1));
  DFFPOSX1 \q"t  (.D(n2), .CLK(clk), .Q(y2));
  DFFPOSX1 \b\s  (.D(n3), .CLK(clk), .Q(y3));
  leaf \u[1]  (.clk(clk), .a(a), .q(y4));
  leaf2 u2 (.clk(clk), .a(b), .q(y5));
endmodule

// Parents that join ports of their submodules: mid ties two inputs of leaf to one net and
// both bits of its bus input to another; leaf passes one input straight to an output, which
// mid feeds back into its own logic; top ties two inputs of mid together. Each module, read
// alone, keeps its cells on its own ports. OSU 0.18 um cells.
module leaf (a, b, d, c, y, z, w, v);
  input a, b, c;
  input [1:0] d;
  output y, z, w, v;
  INVX1 u1 ( .A(a), .Y(y) );
  NAND2X1 u2 ( .A(b), .B(d[1]), .Y(z) );
  NOR2X1 u3 ( .A(d[0]), .B(c), .Y(v) );
  assign w = c;
endmodule

module mid (p, q, r, y, z, o);
  input p, q, r;
  output y, z, o;
  wire w, v;
  leaf l1 ( .a(p), .b(p), .d({q, q}), .c(r), .y(y), .z(z), .w(w), .v(v) );
  AND2X1 g1 ( .A(w), .B(v), .Y(o) );
endmodule

module top (x, k, y, z, o);
  input x, k;
  output y, z, o;
  mid m1 ( .p(x), .q(x), .r(k), .y(y), .z(z), .o(o) );
endmodule

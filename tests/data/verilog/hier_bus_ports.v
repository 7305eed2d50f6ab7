// Three levels whose header ports are not one entry each: a two-bit bus (mid, top) and a
// renamed port that joins two nets (leaf's .in({p, q})).
module leaf (.in({p, q}), y);
  input p, q;
  output y;
  NAND2_X1 g1 (.A1(p), .A2(q), .ZN(y));
endmodule

module mid (a, c, y);
  input [1:0] a;
  input c;
  output y;
  wire t;
  leaf u_leaf (.in(a), .y(t));
  NAND2_X1 g2 (.A1(t), .A2(c), .ZN(y));
endmodule

module top (a, c, y, z);
  input [1:0] a;
  input c;
  output y, z;
  mid u_mid (.a(a), .c(c), .y(y));
  INV_X1 g3 (.A(y), .ZN(z));
endmodule

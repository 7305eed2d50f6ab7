// Hand-made: flip-flops of the top module launch into a submodule of OSU 0.18 um gates
// (tests/data/osu/osu018_stdcells.lib) and capture its results, so that register-to-register
// paths cross module ports in both directions; one net of the submodule fans out to six pins.
module logic_block (a, b, c, y, z);
  input a, b, c;
  output y, z;
  wire n0, n1, n2, n3;
  NAND2X1 g0 (.A(a), .B(b), .Y(n0));
  INVX1 g1 (.A(n0), .Y(n1));
  NOR2X1 g2 (.A(n1), .B(c), .Y(n2));
  AND2X2 g3 (.A(n2), .B(a), .Y(n3));
  INVX1 l0 (.A(n3), .Y(y));
  NAND2X1 l1 (.A(n3), .B(n1), .Y(z));
  INVX1 l2 (.A(n3), .Y(w2));
  INVX1 l3 (.A(n3), .Y(w3));
  INVX1 l4 (.A(n3), .Y(w4));
  INVX1 l5 (.A(n3), .Y(w5));
endmodule

module top (clk, d0, d1, d2, o0, o1);
  input clk, d0, d1, d2;
  output o0, o1;
  wire q0, q1, q2, y, z, t;
  DFFPOSX1 r0 (.CLK(clk), .D(d0), .Q(q0));
  DFFPOSX1 r1 (.CLK(clk), .D(d1), .Q(q1));
  DFFPOSX1 r2 (.CLK(clk), .D(d2), .Q(q2));
  logic_block u (.a(q0), .b(q1), .c(q2), .y(y), .z(z));
  INVX1 g4 (.A(y), .Y(t));
  DFFPOSX1 r3 (.CLK(clk), .D(t), .Q(o0));
  DFFPOSX1 r4 (.CLK(clk), .D(z), .Q(o1));
endmodule

// Hand-made: a flip-flop output fans out to a gate of the top module and, through an input port,
// to gates of a submodule and of a submodule inside that one, so that one net's receivers sit on
// three wires of three modules (OSU 0.18 um gates of tests/data/osu/osu018_stdcells.lib).
module inner (a, y);
  input a;
  output y;
  wire n0;
  INVX1 i0 (.A(a), .Y(n0));
  NAND2X1 i1 (.A(a), .B(n0), .Y(y));
endmodule

module outer (a, b, y, z);
  input a, b;
  output y, z;
  wire t;
  inner u_in (.a(a), .y(t));
  NAND2X1 o0 (.A(a), .B(b), .Y(y));
  NOR2X1 o1 (.A(t), .B(a), .Y(z));
endmodule

module top (clk, d0, d1, q_y, q_z, q_t);
  input clk, d0, d1;
  output q_y, q_z, q_t;
  wire q0, q1, y, z, t0;
  DFFPOSX1 r0 (.CLK(clk), .D(d0), .Q(q0));
  DFFPOSX1 r1 (.CLK(clk), .D(d1), .Q(q1));
  outer u (.a(q0), .b(q1), .y(y), .z(z));
  INVX1 g0 (.A(q0), .Y(t0));
  DFFPOSX1 r2 (.CLK(clk), .D(y), .Q(q_y));
  DFFPOSX1 r3 (.CLK(clk), .D(z), .Q(q_z));
  DFFPOSX1 r4 (.CLK(clk), .D(t0), .Q(q_t));
endmodule

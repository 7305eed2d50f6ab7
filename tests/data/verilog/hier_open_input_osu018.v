// Hand-made: a submodule instance whose input port b the top module leaves unconnected, once
// left out of the instance and once written empty, between flip-flops of OSU 0.18 um gates
// (tests/data/osu/osu018_stdcells.lib).
module sub (a, b, y);
  input a, b;
  output y;
  NAND2X1 g (.A(a), .B(b), .Y(y));
endmodule

module sub2 (a, b, y);
  input a, b;
  output y;
  NOR2X1 g (.A(a), .B(b), .Y(y));
endmodule

module top (clk, d, q0, q1);
  input clk, d;
  output q0, q1;
  wire r, y0, y1;
  DFFPOSX1 ri (.CLK(clk), .D(d), .Q(r));
  sub u0 (.a(r), .y(y0));
  sub2 u1 (.a(r), .b(), .y(y1));
  DFFPOSX1 ro0 (.CLK(clk), .D(y0), .Q(q0));
  DFFPOSX1 ro1 (.CLK(clk), .D(y1), .Q(q1));
endmodule

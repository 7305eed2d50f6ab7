// A bus of an array of buses, as yosys 0.23 names it without flattening (\q[0], \q[1]: escaped
// names), passed to submodules by a part select (\q[0] [3:2]) and by a concatenation of bit
// selects ({ \q[1] [0], \q[0] [1] }). Synthesised onto the OSU 0.18 um cells from this RTL
// (hierarchy; synth; dfflibmap; abc; opt_clean; write_verilog -noattr -noexpr), the one module
// sub written twice as sub2 and sub3, so that each is instantiated once:
//   module sub2 (input [1:0] a, input b, output y); assign y = ^a & b; endmodule
//   module top6 (input clk, input [3:0] x, output y, output z);
//     wire [3:0] q [0:1];
//     assign q[0] = ~x;
//     assign q[1] = x + 4'd3;
//     sub2 s1 (.a(q[0][3:2]), .b(q[1][0]), .y(y));
//     sub2 s2 (.a({q[1][0], q[0][1]}), .b(q[1][3]), .y(z));
//   endmodule

module sub2(a, b, y);
  wire _0_;
  input [1:0] a;
  wire [1:0] a;
  input b;
  wire b;
  output y;
  wire y;
  OAI21X1 _1_ (
    .A(a[1]),
    .B(a[0]),
    .C(b),
    .Y(_0_)
  );
  AOI21X1 _2_ (
    .A(a[1]),
    .B(a[0]),
    .C(_0_),
    .Y(y)
  );
endmodule

module sub3(a, b, y);
  wire _0_;
  input [1:0] a;
  wire [1:0] a;
  input b;
  wire b;
  output y;
  wire y;
  OAI21X1 _1_ (
    .A(a[1]),
    .B(a[0]),
    .C(b),
    .Y(_0_)
  );
  AOI21X1 _2_ (
    .A(a[1]),
    .B(a[0]),
    .C(_0_),
    .Y(y)
  );
endmodule

module escaped_selects(clk, x, y, z);
  wire _0_;
  input clk;
  wire clk;
  wire [3:0] \q[0] ;
  wire [3:0] \q[1] ;
  input [3:0] x;
  wire [3:0] x;
  output y;
  wire y;
  output z;
  wire z;
  INVX1 _1_ (
    .A(x[1]),
    .Y(\q[0] [1])
  );
  INVX1 _2_ (
    .A(x[0]),
    .Y(\q[1] [0])
  );
  INVX1 _3_ (
    .A(x[3]),
    .Y(\q[0] [3])
  );
  INVX1 _4_ (
    .A(x[2]),
    .Y(\q[0] [2])
  );
  OAI21X1 _5_ (
    .A(x[1]),
    .B(x[0]),
    .C(x[2]),
    .Y(_0_)
  );
  XNOR2X1 _6_ (
    .A(x[3]),
    .B(_0_),
    .Y(\q[1] [3])
  );
  sub2 s1 (
    .a(\q[0] [3:2]),
    .b(\q[1] [0]),
    .y(y)
  );
  sub3 s2 (
    .a({ \q[1] [0], \q[0] [1] }),
    .b(\q[1] [3]),
    .y(z)
  );
  assign \q[0] [0] = \q[1] [0];
endmodule

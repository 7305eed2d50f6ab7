// Two instances of one parameterised module, as yosys 0.23 writes them without flattening: one
// module per parameter value, named "\$paramod\stage\K=..." (a name that opens with a backslash).
// Synthesised from this RTL onto the OSU 0.18 um cells (read_verilog; hierarchy; synth; dfflibmap;
// abc; opt_clean; write_verilog -noattr):
//   module stage #(parameter K = 1) (input clk, input [1:0] a, input [1:0] b, output reg [1:0] q);
//     always @(posedge clk) q <= (a + b + K) ^ {q[0], q[1]};
//   endmodule
//   module paramod_hier(input clk, input [1:0] x, input [1:0] y, output [1:0] z);
//     wire [1:0] q1, q2;
//     stage #(.K(1)) u1(.clk(clk), .a(x), .b(y), .q(q1));
//     stage #(.K(2)) u2(.clk(clk), .a(q1), .b(x), .q(q2));
//     assign z = q2 ^ q1;
//   endmodule
module \$paramod\stage\K=s32'00000000000000000000000000000001 (clk, a, b, q);
  wire [1:0] _00_;
  wire _01_;
  wire _02_;
  wire _03_;
  wire _04_;
  input [1:0] a;
  wire [1:0] a;
  input [1:0] b;
  wire [1:0] b;
  input clk;
  wire clk;
  output [1:0] q;
  wire [1:0] q;
  NOR2X1 _05_ (
    .A(b[0]),
    .B(a[0]),
    .Y(_04_)
  );
  XOR2X1 _06_ (
    .A(b[0]),
    .B(a[0]),
    .Y(_01_)
  );
  XNOR2X1 _07_ (
    .A(q[1]),
    .B(_01_),
    .Y(_00_[0])
  );
  XNOR2X1 _08_ (
    .A(q[0]),
    .B(_04_),
    .Y(_02_)
  );
  XNOR2X1 _09_ (
    .A(b[1]),
    .B(a[1]),
    .Y(_03_)
  );
  XNOR2X1 _10_ (
    .A(_02_),
    .B(_03_),
    .Y(_00_[1])
  );
  DFFPOSX1 _11_ (
    .CLK(clk),
    .D(_00_[0]),
    .Q(q[0])
  );
  DFFPOSX1 _12_ (
    .CLK(clk),
    .D(_00_[1]),
    .Q(q[1])
  );
endmodule

module \$paramod\stage\K=s32'00000000000000000000000000000010 (clk, a, b, q);
  wire [1:0] _00_;
  wire _01_;
  wire _02_;
  wire _03_;
  wire _04_;
  input [1:0] a;
  wire [1:0] a;
  input [1:0] b;
  wire [1:0] b;
  input clk;
  wire clk;
  output [1:0] q;
  wire [1:0] q;
  NAND2X1 _05_ (
    .A(b[0]),
    .B(a[0]),
    .Y(_04_)
  );
  XNOR2X1 _06_ (
    .A(b[0]),
    .B(a[0]),
    .Y(_01_)
  );
  XNOR2X1 _07_ (
    .A(q[1]),
    .B(_01_),
    .Y(_00_[0])
  );
  XOR2X1 _08_ (
    .A(q[0]),
    .B(_04_),
    .Y(_02_)
  );
  XNOR2X1 _09_ (
    .A(b[1]),
    .B(a[1]),
    .Y(_03_)
  );
  XNOR2X1 _10_ (
    .A(_02_),
    .B(_03_),
    .Y(_00_[1])
  );
  DFFPOSX1 _11_ (
    .CLK(clk),
    .D(_00_[0]),
    .Q(q[0])
  );
  DFFPOSX1 _12_ (
    .CLK(clk),
    .D(_00_[1]),
    .Q(q[1])
  );
endmodule

module paramod_hier(clk, x, y, z);
  input clk;
  wire clk;
  wire [1:0] q1;
  wire [1:0] q2;
  input [1:0] x;
  wire [1:0] x;
  input [1:0] y;
  wire [1:0] y;
  output [1:0] z;
  wire [1:0] z;
  XOR2X1 _0_ (
    .A(q1[0]),
    .B(q2[0]),
    .Y(z[0])
  );
  XOR2X1 _1_ (
    .A(q1[1]),
    .B(q2[1]),
    .Y(z[1])
  );
  \$paramod\stage\K=s32'00000000000000000000000000000001  u1 (
    .a(x),
    .b(y),
    .clk(clk),
    .q(q1)
  );
  \$paramod\stage\K=s32'00000000000000000000000000000010  u2 (
    .a(q1),
    .b(x),
    .clk(clk),
    .q(q2)
  );
endmodule

// A six-bit counter on the falling edge of one clock (DFFNEGX1), counting while `en`, whose delay
// is given from the rising edge, is high: the data pins of the upper bits are reached from both
// edges through XOR2X1 and XNOR2X1 cells (non-unate arcs), whose two input edges have delays of
// their own. Mapped onto the OSU 0.35 um cells with yosys (dfflibmap, abc) from a two-line
// always block.
module two_edges_counter(clk, en, q);
  wire _00_;
  wire _01_;
  wire _02_;
  wire _03_;
  wire _04_;
  wire _05_;
  wire _06_;
  wire _07_;
  wire _08_;
  wire _09_;
  wire _10_;
  wire _11_;
  wire _12_;
  input clk;
  wire clk;
  input en;
  wire en;
  output [5:0] q;
  wire [5:0] q;
  INVX1 _13_ (
    .A(q[2]),
    .Y(_06_)
  );
  NAND2X1 _14_ (
    .A(q[0]),
    .B(en),
    .Y(_07_)
  );
  XOR2X1 _15_ (
    .A(q[0]),
    .B(en),
    .Y(_00_)
  );
  NAND3X1 _16_ (
    .A(q[0]),
    .B(q[1]),
    .C(en),
    .Y(_08_)
  );
  XNOR2X1 _17_ (
    .A(q[1]),
    .B(_07_),
    .Y(_01_)
  );
  NAND2X1 _18_ (
    .A(q[1]),
    .B(q[2]),
    .Y(_09_)
  );
  NOR2X1 _19_ (
    .A(_07_),
    .B(_09_),
    .Y(_10_)
  );
  AOI21X1 _20_ (
    .A(_06_),
    .B(_08_),
    .C(_10_),
    .Y(_02_)
  );
  NAND2X1 _21_ (
    .A(q[3]),
    .B(_10_),
    .Y(_11_)
  );
  XOR2X1 _22_ (
    .A(q[3]),
    .B(_10_),
    .Y(_03_)
  );
  NAND3X1 _23_ (
    .A(q[3]),
    .B(q[4]),
    .C(_10_),
    .Y(_12_)
  );
  XNOR2X1 _24_ (
    .A(q[4]),
    .B(_11_),
    .Y(_04_)
  );
  XNOR2X1 _25_ (
    .A(q[5]),
    .B(_12_),
    .Y(_05_)
  );
  DFFNEGX1 _26_ (
    .CLK(clk),
    .D(_00_),
    .Q(q[0])
  );
  DFFNEGX1 _27_ (
    .CLK(clk),
    .D(_01_),
    .Q(q[1])
  );
  DFFNEGX1 _28_ (
    .CLK(clk),
    .D(_02_),
    .Q(q[2])
  );
  DFFNEGX1 _29_ (
    .CLK(clk),
    .D(_03_),
    .Q(q[3])
  );
  DFFNEGX1 _30_ (
    .CLK(clk),
    .D(_04_),
    .Q(q[4])
  );
  DFFNEGX1 _31_ (
    .CLK(clk),
    .D(_05_),
    .Q(q[5])
  );
endmodule


// Made with yosys (0.23) from the RTL below onto the OSU 0.18 um cells (synth -flatten, dfflibmap, abc,
// insbuf -buf BUFX2 A Y): an enable flip-flop on the falling edge ANDed with the clock (_22_), and a
// clock multiplexer folded into an OAI21 and an inverter (_23_, _24_) whose select and enable are data.
//   module g(input clk, input en, input [3:0] d, input a, input sel, output [3:0] q, output gclk_o, output mclk_o, output y);
//     reg e; always @(negedge clk) e <= en;
//     wire gclk = clk & e;
//     assign gclk_o = gclk;
//     wire mclk = sel ? gclk : clk;
//     assign mclk_o = mclk ^ a;
//     reg [3:0] r; always @(posedge gclk) r <= r + d;
//     reg [3:0] s; always @(posedge mclk) s <= s ^ r;
//     assign q = s;
//     assign y = ^r;
//   endmodule

module g(clk, en, d, a, sel, q, gclk_o, mclk_o, y);
  wire [3:0] _00_;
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
  wire _13_;
  wire _14_;
  wire _15_;
  wire [3:0] _16_;
  wire [3:0] _17_;
  input a;
  wire a;
  input clk;
  wire clk;
  input [3:0] d;
  wire [3:0] d;
  wire e;
  input en;
  wire en;
  wire gclk;
  output gclk_o;
  wire gclk_o;
  wire mclk;
  output mclk_o;
  wire mclk_o;
  output [3:0] q;
  wire [3:0] q;
  wire [3:0] r;
  wire [3:0] s;
  input sel;
  wire sel;
  output y;
  wire y;
  INVX1 _18_ (
    .A(sel),
    .Y(_01_)
  );
  XOR2X1 _19_ (
    .A(r[1]),
    .B(r[0]),
    .Y(_02_)
  );
  XNOR2X1 _20_ (
    .A(r[3]),
    .B(r[2]),
    .Y(_03_)
  );
  XNOR2X1 _21_ (
    .A(_02_),
    .B(_03_),
    .Y(y)
  );
  AND2X1 _22_ (
    .A(e),
    .B(clk),
    .Y(gclk)
  );
  OAI21X1 _23_ (
    .A(e),
    .B(_01_),
    .C(clk),
    .Y(_04_)
  );
  INVX1 _24_ (
    .A(_04_),
    .Y(mclk)
  );
  NAND2X1 _25_ (
    .A(d[0]),
    .B(r[0]),
    .Y(_05_)
  );
  NAND2X1 _26_ (
    .A(d[1]),
    .B(r[1]),
    .Y(_06_)
  );
  NOR2X1 _27_ (
    .A(d[1]),
    .B(r[1]),
    .Y(_07_)
  );
  XOR2X1 _28_ (
    .A(d[1]),
    .B(r[1]),
    .Y(_08_)
  );
  XNOR2X1 _29_ (
    .A(_05_),
    .B(_08_),
    .Y(_17_[1])
  );
  OAI21X1 _30_ (
    .A(_05_),
    .B(_07_),
    .C(_06_),
    .Y(_09_)
  );
  AND2X1 _31_ (
    .A(r[2]),
    .B(d[2]),
    .Y(_10_)
  );
  NAND2X1 _32_ (
    .A(r[2]),
    .B(d[2]),
    .Y(_11_)
  );
  OR2X1 _33_ (
    .A(r[2]),
    .B(d[2]),
    .Y(_12_)
  );
  NAND2X1 _34_ (
    .A(_11_),
    .B(_12_),
    .Y(_13_)
  );
  XNOR2X1 _35_ (
    .A(_09_),
    .B(_13_),
    .Y(_17_[2])
  );
  AOI21X1 _36_ (
    .A(_09_),
    .B(_12_),
    .C(_10_),
    .Y(_14_)
  );
  XOR2X1 _37_ (
    .A(r[3]),
    .B(d[3]),
    .Y(_15_)
  );
  XNOR2X1 _38_ (
    .A(_14_),
    .B(_15_),
    .Y(_17_[3])
  );
  XOR2X1 _39_ (
    .A(d[0]),
    .B(r[0]),
    .Y(_16_[0])
  );
  XNOR2X1 _40_ (
    .A(a),
    .B(_04_),
    .Y(mclk_o)
  );
  XOR2X1 _41_ (
    .A(r[0]),
    .B(s[0]),
    .Y(_00_[0])
  );
  XOR2X1 _42_ (
    .A(r[1]),
    .B(s[1]),
    .Y(_00_[1])
  );
  XOR2X1 _43_ (
    .A(r[2]),
    .B(s[2]),
    .Y(_00_[2])
  );
  XOR2X1 _44_ (
    .A(r[3]),
    .B(s[3]),
    .Y(_00_[3])
  );
  DFFPOSX1 _45_ (
    .CLK(mclk),
    .D(_00_[0]),
    .Q(s[0])
  );
  DFFPOSX1 _46_ (
    .CLK(mclk),
    .D(_00_[1]),
    .Q(s[1])
  );
  DFFPOSX1 _47_ (
    .CLK(mclk),
    .D(_00_[2]),
    .Q(s[2])
  );
  DFFPOSX1 _48_ (
    .CLK(mclk),
    .D(_00_[3]),
    .Q(s[3])
  );
  DFFPOSX1 _49_ (
    .CLK(gclk),
    .D(_16_[0]),
    .Q(r[0])
  );
  DFFPOSX1 _50_ (
    .CLK(gclk),
    .D(_17_[1]),
    .Q(r[1])
  );
  DFFPOSX1 _51_ (
    .CLK(gclk),
    .D(_17_[2]),
    .Q(r[2])
  );
  DFFPOSX1 _52_ (
    .CLK(gclk),
    .D(_17_[3]),
    .Q(r[3])
  );
  DFFNEGX1 _53_ (
    .CLK(clk),
    .D(en),
    .Q(e)
  );
  BUFX2 _54_ (
    .A(_16_[0]),
    .Y(_17_[0])
  );
  BUFX2 _55_ (
    .A(gclk),
    .Y(gclk_o)
  );
  BUFX2 _56_ (
    .A(s[0]),
    .Y(q[0])
  );
  BUFX2 _57_ (
    .A(s[1]),
    .Y(q[1])
  );
  BUFX2 _58_ (
    .A(s[2]),
    .Y(q[2])
  );
  BUFX2 _59_ (
    .A(s[3]),
    .Y(q[3])
  );
endmodule

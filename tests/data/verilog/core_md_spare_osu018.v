// A processor core in miniature, as synthesis leaves it: the top module `core` instantiates a
// multiplier and a divider, each kept as a module of its own, and the file also holds
// `core_spare`, a module that nothing instantiates.
// Made with Yosys 0.23 on the OSU 0.18 um cells (tests/data/osu/osu018_stdcells.lib) from
//   core_mul (input [3:0] a, b, output [7:0] p):   assign p = a * b;
//   core_div (input [3:0] a, b, output [3:0] q):   assign q = b != 0 ? a / b : 4'd0;
//   core (input clk, input [3:0] a, b, output reg [7:0] p, output reg [3:0] q): u_mul and u_div
//     on a and b, their results registered on the rising edge of clk;
//   core_spare (input [3:0] a, output [3:0] y):    assign y = ~a ^ {a[0], a[3:1]};
// by `hierarchy -top core; synth -top core; dfflibmap -liberty LIB; abc -liberty LIB; opt_clean;
// write_verilog -noattr -noexpr` (core_spare by `synth -top core_spare; abc -liberty LIB`), the
// spare module placed between the top module and the divider.

module core(clk, a, b, p, q);
  input [3:0] a;
  wire [3:0] a;
  input [3:0] b;
  wire [3:0] b;
  input clk;
  wire clk;
  output [7:0] p;
  wire [7:0] p;
  wire [7:0] pm;
  output [3:0] q;
  wire [3:0] q;
  wire [3:0] qd;
  DFFPOSX1 _00_ (
    .CLK(clk),
    .D(pm[0]),
    .Q(p[0])
  );
  DFFPOSX1 _01_ (
    .CLK(clk),
    .D(pm[1]),
    .Q(p[1])
  );
  DFFPOSX1 _02_ (
    .CLK(clk),
    .D(pm[2]),
    .Q(p[2])
  );
  DFFPOSX1 _03_ (
    .CLK(clk),
    .D(pm[3]),
    .Q(p[3])
  );
  DFFPOSX1 _04_ (
    .CLK(clk),
    .D(pm[4]),
    .Q(p[4])
  );
  DFFPOSX1 _05_ (
    .CLK(clk),
    .D(pm[5]),
    .Q(p[5])
  );
  DFFPOSX1 _06_ (
    .CLK(clk),
    .D(pm[6]),
    .Q(p[6])
  );
  DFFPOSX1 _07_ (
    .CLK(clk),
    .D(pm[7]),
    .Q(p[7])
  );
  DFFPOSX1 _08_ (
    .CLK(clk),
    .D(qd[0]),
    .Q(q[0])
  );
  DFFPOSX1 _09_ (
    .CLK(clk),
    .D(qd[1]),
    .Q(q[1])
  );
  DFFPOSX1 _10_ (
    .CLK(clk),
    .D(qd[2]),
    .Q(q[2])
  );
  DFFPOSX1 _11_ (
    .CLK(clk),
    .D(qd[3]),
    .Q(q[3])
  );
  core_div u_div (
    .a(a),
    .b(b),
    .q(qd)
  );
  core_mul u_mul (
    .a(a),
    .b(b),
    .p(pm)
  );
endmodule

module core_spare(a, y);
  input [3:0] a;
  wire [3:0] a;
  output [3:0] y;
  wire [3:0] y;
  XNOR2X1 _0_ (
    .A(a[1]),
    .B(a[0]),
    .Y(y[0])
  );
  XNOR2X1 _1_ (
    .A(a[1]),
    .B(a[2]),
    .Y(y[1])
  );
  XNOR2X1 _2_ (
    .A(a[2]),
    .B(a[3]),
    .Y(y[2])
  );
  XNOR2X1 _3_ (
    .A(a[0]),
    .B(a[3]),
    .Y(y[3])
  );
endmodule

module core_div(a, b, q);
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
  wire _13_;
  wire _14_;
  wire _15_;
  wire _16_;
  wire _17_;
  wire _18_;
  wire _19_;
  wire _20_;
  wire _21_;
  wire _22_;
  wire _23_;
  wire _24_;
  wire _25_;
  wire _26_;
  wire _27_;
  wire _28_;
  wire _29_;
  wire _30_;
  wire _31_;
  wire _32_;
  wire _33_;
  wire _34_;
  wire _35_;
  wire _36_;
  wire _37_;
  wire _38_;
  wire _39_;
  wire _40_;
  wire _41_;
  wire _42_;
  wire _43_;
  input [3:0] a;
  wire [3:0] a;
  input [3:0] b;
  wire [3:0] b;
  output [3:0] q;
  wire [3:0] q;
  INVX1 _44_ (
    .A(a[3]),
    .Y(_00_)
  );
  INVX1 _45_ (
    .A(b[0]),
    .Y(_01_)
  );
  INVX1 _46_ (
    .A(a[2]),
    .Y(_02_)
  );
  INVX1 _47_ (
    .A(a[1]),
    .Y(_03_)
  );
  INVX1 _48_ (
    .A(b[1]),
    .Y(_04_)
  );
  INVX1 _49_ (
    .A(b[3]),
    .Y(_05_)
  );
  OR2X1 _50_ (
    .A(b[2]),
    .B(b[3]),
    .Y(_06_)
  );
  NOR3X1 _51_ (
    .A(b[2]),
    .B(b[1]),
    .C(b[3]),
    .Y(_07_)
  );
  OR2X1 _52_ (
    .A(b[1]),
    .B(_06_),
    .Y(_08_)
  );
  AOI21X1 _53_ (
    .A(b[0]),
    .B(_07_),
    .C(_00_),
    .Y(_09_)
  );
  NAND2X1 _54_ (
    .A(_04_),
    .B(_09_),
    .Y(_10_)
  );
  NAND2X1 _55_ (
    .A(b[0]),
    .B(_02_),
    .Y(_11_)
  );
  NAND2X1 _56_ (
    .A(_00_),
    .B(b[1]),
    .Y(_12_)
  );
  AOI22X1 _57_ (
    .A(_04_),
    .B(_09_),
    .C(_11_),
    .D(_12_),
    .Y(_13_)
  );
  OR2X1 _58_ (
    .A(_06_),
    .B(_13_),
    .Y(_14_)
  );
  NOR2X1 _59_ (
    .A(_06_),
    .B(_10_),
    .Y(_15_)
  );
  AOI21X1 _60_ (
    .A(_09_),
    .B(_14_),
    .C(_15_),
    .Y(_16_)
  );
  NOR2X1 _61_ (
    .A(b[3]),
    .B(_16_),
    .Y(_17_)
  );
  NOR3X1 _62_ (
    .A(_01_),
    .B(_06_),
    .C(_13_),
    .Y(_18_)
  );
  NOR2X1 _63_ (
    .A(_02_),
    .B(_18_),
    .Y(_19_)
  );
  NOR3X1 _64_ (
    .A(_02_),
    .B(b[1]),
    .C(_18_),
    .Y(_20_)
  );
  INVX1 _65_ (
    .A(_20_),
    .Y(_21_)
  );
  NAND2X1 _66_ (
    .A(b[0]),
    .B(_03_),
    .Y(_22_)
  );
  OAI21X1 _67_ (
    .A(_02_),
    .B(_18_),
    .C(b[1]),
    .Y(_23_)
  );
  NAND2X1 _68_ (
    .A(_21_),
    .B(_23_),
    .Y(_24_)
  );
  AOI21X1 _69_ (
    .A(_22_),
    .B(_23_),
    .C(_20_),
    .Y(_25_)
  );
  NAND2X1 _70_ (
    .A(b[2]),
    .B(_25_),
    .Y(_26_)
  );
  NOR2X1 _71_ (
    .A(b[2]),
    .B(_25_),
    .Y(_27_)
  );
  AOI22X1 _72_ (
    .A(_17_),
    .B(_26_),
    .C(_27_),
    .D(_05_),
    .Y(_28_)
  );
  NOR2X1 _73_ (
    .A(_01_),
    .B(_28_),
    .Y(_29_)
  );
  NOR2X1 _74_ (
    .A(_01_),
    .B(a[0]),
    .Y(_30_)
  );
  NOR2X1 _75_ (
    .A(b[1]),
    .B(_30_),
    .Y(_31_)
  );
  XNOR2X1 _76_ (
    .A(_03_),
    .B(_29_),
    .Y(_32_)
  );
  XNOR2X1 _77_ (
    .A(_22_),
    .B(_24_),
    .Y(_33_)
  );
  MUX2X1 _78_ (
    .A(_19_),
    .B(_33_),
    .S(_28_),
    .Y(_34_)
  );
  AOI22X1 _79_ (
    .A(b[1]),
    .B(_30_),
    .C(_34_),
    .D(b[2]),
    .Y(_35_)
  );
  OAI21X1 _80_ (
    .A(_31_),
    .B(_32_),
    .C(_35_),
    .Y(_36_)
  );
  NOR2X1 _81_ (
    .A(b[2]),
    .B(_34_),
    .Y(_37_)
  );
  XNOR2X1 _82_ (
    .A(b[2]),
    .B(_25_),
    .Y(_38_)
  );
  AOI21X1 _83_ (
    .A(_17_),
    .B(_38_),
    .C(_37_),
    .Y(_39_)
  );
  NOR2X1 _84_ (
    .A(b[0]),
    .B(_08_),
    .Y(_40_)
  );
  NAND2X1 _85_ (
    .A(b[3]),
    .B(_16_),
    .Y(_41_)
  );
  OAI21X1 _86_ (
    .A(b[0]),
    .B(_08_),
    .C(_41_),
    .Y(_42_)
  );
  AOI21X1 _87_ (
    .A(_36_),
    .B(_39_),
    .C(_42_),
    .Y(q[0])
  );
  NOR2X1 _88_ (
    .A(_28_),
    .B(_40_),
    .Y(q[1])
  );
  NOR2X1 _89_ (
    .A(_14_),
    .B(_40_),
    .Y(q[2])
  );
  NAND3X1 _90_ (
    .A(a[3]),
    .B(b[0]),
    .C(_07_),
    .Y(_43_)
  );
  INVX1 _91_ (
    .A(_43_),
    .Y(q[3])
  );
endmodule

module core_mul(a, b, p);
  wire _000_;
  wire _001_;
  wire _002_;
  wire _003_;
  wire _004_;
  wire _005_;
  wire _006_;
  wire _007_;
  wire _008_;
  wire _009_;
  wire _010_;
  wire _011_;
  wire _012_;
  wire _013_;
  wire _014_;
  wire _015_;
  wire _016_;
  wire _017_;
  wire _018_;
  wire _019_;
  wire _020_;
  wire _021_;
  wire _022_;
  wire _023_;
  wire _024_;
  wire _025_;
  wire _026_;
  wire _027_;
  wire _028_;
  wire _029_;
  wire _030_;
  wire _031_;
  wire _032_;
  wire _033_;
  wire _034_;
  wire _035_;
  wire _036_;
  wire _037_;
  wire _038_;
  wire _039_;
  wire _040_;
  wire _041_;
  wire _042_;
  wire _043_;
  wire _044_;
  wire _045_;
  wire _046_;
  wire _047_;
  wire _048_;
  wire _049_;
  wire _050_;
  wire _051_;
  wire _052_;
  wire _053_;
  wire _054_;
  input [3:0] a;
  wire [3:0] a;
  input [3:0] b;
  wire [3:0] b;
  output [7:0] p;
  wire [7:0] p;
  NAND2X1 _055_ (
    .A(b[0]),
    .B(a[0]),
    .Y(_000_)
  );
  INVX1 _056_ (
    .A(_000_),
    .Y(p[0])
  );
  NAND2X1 _057_ (
    .A(a[1]),
    .B(b[1]),
    .Y(_001_)
  );
  NOR2X1 _058_ (
    .A(_000_),
    .B(_001_),
    .Y(_002_)
  );
  AOI22X1 _059_ (
    .A(b[0]),
    .B(a[1]),
    .C(b[1]),
    .D(a[0]),
    .Y(_003_)
  );
  NOR2X1 _060_ (
    .A(_002_),
    .B(_003_),
    .Y(p[1])
  );
  NAND2X1 _061_ (
    .A(a[0]),
    .B(b[2]),
    .Y(_004_)
  );
  NAND2X1 _062_ (
    .A(b[0]),
    .B(a[2]),
    .Y(_005_)
  );
  NAND2X1 _063_ (
    .A(b[1]),
    .B(a[2]),
    .Y(_006_)
  );
  OR2X1 _064_ (
    .A(_001_),
    .B(_005_),
    .Y(_007_)
  );
  AND2X1 _065_ (
    .A(_001_),
    .B(_005_),
    .Y(_008_)
  );
  XOR2X1 _066_ (
    .A(_001_),
    .B(_005_),
    .Y(_009_)
  );
  NAND3X1 _067_ (
    .A(a[0]),
    .B(b[2]),
    .C(_009_),
    .Y(_010_)
  );
  XNOR2X1 _068_ (
    .A(_004_),
    .B(_009_),
    .Y(_011_)
  );
  NAND2X1 _069_ (
    .A(_002_),
    .B(_011_),
    .Y(_012_)
  );
  XOR2X1 _070_ (
    .A(_002_),
    .B(_011_),
    .Y(p[2])
  );
  OAI21X1 _071_ (
    .A(_004_),
    .B(_008_),
    .C(_007_),
    .Y(_013_)
  );
  NAND2X1 _072_ (
    .A(b[0]),
    .B(a[3]),
    .Y(_014_)
  );
  AOI22X1 _073_ (
    .A(b[1]),
    .B(a[2]),
    .C(a[3]),
    .D(b[0]),
    .Y(_015_)
  );
  NAND2X1 _074_ (
    .A(b[1]),
    .B(a[3]),
    .Y(_016_)
  );
  XNOR2X1 _075_ (
    .A(_006_),
    .B(_014_),
    .Y(_017_)
  );
  NAND2X1 _076_ (
    .A(a[1]),
    .B(b[2]),
    .Y(_018_)
  );
  XNOR2X1 _077_ (
    .A(_017_),
    .B(_018_),
    .Y(_019_)
  );
  AOI21X1 _078_ (
    .A(_007_),
    .B(_010_),
    .C(_019_),
    .Y(_020_)
  );
  NAND3X1 _079_ (
    .A(_007_),
    .B(_010_),
    .C(_019_),
    .Y(_021_)
  );
  XOR2X1 _080_ (
    .A(_013_),
    .B(_019_),
    .Y(_022_)
  );
  NAND2X1 _081_ (
    .A(a[0]),
    .B(b[3]),
    .Y(_023_)
  );
  INVX1 _082_ (
    .A(_023_),
    .Y(_024_)
  );
  XNOR2X1 _083_ (
    .A(_022_),
    .B(_024_),
    .Y(_025_)
  );
  NAND3X1 _084_ (
    .A(_002_),
    .B(_011_),
    .C(_025_),
    .Y(_026_)
  );
  AOI21X1 _085_ (
    .A(_021_),
    .B(_024_),
    .C(_020_),
    .Y(_027_)
  );
  NAND2X1 _086_ (
    .A(a[1]),
    .B(b[3]),
    .Y(_028_)
  );
  OAI22X1 _087_ (
    .A(_005_),
    .B(_016_),
    .C(_018_),
    .D(_015_),
    .Y(_029_)
  );
  NAND2X1 _088_ (
    .A(a[2]),
    .B(b[2]),
    .Y(_030_)
  );
  NAND2X1 _089_ (
    .A(b[2]),
    .B(a[3]),
    .Y(_031_)
  );
  XOR2X1 _090_ (
    .A(_016_),
    .B(_030_),
    .Y(_032_)
  );
  AND2X1 _091_ (
    .A(_029_),
    .B(_032_),
    .Y(_033_)
  );
  XNOR2X1 _092_ (
    .A(_029_),
    .B(_032_),
    .Y(_034_)
  );
  NOR2X1 _093_ (
    .A(_028_),
    .B(_034_),
    .Y(_035_)
  );
  XOR2X1 _094_ (
    .A(_028_),
    .B(_034_),
    .Y(_036_)
  );
  INVX1 _095_ (
    .A(_036_),
    .Y(_037_)
  );
  OR2X1 _096_ (
    .A(_027_),
    .B(_037_),
    .Y(_038_)
  );
  XNOR2X1 _097_ (
    .A(_027_),
    .B(_037_),
    .Y(_039_)
  );
  XOR2X1 _098_ (
    .A(_026_),
    .B(_039_),
    .Y(p[4])
  );
  OAI21X1 _099_ (
    .A(_026_),
    .B(_039_),
    .C(_038_),
    .Y(_040_)
  );
  NOR2X1 _100_ (
    .A(_033_),
    .B(_035_),
    .Y(_041_)
  );
  NAND2X1 _101_ (
    .A(a[2]),
    .B(b[3]),
    .Y(_042_)
  );
  AOI21X1 _102_ (
    .A(b[1]),
    .B(a[2]),
    .C(_031_),
    .Y(_043_)
  );
  XNOR2X1 _103_ (
    .A(_042_),
    .B(_043_),
    .Y(_044_)
  );
  INVX1 _104_ (
    .A(_044_),
    .Y(_045_)
  );
  NAND2X1 _105_ (
    .A(_041_),
    .B(_045_),
    .Y(_046_)
  );
  OAI21X1 _106_ (
    .A(_033_),
    .B(_035_),
    .C(_044_),
    .Y(_047_)
  );
  NAND2X1 _107_ (
    .A(_046_),
    .B(_047_),
    .Y(_048_)
  );
  XNOR2X1 _108_ (
    .A(_040_),
    .B(_048_),
    .Y(p[5])
  );
  AOI21X1 _109_ (
    .A(_006_),
    .B(_042_),
    .C(_031_),
    .Y(_049_)
  );
  NAND2X1 _110_ (
    .A(a[3]),
    .B(b[3]),
    .Y(_050_)
  );
  NAND3X1 _111_ (
    .A(a[3]),
    .B(b[3]),
    .C(_049_),
    .Y(_051_)
  );
  XOR2X1 _112_ (
    .A(_049_),
    .B(_050_),
    .Y(_052_)
  );
  OAI21X1 _113_ (
    .A(_027_),
    .B(_037_),
    .C(_047_),
    .Y(_053_)
  );
  NAND2X1 _114_ (
    .A(_046_),
    .B(_053_),
    .Y(_054_)
  );
  XOR2X1 _115_ (
    .A(_052_),
    .B(_054_),
    .Y(p[6])
  );
  XNOR2X1 _116_ (
    .A(_012_),
    .B(_025_),
    .Y(p[3])
  );
  OAI21X1 _117_ (
    .A(_052_),
    .B(_054_),
    .C(_051_),
    .Y(p[7])
  );
endmodule

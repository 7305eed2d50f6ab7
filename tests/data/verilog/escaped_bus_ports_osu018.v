// Bus ports whose names are escaped identifiers, as yosys 0.23 writes a module whose RTL port
// names hold other characters than letters, digits, '_' and '$' at their start: the module's
// cells name their bits "\name [N]", the parent connects the whole bus by the port's name.
// A submodule's input bus feeds cells and, through an assign, an output; its output bus is
// driven by flip-flops; the top module's own escaped bus port feeds the submodule and a cell.
// OSU 0.18 um cells.
module esc (clk, \in$bus , \out$bus , part);
  input clk;
  input [1:0] \in$bus ;
  output [1:0] \out$bus ;
  output [1:0] part;
  wire [1:0] _0_;
  XOR2X1 _2_ ( .A(\out$bus [1]), .B(\in$bus [0]), .Y(_0_[0]) );
  XOR2X1 _3_ ( .A(\out$bus [0]), .B(\in$bus [1]), .Y(_0_[1]) );
  DFFPOSX1 _4_ ( .CLK(clk), .D(_0_[0]), .Q(\out$bus [0]) );
  DFFPOSX1 _5_ ( .CLK(clk), .D(_0_[1]), .Q(\out$bus [1]) );
  INVX1 _1_ ( .A(\in$bus [0]), .Y(part[1]) );
  assign part[0] = \in$bus [1];
endmodule

module escaped_bus_top (clk, \a$b , \q$ , part, y);
  input clk;
  input [1:0] \a$b ;
  output [1:0] \q$ ;
  output [1:0] part;
  output y;
  esc \e$0  ( .clk(clk), .\in$bus (\a$b ), .\out$bus (\q$ ), .part(part) );
  NAND2X1 u9 ( .A(\a$b [1]), .B(\q$ [0]), .Y(y) );
endmodule

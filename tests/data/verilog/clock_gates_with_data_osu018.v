// Hand-made (OSU 0.18 um cells, tests/data/osu/osu018_stdcells.lib): data entering gates of the
// clock network. An enable flip-flop clocked on the falling edge ANDed with the clock (g0), an
// input ANDed with it (g1), an input NANDed with the buffered clock (g2) and a multiplexer between
// the clock and a flip-flop's output (x0); each gate's output clocks a flip-flop and drives an
// output port.
module clock_gates_with_data (clk, en, d, d2, d3, sel, gout, qout, o2, o3, o4);
  input clk, en, d, d2, d3, sel;
  output gout, qout, o2, o3, o4;
  wire q3, enq, gclk, q1, n, nb, q2, c1, c2, c3, m, mb;
  DFFNEGX1 e0 (.CLK(clk), .D(en), .Q(enq));
  AND2X2 g0 (.A(clk), .B(enq), .Y(gclk));
  DFFPOSX1 r1 (.CLK(gclk), .D(d), .Q(q1));
  BUFX2 b0 (.A(gclk), .Y(gout));
  BUFX2 b1 (.A(q1), .Y(qout));
  AND2X2 g1 (.A(clk), .B(d2), .Y(n));
  BUFX2 b2 (.A(n), .Y(nb));
  BUFX2 b3 (.A(nb), .Y(o2));
  DFFPOSX1 r2 (.CLK(nb), .D(q1), .Q(q2));
  BUFX2 c0 (.A(clk), .Y(c1));
  BUFX2 c4 (.A(c1), .Y(c2));
  NAND2X1 g2 (.A(c2), .B(d3), .Y(c3));
  INVX1 i0 (.A(c3), .Y(o3));
  MUX2X1 x0 (.A(clk), .B(q2), .S(sel), .Y(m));
  INVX1 i1 (.A(m), .Y(mb));
  DFFPOSX1 r3 (.CLK(mb), .D(d), .Q(q3));
  BUFX2 b4 (.A(mb), .Y(o4));
endmodule

// Non-unate arcs (XOR2X1, XNOR2X1, the sum of FAX1) whose other inputs are held constant, by the
// netlist's constant nets or by set_case_analysis on the port c: the constant leaves one sense
// (XOR with 0 and XNOR with 1 follow A, XOR with 1 and XNOR with 0 invert it; the sum of a FAX1
// with B at 0 and C at 1 inverts A). The input a rises early and slowly and falls late and fast,
// so an arc timed from both input edges gets a different arrival than one timed from the edge
// the constant leaves. Each output is captured by a flip-flop.
module xor_constants (clk, a, c, y);
input clk, a, c;
output y;
wire x0, x1, n0, n1, xc, s, cy;
XOR2X1 u0 (.A(a), .B(1'b0), .Y(x0));
XOR2X1 u1 (.A(a), .B(1'b1), .Y(x1));
XNOR2X1 u2 (.A(a), .B(1'b0), .Y(n0));
XNOR2X1 u3 (.A(a), .B(1'b1), .Y(n1));
XOR2X1 u4 (.A(a), .B(c), .Y(xc));
FAX1 u5 (.A(a), .B(1'b0), .C(1'b1), .YS(s), .YC(cy));
DFFPOSX1 f0 (.CLK(clk), .D(x0), .Q());
DFFPOSX1 f1 (.CLK(clk), .D(x1), .Q());
DFFPOSX1 f2 (.CLK(clk), .D(n0), .Q());
DFFPOSX1 f3 (.CLK(clk), .D(n1), .Q());
DFFPOSX1 f4 (.CLK(clk), .D(xc), .Q());
DFFPOSX1 f5 (.CLK(clk), .D(s), .Q());
DFFPOSX1 f6 (.CLK(clk), .D(cy), .Q(y));
endmodule

// Non-unate arcs fed by inputs whose two edges have very different slews: both input ports rise
// slowly and fall fast, a's fall arriving late, b's with its rise. An XOR2X1, an XNOR2X1 and the
// sum of a FAX1 take them, each captured by a flip-flop; the other inputs come from flip-flops,
// one through a buffer chain so that it arrives after b. Setup is decided by a's late fast fall,
// hold by b's fast fall: a lookup at the slow rise's slew gets both wrong.
// The XNOR also drives the output port y, whose load the tests change.
module xor_slews (clk, a, b, y);
input clk, a, b;
output y;
wire q0, q1, q2, q3, e0, e1, late, x0, s, c;
DFFPOSX1 f0 (.CLK(clk), .D(x0), .Q(q0));
DFFPOSX1 f1 (.CLK(clk), .D(y), .Q(q1));
DFFPOSX1 f2 (.CLK(clk), .D(s), .Q(q2));
DFFPOSX1 f3 (.CLK(clk), .D(c), .Q(q3));
BUFX2 b0 (.A(q3), .Y(e0));
BUFX2 b1 (.A(e0), .Y(e1));
BUFX2 b2 (.A(e1), .Y(late));
XOR2X1 u1 (.A(b), .B(late), .Y(x0));
XNOR2X1 u2 (.A(q0), .B(a), .Y(y));
FAX1 u3 (.A(b), .B(q2), .C(a), .YS(s), .YC(c));
endmodule

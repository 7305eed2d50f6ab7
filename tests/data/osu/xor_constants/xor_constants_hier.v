// The constant on a submodule's port: the XNOR2X1 and XOR2X1 of `halves` take their B from ports
// that the top module ties to 1'b1 and 1'b0, so that both follow A (positive unate).
module halves (a, k1, k0, y1, y0);
input a, k1, k0;
output y1, y0;
XNOR2X1 u1 (.A(a), .B(k1), .Y(y1));
XOR2X1 u0 (.A(a), .B(k0), .Y(y0));
endmodule

module xor_constants_hier (clk, a, y);
input clk, a;
output y;
wire n1, n0;
halves h (.a(a), .k1(1'b1), .k0(1'b0), .y1(n1), .y0(n0));
DFFPOSX1 f1 (.CLK(clk), .D(n1), .Q(y));
DFFPOSX1 f0 (.CLK(clk), .D(n0), .Q());
endmodule

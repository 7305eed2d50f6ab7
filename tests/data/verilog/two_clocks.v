// Two clock domains of Nangate 45 nm cells: three flip-flops on clka, three on clkb, logic
// between them and a path from one domain into the other, so that pins carry data launched by
// both clocks.
module two_clocks (clka, clkb, in1, in2, in3, out1, out2);
input clka;
input clkb;
input in1;
input in2;
input in3;
output out1;
output out2;

wire clka, clkb, in1, in2, in3, out1, out2;
wire cka, ckb, qa1, qa2, qa3, qb1, qb2, qb3;
wire na1, na2, na3, nb1, nb2, nb3, nx1, nx2;

CLKBUF_X2 ca ( .A(clka), .Z(cka) );
CLKBUF_X2 cb ( .A(clkb), .Z(ckb) );

DFF_X1 fa1 ( .D(na1), .CK(cka), .Q(qa1) );
DFF_X1 fa2 ( .D(na2), .CK(cka), .Q(qa2) );
DFF_X1 fa3 ( .D(na3), .CK(cka), .Q(qa3) );
NAND2_X1 ga1 ( .A1(in1), .A2(qa3), .ZN(na1) );
NOR2_X1 ga2 ( .A1(qa1), .A2(in2), .ZN(na2) );
XOR2_X1 ga3 ( .A(qa1), .B(qa2), .Z(na3) );

DFF_X1 fb1 ( .D(nb1), .CK(ckb), .Q(qb1) );
DFF_X1 fb2 ( .D(nb2), .CK(ckb), .Q(qb2) );
DFF_X1 fb3 ( .D(nb3), .CK(ckb), .Q(qb3) );
// nx1 and nx2 carry data of both clocks into domain b.
AND2_X1 gx1 ( .A1(qa2), .A2(qb3), .ZN(nx1) );
OR2_X1 gx2 ( .A1(nx1), .A2(qa3), .ZN(nx2) );
INV_X1 gb1 ( .A(nx2), .ZN(nb1) );
NAND2_X1 gb2 ( .A1(qb1), .A2(in3), .ZN(nb2) );
AOI21_X1 gb3 ( .A(qb2), .B1(nx1), .B2(qb1), .ZN(nb3) );

BUF_X1 oa ( .A(na3), .Z(out1) );
INV_X2 ob ( .A(nb3), .ZN(out2) );
endmodule

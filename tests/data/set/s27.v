// ISCAS-89 s27: 4 inputs, 1 output, 3 flip-flops, 10 gates.
module s27 (CK, G0, G1, G2, G3, G17);
  input CK, G0, G1, G2, G3;
  output G17;
  reg G5, G6, G7;
  wire G8, G9, G10, G11, G12, G13, G14, G15, G16;
  assign G14 = ~G0;
  assign G8 = G14 & G6;
  assign G15 = G12 | G8;
  assign G16 = G3 | G8;
  assign G9 = ~(G16 & G15);
  assign G10 = ~(G14 | G11);
  assign G11 = ~(G5 | G9);
  assign G12 = ~(G1 | G7);
  assign G13 = ~(G2 | G12);
  assign G17 = ~G11;
  always @(posedge CK) begin
    G5 <= G10;
    G6 <= G11;
    G7 <= G13;
  end
endmodule

// A lower module with an input that nothing drives, and a gate whose output loads nothing.
module sub (a, spare, y);
  input a, spare;
  output y;
  INV_X1 s1 (.A(a), .ZN(y));
endmodule

module top (in1, out1);
  input in1;
  output out1;
  wire n1, floating, unused;
  sub u_sub (.a(in1), .spare(floating), .y(n1));
  INV_X1 g1 (.A(n1), .ZN(out1));
  INV_X1 g2 (.A(n1), .ZN(unused));
endmodule

// A buffer b1 between u0 and two inverters, whose output net has SPEF parasitics (removed_buffer.spef).
module removed_buffer (a, y1, y2);
  input a;
  output y1, y2;
  wire n0, n1;
  INVX1 u0 (.A(a), .Y(n0));
  BUFX2 b1 (.A(n0), .Y(n1));
  INVX1 u1 (.A(n1), .Y(y1));
  INVX1 u2 (.A(n1), .Y(y2));
endmodule

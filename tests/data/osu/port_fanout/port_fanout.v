// Two OSU 0.18 um inverters on one top-level input: the port a drives a branching wire
// (port_fanout.spef) to u1/A, near, and u2/A, far.
module port_fanout (a, y1, y2);
  input a;
  output y1, y2;
  INVX1 u1 (.A(a), .Y(y1));
  INVX1 u2 (.A(a), .Y(y2));
endmodule

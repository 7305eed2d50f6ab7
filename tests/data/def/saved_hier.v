// A small hierarchical netlist on the OSU 0.18 um cells for the DEF writer's output: two adder
// slices (one module each, as the netlist is uniquified) in a submodule, escaped instance
// names, a bus, cell outputs that drive a top-level output and a cell inside too, a flip-flop,
// a buffer with an open output, and a top-level cell.
module slice0 (a, b, ci, s, co);
  input a, b, ci;
  output s, co;
  wire n;
  FAX1 \fa$0 (.A(a), .B(b), .C(ci), .YS(n), .YC(co));
  INVX1 inv (.A(n), .Y(s));
endmodule

module slice1 (a, b, ci, s, co);
  input a, b, ci;
  output s, co;
  wire n;
  FAX1 \fa$0 (.A(a), .B(b), .C(ci), .YS(n), .YC(co));
  INVX1 inv (.A(n), .Y(s));
endmodule

module pair (x, y, cin, sum, cout, q);
  input [1:0] x, y;
  input cin;
  output [1:0] sum;
  output cout, q;
  wire c1;
  slice0 lo (.a(x[0]), .b(y[0]), .ci(cin), .s(sum[0]), .co(c1));
  slice1 hi (.a(x[1]), .b(y[1]), .ci(c1), .s(sum[1]), .co(cout));
  DFFPOSX1 \r[0] (.D(sum[1]), .CLK(cin), .Q(q));
endmodule

module top (x, y, cin, sum, cout, q, qb);
  input [1:0] x, y;
  input cin;
  output [1:0] sum;
  output cout, q, qb;
  pair p (.x(x), .y(y), .cin(cin), .sum(sum), .cout(cout), .q(q));
  INVX1 \g+1 (.A(q), .Y(qb));
  BUFX2 spare (.A(cout), .Y());
endmodule

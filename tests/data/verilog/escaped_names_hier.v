// A submodule whose ports, instance and cells have escaped names holding / and ., connected
// by name from its parent. OSU 0.18 um cells.
module sub (\a/b , \c.d , y);
  input \a/b ;
  input \c.d ;
  output y;
  wire \n/1 ;
  INVX1 \u/1  ( .A(\a/b ), .Y(\n/1 ) );
  NAND2X1 \u.2  ( .A(\c.d ), .B(\n/1 ), .Y(y) );
endmodule

module escaped_hier (\p/q , \r.s , y);
  input \p/q ;
  input \r.s ;
  output y;
  sub \s/1  ( .\a/b (\p/q ), .\c.d (\r.s ), .y(y) );
endmodule

// Escaped names holding the characters that separate, select or open things elsewhere in
// Verilog: / . ( , ; = { } [ ]. Each is one name: ports, wires and instances, and their
// named connections, an assign between two of them. OSU 0.18 um cells.
module escaped (\a/b , \c.d , \e(f , \g,h , \i;j , k, y, \o/1 , \o.2 );
  input \a/b , \c.d , \e(f , \g,h , \i;j , k;
  output y, \o/1 , \o.2 ;
  wire \n/1 , \n.2 , \n(3 , \n{4} , \n=5 ;
  INVX1 \u/1  ( .A(\a/b ), .Y(\n/1 ) );
  INVX1 \u.2  ( .A(\c.d ), .Y(\n.2 ) );
  NAND2X1 \u(3  ( .A(\e(f ), .B(\g,h ), .Y(\n(3 ) );
  NAND2X1 \u[4]  ( .A(\i;j ), .B(k), .Y(\n{4} ) );
  AND2X1 \u=5  ( .A(\n/1 ), .B(\n{4} ), .Y(\n=5 ) );
  NOR2X1 u6 ( .A(\n.2 ), .B(\n(3 ), .Y(\o/1 ) );
  BUFX2 \u/7  ( .A(\n=5 ), .Y(y) );
  assign \o.2  = \n{4} ;
endmodule

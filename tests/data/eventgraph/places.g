# A Petri net with explicit places: p1 joins two transitions into two, p2 holds two tokens.
.inputs a b
.outputs c d
.graph
a+ p1
b+ p1
p1 c+ d+
c+ p2
d+ b+
p2 a+
.marking {p2=2 <d+,b+>}
.end

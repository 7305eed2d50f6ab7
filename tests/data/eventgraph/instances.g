# Two signals, each rising and falling twice per cycle (instance suffixes), and a toggle.
.inputs x
.outputs y z
.internal w
.graph
x+ y+/1
y+/1 x-
x- y-/1
y-/1 w~
w~ z+
z+ y+/2
y+/2 z-
z- y-/2
y-/2 x+
.marking {<y-/2,x+>=3}
.end

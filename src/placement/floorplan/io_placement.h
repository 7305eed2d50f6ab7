// Automatic placement of the top-level I/O pins on the die sides: each port goes towards the
// placed components and floorplan modules on its net, to the free pin slot nearest to their
// centre; ports that reach nothing placed go to the side with the fewest pins.
#pragma once

// 0 when every port was placed (or there are none); -1 when a port found no slot (the ports
// placed before it stay on their sides).
int coresides_pin_placement(int step);

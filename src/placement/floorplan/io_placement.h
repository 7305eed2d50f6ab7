// Automatic placement of the top-level I/O pins on the die sides: each port goes towards the
// placed components and floorplan modules on its net, to the free pin slot nearest to their
// centre; ports that reach nothing placed go to the side with the fewest pins.
#pragma once

// 0 when every port was placed (or there are none); -1 when a port found no slot (the ports
// placed before it stay on their sides).
int coresides_pin_placement(int step);

// The pin placement of the io_place command (and the window's I/O placement): the top module's
// port connections, the pin parameters from the pin layers, the sides emptied, every port
// placed afresh. 0, or -1 with no pin left placed and no port connection data.
int place_toplevel_io_pins(int step);
// Forgets every placed top-level pin of the step and the port connection data.
void drop_io_placement(int step);

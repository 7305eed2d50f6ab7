// The half-perimeter wirelength of a placement over stacked tiers: each net's box gains the
// span of its tiers (z = tier x tiersdistance; top-level pins on the first tier).
#pragma once

// THPWL and IOHPWL of slot fs with the vertical term, printed in the three wirelength lines.
// Needs the pin-level component and port net models of fs.
double compute_placement_connections_cost_HPWL_3D(int fs);
// The same without the lines.
double measure_placement_HPWL_3D(int fs);

// Checks that the SET command files share.
#pragma once

// A corner of the loaded library; "ERROR: Invalid Corner Number." otherwise.
bool valid_SET_corner(int corner);

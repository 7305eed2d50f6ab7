// The multi-level cluster actions of the Placement menu: the extraction dialog (its parameters
// checked before anything is built) and the silent removal.
#pragma once

void mlclustersextractaction();
void mlclustersremoveaction();
